#pragma once

#include "core/services/join_result.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace belmiq {

class DialogRow;

// What follows a choice in the add-server menu; each runs once the menu has closed.
struct ServerAddActions {
    std::function<void()> onCreateHosted;
    std::function<void()> onCreateSelfHosted;
    std::function<void(QString serverId)> onJoined;
};

// The text a failed join shows in the join dialog.
QString joinErrorText(const JoinResult& result);

// The dialog behind the rail's add button: a free hosted server (by the user's quota), a
// self-hosted one, or joining by invite; a guest is offered an account instead of creating.
class ServerAddMenu : public QDialog {
    Q_OBJECT
public:
    enum class Choice { none, hosted, selfHosted, join, upgrade };

    explicit ServerAddMenu(bool guest, QWidget* parent = nullptr);

    Choice choice() const { return _choice; }
    DialogRow* hostedRow() const { return _hosted; }
    // Starts (or, after a failure, restarts) the quota load.
    void loadQuota();

private:
    void choose(Choice choice);
    void refreshHosted();
    QCoro::Task<> fetchQuota();

    bool _guest;
    Choice _choice = Choice::none;
    DialogRow* _hosted = nullptr;
    // The quota once loaded.
    bool _loaded = false;
    qint64 _used = 0;
    qint64 _max = 0;
    bool _canCreate = false;
    bool _failed = false;
    int _loads = 0; // a late answer of an earlier load is not shown
};

QCoro::Task<> showServerAddMenu(QWidget* parent, ServerAddActions actions);

// Joins by a pasted code or invite link; the dialog stays open on a refusal, with its reason.
class JoinByInviteDialog : public QDialog {
    Q_OBJECT
public:
    explicit JoinByInviteDialog(QWidget* parent = nullptr);

    // Set once joined: the server's id and name, each empty when the invite had none.
    const std::optional<std::pair<QString, QString>>& joined() const { return _joined; }
    QLineEdit* field() const { return _field; }
    QLabel* error() const { return _error; }

private:
    QCoro::Task<> submit();
    void setBusy(bool busy);
    void showError(const QString& text);

    QLineEdit* _field;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _join;
    bool _busy = false;
    std::optional<std::pair<QString, QString>> _joined;
};

QCoro::Task<> showJoinByInviteLinkDialog(QWidget* parent, std::function<void(QString serverId)> onJoined);

// The user's choice of name and visibility for a new server.
struct CreateServerChoice {
    QString name; // trimmed
    bool isPublic = true;
};

class CreateServerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CreateServerDialog(std::optional<QString> userName, QWidget* parent = nullptr);

    std::optional<CreateServerChoice> choice() const;
    QLineEdit* field() const { return _field; }
    QLabel* error() const { return _error; }
    void reroll();

private:
    void confirm();

    std::optional<QString> _userName;
    QLineEdit* _field;
    QLabel* _error;
    QCheckBox* _public;
    bool _confirmed = false;
};

QCoro::Task<std::optional<CreateServerChoice>> showCreateServerDialog(QWidget* parent);

// The token a new self-hosted server is set up with, to copy into its environment.
QCoro::Task<> showServerSetupInfoDialog(QWidget* parent, QString token);

} // namespace belmiq
