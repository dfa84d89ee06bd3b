/*
 * Opens the server menu, the invite dialog and the add-server menu over the host widget, and
 * carries out what is picked in them. Actions that need their server selected go through
 * onServer(), which opens it first. The menus return long before a pick is made, so their actions
 * hold copies of the server and start coroutines with spawn().
 */
#include "features/home/services/shell_dialogs.h"

#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/services/read_state_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_services.h"
#include "features/home/services/server_creation.h"
#include "features/home/widgets/dialogs/invite_dialog.h"
#include "features/home/widgets/dialogs/server_add_menu.h"
#include "features/home/widgets/dialogs/server_menu_dialog.h"
#include "features/servers/widgets/server_profile_dialog.h"
#include "shared/widgets/dialog_outcome.h"

#include <QMetaMethod>
#include <QPointer>
#include <QWidget>

namespace belmiq {

ShellDialogs::ShellDialogs(QWidget& host, HomeState& state, HomeServices& services,
                           CommunityConnection& connection, ServerListLoader loadServers, QObject* parent)
    : QObject(parent)
    , _host(host)
    , _state(state)
    , _services(services)
    , _connection(connection)
    , _loadServers(std::move(loadServers)) {}

// The bits the shell holds are those of the selected server: another server's menu goes by
// ownership alone.
qint64 ShellDialogs::permissionsFor(const Server& server) const {
    // With server A selected, A's menu gets the stored bits and B's menu gets 0.
    return _state.selectedServerId() == server.id ? _state.data().myPermissions : 0;
}

void ShellDialogs::openServerMenu(const Server& server) {
    // Worked out once as the menu opens; the leave action below reuses the ownership found here.
    const ServerMenuFacts facts = serverMenuFactsOf(server, _services.tokens.currentUserId(),
                                                    permissionsFor(server), AppModeController::isRivovur());
    ServerMenuActions actions;
    // The profile is shown without selecting its server, unlike the members, the invite and the
    // requests below.
    actions.onProfile = [this, server] {
        spawn(ServerProfileDialog::openFor(&_host, server), this,
              QStringLiteral("showing a server's profile"));
    };
    // The server is captured by value at both levels: the reference ends with this call, and the
    // inner function may run only after the server has opened.
    actions.onMembers = [this, server] {
        spawn(onServer(server,
                       [this, server] {
                           spawn(showMembersDialog(&_host, server), this,
                                 QStringLiteral("showing a server's members"));
                       }),
              this, QStringLiteral("opening a server"));
    };
    actions.onInvite = [this, server] { openInvite(server); };
    // The views of other areas are offered once the shell listens for them.
    if (isSignalConnected(QMetaMethod::fromSignal(&ShellDialogs::serverSparksRequested)))
        actions.onSparks = [this, server] {
            spawn(onServer(server, [this, server] { emit serverSparksRequested(server); }), this,
                  QStringLiteral("opening a server"));
        };
    // Asked each time a menu is built, so a listener connected later counts from the next opening.
    // Without one the action stays unset.
    if (isSignalConnected(QMetaMethod::fromSignal(&ShellDialogs::serverSettingsRequested)))
        actions.onSettings = [this, server] {
            spawn(onServer(server, [this, server] { emit serverSettingsRequested(server); }), this,
                  QStringLiteral("opening a server"));
        };
    actions.onLeave = [this, server, owner = facts.owner] {
        spawn(leave(server, owner), this, QStringLiteral("leaving a server"));
    };
    // open() returns at once, so the menu lives on the heap and deletes itself on closing; the
    // host as parent deletes it if the host goes first.
    auto* menu =
        new ServerMenuDialog(server, facts, ReadStateService::instance(), std::move(actions), &_host);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    placeOverWindow(*menu);
    menu->open();
}

QCoro::Task<> ShellDialogs::leave(Server server, bool owner) {
    QPointer<ShellDialogs> self(this);
    // Only ownership and the mode are filled in for the question; the other facts keep their
    // defaults.
    ServerMenuFacts facts;
    facts.owner = owner;
    facts.selfHosted = AppModeController::isRivovur();
    const bool confirmed = co_await confirmServerRemoval(&_host, facts);
    // The dialogs object may be gone by the time the user answers, so it is checked before the
    // connection is used.
    if (!self || !confirmed)
        co_return;
    co_await _connection.removeServerFromList(server.id, owner);
}

void ShellDialogs::openInvite(const Server& server, std::optional<QString> welcomeChannelId) {
    spawn(onServer(server,
                   [this, server, welcomeChannelId] {
                       // The permissions are read inside the action, after onServer() has opened
                       // the server. Read before that, they would come out as 0 for a server not
                       // yet selected.
                       spawn(showInviteDialog(&_host, server, permissionsFor(server), welcomeChannelId), this,
                             QStringLiteral("inviting to a server"));
                   }),
          this, QStringLiteral("opening a server"));
}

// Runs the action directly when the server is already selected, and otherwise after opening it.
// Server and action are taken by value, so they last through the wait; if this object is destroyed
// meanwhile, the action is dropped.
QCoro::Task<> ShellDialogs::onServer(Server server, std::function<void()> action) {
    QPointer<ShellDialogs> self(this);
    if (_state.selectedServerId() != server.id) {
        co_await _connection.openServer(server);
        if (!self)
            co_return;
    }
    action();
}

void ShellDialogs::openAddServerMenu() {
    // Copied into each action below, because this local ends while the menu is still open. The
    // loader may be empty, and then a new server triggers no reload.
    const auto created = [this](std::optional<QString> serverId) {
        if (_loadServers)
            spawn(_loadServers(std::move(serverId)), this, QStringLiteral("loading servers"));
    };
    ServerAddActions actions;
    actions.onCreateHosted = [this, created] {
        spawn(createFreeTierServer(&_host, created), this, QStringLiteral("creating a hosted server"));
    };
    actions.onCreateSelfHosted = [this, created] {
        spawn(createServer(&_host, created), this, QStringLiteral("creating a server"));
    };
    // Wraps the plain id as an optional, so a joined server takes the same path as a created one.
    actions.onJoined = [created](QString serverId) { created(std::move(serverId)); };
    spawn(showServerAddMenu(&_host, std::move(actions)), this, QStringLiteral("adding a server"));
}

} // namespace belmiq
