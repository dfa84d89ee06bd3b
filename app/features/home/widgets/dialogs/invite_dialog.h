#pragma once

#include "core/models/server.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace belmiq {

// What the invite dialog shows, gathered before it opens.
struct InviteDialogInputs {
    QString inviteLink; // empty: the server has no link to hand out
    std::optional<QString> otherLink;
    QString code;
    bool isPublic = false;
    QString serverName;
    std::optional<QString> iconUrl;
    QString inviterName;
    std::optional<QString> welcomeChannelId;
    bool canManage = false;
    QString serverId;
    std::optional<qint64> memberCount;
};

// Opens a link outside the app (a messenger's web page, sms:, mailto:); true when it opened.
using InviteLauncher = std::function<QCoro::Task<bool>(QUrl url)>;

// A ready link to the server and the ways to pass it on: six share targets, the link with a
// copy button, the second link form, the code of a server that is not public, a preview of
// what the friend sees and, for managers, the switch that greets new members.
class InviteDialog : public QDialog {
    Q_OBJECT
public:
    explicit InviteDialog(InviteDialogInputs inputs, QWidget* parent = nullptr);

    // Replaces the platform's launcher (tests); none restores it.
    static void setLauncher(InviteLauncher launcher);

    const InviteDialogInputs& inputs() const { return _in; }
    // "invite_default_message", a space and the link.
    QString message() const;
    bool welcomeEnabled() const { return _welcomeEnabled; }

private:
    void buildHeader();
    void buildTargets();
    void buildLinkRows();
    void buildPreview();
    void buildNotifyRow();
    QCoro::Task<> loadWelcomeState();
    QCoro::Task<> toggleNotify();
    QCoro::Task<std::optional<QString>> resolveWelcomeChannelId();
    QCoro::Task<> onTarget(int index);
    // False when it could not be opened: the link is then on the clipboard.
    QCoro::Task<bool> launch(QUrl url);
    void showQr();
    void toast(const QString& text);
    void markTarget(int index);

    InviteDialogInputs _in;
    QWidget* _column;
    QList<QAbstractButton*> _tiles;
    int _lastTarget = -1;
    QPushButton* _copy = nullptr;
    QCheckBox* _notify = nullptr;
    QWidget* _previewCard = nullptr;
    bool _welcomeEnabled = false;
    std::optional<QString> _savedWelcomeChannelId;
};

// Finds or makes the user's invite to the selected server, builds its links and shows the
// dialog; "invite_create_failed" without a code. Completes when the dialog closes.
QCoro::Task<> showInviteDialog(QWidget* parent, Server server, qint64 permissions,
                               std::optional<QString> welcomeChannelId = std::nullopt);

} // namespace belmiq
