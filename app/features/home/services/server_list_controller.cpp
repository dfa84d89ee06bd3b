/*
 * Reads the server list and fits the home state's selection to it. loadServers() wraps load() and
 * clears the loading flags when it throws; load() and refreshServers() both read through
 * readServers(), which numbers the reads so that a late answer cannot replace a newer one. A load
 * then opens a server or restores the saved view, while a refresh only renews the selected entry.
 * After each wait the controller is checked to be still there before its members are used.
 */
#include "features/home/services/server_list_controller.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/services/server_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_services.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/server_list_snapshot.h"
#include "features/home/utils/server_rail_order.h"

#include <QTimer>

namespace belmiq {

ServerListController::ServerListController(HomeState& state, HomeServices& services, CommunityConnection& connection,
                                           LastViewRestore& restore, QObject* parent)
    : QObject(parent), _state(state), _services(services), _connection(connection), _restore(restore) {}

std::optional<Server> ServerListController::movedOpenServer(const QList<Server>& servers,
                                                            const std::optional<Server>& open) {
    // The qualified name reaches the free function, which takes its arguments in the other order;
    // unqualified, the lookup would stop at this member.
    return belmiq::movedOpenServer(open, servers);
}

QCoro::Task<> ServerListController::loadServers(std::optional<QString> openServerId) {
    StillShown shown(this);
    try {
        co_await load(std::move(openServerId));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error loading servers: ") + QString::fromUtf8(error.what()));
        // Without this the flags would stay set after a failed load and the view would keep
        // waiting.
        if (shown)
            _state.update([](HomeStateData& data) {
                data.loadingServers = false;
                data.restoringServer = false;
            });
    }
}

QCoro::Task<QList<Server>> ServerListController::readServers() {
    StillShown shown(this);
    // The number is taken before the wait, so it records the order of asking. If reads 1 and 2 are
    // under way and 2 answers first, _newestReadApplied becomes 2; read 1 then finds 1 < 2 and
    // returns the list already in the state.
    const quint64 read = ++_readsAsked;
    QList<Server> servers = co_await _services.servers.loadServers();
    if (!shown)
        co_return servers;
    if (read < _newestReadApplied)
        co_return _state.data().servers;
    _newestReadApplied = read;
    if (!AppModeController::isRivovur())
        ServerListSnapshot(_services.preferences)
            .save(_services.tokens.currentUserId().value_or(QString()), servers);
    co_return servers;
}

QCoro::Task<> ServerListController::load(std::optional<QString> openServerId) {
    StillShown shown(this);
    const QList<Server> servers = co_await readServers();
    if (!shown)
        co_return;
    std::optional<Server> requested;
    // An id that the list does not hold leaves requested empty, and the load goes on as if none
    // had been asked for.
    if (openServerId)
        for (const Server& server : servers)
            if (server.id == *openServerId) {
                requested = server;
                break;
            }
    // Read before the update below clears loadingServers, which is what marks a first load.
    const bool firstLoad = _state.data().loadingServers;
    const bool connectPromptDue = firstLoad && servers.isEmpty() && AppModeController::isRivovur();
    const bool guestWithoutServers = firstLoad && servers.isEmpty() && _services.tokens.isGuest();
    _state.update([&](HomeStateData& data) {
        if (guestWithoutServers)
            data.showDiscover = true;
        data.servers = servers;
        data.loadingServers = false;
    });
    // Deferred to the event loop, so the slots run outside this coroutine; a controller destroyed
    // before then emits nothing.
    if (connectPromptDue)
        QTimer::singleShot(0, this, &ServerListController::connectServerPromptDue);

    // A requested server goes before a moved one. The selected server still holds its old entry
    // here, because the update above replaced only the list, and that is what makes a changed
    // address visible.
    if (requested) {
        co_await _connection.openServer(*requested);
    } else if (const std::optional<Server> moved = movedOpenServer(servers, _state.data().selectedServer)) {
        co_await _connection.openServer(*moved);
    }
    if (!shown)
        co_return;
    // Decided after the opening above, so a server opened there rules the restore out. A first
    // load with no request and no selection restores; a first load with a request does not and
    // drops the skeleton; a later load does neither.
    const bool restoreUndecided = !_state.data().restoreAttempted;
    const bool restore = restoreUndecided && !requested && !_state.data().selectedServer;
    _state.update([restoreUndecided, restore](HomeStateData& data) {
        // Set before the restore is awaited, so a second load that gets here meanwhile does not
        // start another.
        data.restoreAttempted = true;
        // The skeleton of the first frame stands only for a restore that runs; a later load
        // while it runs leaves it.
        if (restoreUndecided && !restore)
            data.restoringServer = false;
    });
    if (restore) {
        co_await _restore.restoreAppState();
        if (!shown)
            co_return;
    }
    spawn(_connection.syncCommunityWsPool(), this, QStringLiteral("syncing community sockets"));
}

// Failures are not caught here and reach the caller, and the loading flags stay untouched.
QCoro::Task<> ServerListController::refreshServers() {
    StillShown shown(this);
    const QList<Server> servers = co_await readServers();
    if (!shown)
        co_return;
    std::optional<QString> communityUrl;
    _state.update([&](HomeStateData& data) {
        data.servers = servers;
        if (!data.selectedServer)
            return;
        // The id is copied before the reset destroys its owner. A server still listed is selected
        // again with its new data; one that is gone takes the selected channel with it.
        const QString selectedId = data.selectedServer->id;
        data.selectedServer.reset();
        for (const Server& server : servers)
            if (server.id == selectedId)
                data.selectedServer = server;
        if (data.selectedServer)
            communityUrl = data.selectedServer->apiUrl;
        else
            data.selectedChannel.reset();
    });
    if (communityUrl)
        spawn(_services.endpoints.setCurrentCommunityBaseUrl(*communityUrl), this,
              QStringLiteral("switching the community server"));
    spawn(_connection.syncCommunityWsPool(), this, QStringLiteral("syncing community sockets"));
}

} // namespace belmiq
