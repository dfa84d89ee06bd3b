#pragma once

#include "core/models/server.h"
#include "features/channels/widgets/channel_notification_mode.h"
#include "features/home/utils/server_menu_entries.h"
#include "features/home/widgets/dialogs/dialog_icons.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace belmiq {

class DialogRow;
class ReadStateService;
class NotificationModeSelector;

// What the menu's rows do beyond the read state: the shell supplies each; the sparks and
// settings rows are left out while their action is unset.
struct ServerMenuActions {
    std::function<void()> onProfile;
    std::function<void()> onMembers;
    std::function<void()> onInvite;
    std::function<void()> onSparks;
    std::function<void()> onSettings;
    std::function<void()> onLeave;
};

// The actions on one server of the user's list, shown by rights, ownership, mode and whether
// the server is provisioned yet. A row closes the menu before it acts; the notification mode
// changes in place and the selector follows the read state afterwards.
class ServerMenuDialog : public QDialog {
    Q_OBJECT
public:
    ServerMenuDialog(const Server& server, const ServerMenuFacts& facts, ReadStateService& readState,
                     ServerMenuActions actions, QWidget* parent = nullptr);

    // The rows shown, by object name, in order.
    QStringList entryKeys() const;
    NotificationModeSelector* modeSelector() const { return _modes; }
    // Reads the notification flags again and moves the selector.
    void refreshMode();

private:
    DialogRow* addRow(const QString& key, DialogIcon icon, const QString& title,
                      std::function<void()> action);
    void addModeSelector();
    QCoro::Task<> chooseMode(NotificationMode mode);

    Server _server;
    ServerMenuFacts _facts;
    ReadStateService& _readState;
    ServerMenuActions _actions;
    QVBoxLayout* _rows;
    NotificationModeSelector* _modes = nullptr;
    bool _changing = false;
    std::optional<NotificationMode> _pendingMode;
};

// Moves a server to `chosen`, undoing the other flag first, one call after another; the flags
// are those the menu showed. False when the server refused a step (the service has put that flag
// back); the steps after it are not sent.
QCoro::Task<bool> changeServerNotificationMode(ReadStateService& readState, QString apiUrl,
                                               NotificationMode chosen, bool wasMuted, bool wasMentionsOnly);

// Asks before the menu's last row acts: forgetting, deleting (for good, for every member) or
// leaving. True to go on.
QCoro::Task<bool> confirmServerRemoval(QWidget* parent, ServerMenuFacts facts);

// Loads the server's members and lists them, the owner marked; an empty list when the load
// fails. Nothing is shown once `parent` is gone.
QCoro::Task<> showMembersDialog(QWidget* parent, Server server);

} // namespace belmiq
