#pragma once

#include "core/services/join_result.h"
#include "core/utils/json.h"

#include <QWidget>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class BusyRing;
class JoinServerIcon;
enum class AuthStatus;

// The preview of a community to join, by its link slug, with an optional invite code and the
// channel to open after joining. A member goes straight to the server; a signed-out user joins
// as a guest or signs in first (the join waits in PendingJoin). Every way out replaces the
// whole page stack with the sign-in gate, whose home screen then opens the joined server.
class JoinPreviewScreen : public QWidget {
    Q_OBJECT
public:
    JoinPreviewScreen(const QString& slug, std::optional<QString> inviteCode, std::optional<QString> channelId,
                      QWidget* parent = nullptr);

    QString slug() const { return _slug; }
    std::optional<QString> inviteCode() const { return _inviteCode; }
    std::optional<QString> channelId() const { return _channelId; }
    // A later link for the same screen: a new non-empty code replaces the field's text.
    void setInviteCode(std::optional<QString> inviteCode);

    bool isLoading() const { return _loading; }
    bool isJoining() const { return _joining; }
    std::optional<QString> error() const { return _error; }

    // What a join with a code that did not succeed shows; none for a success.
    static std::optional<QString> joinResultText(const JoinResult& result);
    // What a join that threw shows; rethrows what is neither an API nor a network failure.
    static QString joinErrorText(std::exception_ptr error);
    // Whether the preview lets anyone in without a code.
    static bool effectivelyPublic(const Json& preview);

private:
    QCoro::Task<> load();
    QCoro::Task<bool> isMember(QString serverId);
    QCoro::Task<> onJoinPressed();
    QCoro::Task<> performJoin();
    QCoro::Task<> joinAsGuest();
    void bounceToLogin();
    void goToServer(const QString& serverId);
    void cancel();
    void failJoin(const QString& text);
    bool signedIn() const;
    bool needsCode() const;
    void buildPreview();
    void refresh();

    QString _slug;
    std::optional<QString> _inviteCode;
    std::optional<QString> _channelId;

    std::optional<Json> _preview;
    bool _loading = true;
    bool _joining = false;
    std::optional<QString> _error;
    std::optional<AuthStatus> _authStatus;

    QWidget* _spinner = nullptr;
    QWidget* _errorView = nullptr;
    QLabel* _errorViewText = nullptr;
    QWidget* _previewView = nullptr;
    QLabel* _inviter = nullptr;
    JoinServerIcon* _icon = nullptr;
    QLabel* _name = nullptr;
    QWidget* _verified = nullptr;
    QLabel* _members = nullptr;
    QWidget* _onlineRow = nullptr;
    QLabel* _online = nullptr;
    QLabel* _description = nullptr;
    QWidget* _inviteOnly = nullptr;
    QLineEdit* _codeField = nullptr;
    QPushButton* _mainButton = nullptr;
    BusyRing* _mainBusy = nullptr;
    QPushButton* _loginButton = nullptr;
    QLabel* _errorLine = nullptr;
};

} // namespace belmiq
