/*
 * Takes a server from selection to a fetched record, a current address and a chosen channel, and
 * clears up when servers go away or the app mode changes. openServer selects first, then prepares
 * tokens, fetches the record and hands over to the ChannelChooser; a self-hosted server without a
 * token takes the login path instead. HomeState is the shared ground: the user can change the
 * selection during any wait, so the steps compare it with the server they began with before going
 * on. Removal and a not-found answer end in the same fallback to the first server.
 */
#include "features/home/services/community_connection.h"

#include "core/api/api_config.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/community_ws_pool.h"
#include "core/services/presence_service.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/server_service.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/home_services.h"
#include "features/home/services/home_voice.h"
#include "features/home/services/last_view_store.h"

#include <exception>

namespace belmiq {

CommunityConnection::CommunityConnection(HomeState& state, HomeServices& services, LastViewStore& lastView,
                                         ChannelChooser& chooser, QObject* parent)
    : QObject(parent), _state(state), _services(services), _lastView(lastView), _chooser(chooser) {}

QStringList CommunityConnection::poolUrlsOf(const QList<Server>& servers) {
    QStringList urls;
    for (const Server& server : servers)
        if (server.online && !server.apiUrl.isEmpty())
            urls.append(server.apiUrl);
    return urls;
}

QCoro::Task<> CommunityConnection::openServer(Server server, bool joinLinkedVoice, std::optional<Channel> selectChannel) {
    StillShown shown(this);
    // One update swaps the server and clears the channel, the DM and the other views, so the state
    // never pairs the new server with a channel of the previous one. An empty serverReachable
    // means not known yet, as opposed to true or false.
    _state.update([&](HomeStateData& data) {
        data.showHome = false;
        data.showDiscover = false;
        data.showFriendsView = false;
        data.selectedServer = server;
        data.selectedChannel.reset();
        data.selectedDm.reset();
        data.serverReachable.reset();
        data.channelsLoading = true;
        data.channelsLoadFailed = false;
        data.showSearch = false;
    });
    _lastView.save();
    co_await prepareRivovurServer(server);
    // The order of the two tests matters: _state is a reference held by this object and may be
    // read only once shown holds. The same pair follows the later waits.
    if (!shown || !_state.isSelected(server.id))
        co_return;
    // The login path fetches the record and applies a channel itself after signing in, so nothing
    // below may run after it. The test relies on prepareRivovurServer having switched the tokens
    // to this server.
    if (rivovurNeedsLogin()) {
        co_await promptRivovurLogin(server);
        co_return;
    }
    // The socket connects while the record is fetched.
    spawn(_services.endpoints.setCurrentCommunityBaseUrl(server.apiUrl), this,
          QStringLiteral("switching the community server"));
    if (_state.data().kickedBanned.contains(server.id))
        co_return;
    co_await fetchServerAndSetCommunityUrl();
    if (!shown || !_state.isSelected(server.id))
        co_return;
    if (!selectChannel) {
        co_await _chooser.applyChannelForCurrentServer(joinLinkedVoice);
        co_return;
    }
    // The linked id is dropped as well, since the caller named the channel; left in place, it
    // would be taken by the next server that chooses its channel.
    _state.update([&](HomeStateData& data) {
        data.selectedChannel = selectChannel;
        data.linkedChannelId.reset();
        data.channelsLoading = false;
    });
    _lastView.save();
}

// Tells three answers apart: not found removes the server from the list, no record without not
// found marks it unreachable but keeps it, and a record replaces the selected one. The selection
// is read from the state, so the server must be selected before this is called.
QCoro::Task<> CommunityConnection::fetchServerAndSetCommunityUrl() {
    StillShown shown(this);
    const std::optional<QString> serverId = _state.selectedServerId();
    if (!serverId)
        co_return;
    // An empty id cannot be asked for, so the server counts as unreachable without a request.
    if (serverId->isEmpty()) {
        _state.update([](HomeStateData& data) { data.serverReachable = false; });
        co_return;
    }
    _state.update([](HomeStateData& data) { data.serverReachable.reset(); });
    const ServerFetch fetch = co_await _services.servers.getServerResult(*serverId);
    // The user moved on meanwhile: this answer is not about the selection any more.
    if (!shown || !_state.isSelected(*serverId))
        co_return;
    if (fetch.notFound) {
        co_await handleServerGone(*serverId);
        co_return;
    }
    if (!fetch.server) {
        _state.update([](HomeStateData& data) { data.serverReachable = false; });
        co_return;
    }
    Server fetched = *fetch.server;
    // The update below overwrites both the selection and the list entry with the fetched record,
    // so the membership of the listed entry is carried over first.
    if (const Server* listed = _state.serverById(fetched.id))
        fetched = fetched.withMembershipOf(*listed);
    _state.update([&](HomeStateData& data) {
        data.selectedServer = fetched;
        for (Server& entry : data.servers)
            if (entry.id == fetched.id)
                entry = fetched;
        data.serverReachable = fetched.online;
    });
    // After openServer this is a second switch, now with the address and online flag of the fresh
    // record. It is awaited so that the pool is synced only afterwards, and only if the selection
    // still holds.
    co_await _services.endpoints.setCurrentCommunityBaseUrl(fetched.apiUrl, fetched.online);
    if (!shown || !_state.isSelected(fetched.id))
        co_return;
    spawn(syncCommunityWsPool(), this, QStringLiteral("syncing community sockets"));
}

QCoro::Task<> CommunityConnection::retryServerReachable() {
    if (!_state.data().selectedServer)
        co_return;
    co_await fetchServerAndSetCommunityUrl();
}

QCoro::Task<> CommunityConnection::syncCommunityWsPool() {
    const HomeStateData& data = _state.data();
    const std::optional<QString> current =
        data.selectedServer ? std::optional<QString>(data.selectedServer->apiUrl) : std::nullopt;
    // The list can include the selected server's own address; that address is also passed
    // separately as the current one, or as nullopt when no server is selected.
    co_await _services.pool.sync(poolUrlsOf(data.servers), current);
}

// Does nothing outside the self-hosted mode or without an address. The token switch is skipped
// when the address is already current, but the address is remembered either way, because
// selectFirstServer looks for it.
QCoro::Task<> CommunityConnection::prepareRivovurServer(Server server) {
    if (!AppModeController::isRivovur() || server.apiUrl.isEmpty())
        co_return;
    StillShown shown(this);
    if (_services.tokens.baseUrl() != server.apiUrl) {
        co_await _services.tokens.switchServer(server.apiUrl);
        if (!shown)
            co_return;
        // The next status goes to the new server even when it equals the last one sent.
        PresenceService::instance().forgetLastSentStatus();
    }
    _services.rivovurServers.setLastSelected(server.apiUrl);
}

bool CommunityConnection::rivovurNeedsLogin() const {
    return AppModeController::isRivovur() && !_services.tokens.hasAccessToken();
}

// Without a bookmark there is nothing to sign in with, so the server is marked unreachable and the
// method ends. With one, reachability stays unknown until the sign-in answers.
QCoro::Task<> CommunityConnection::promptRivovurLogin(Server server) {
    StillShown shown(this);
    const std::optional<RivovurBookmark> bookmark = _services.rivovurServers.byUrl(server.apiUrl);
    _state.update([&](HomeStateData& data) {
        data.showHome = false;
        data.restoringServer = false;
        data.selectedServer = server;
        data.selectedChannel.reset();
        data.selectedDm.reset();
        data.channelsLoading = false;
        data.serverReachable = bookmark ? std::nullopt : std::optional<bool>(false);
    });
    if (!bookmark)
        co_return;
    const bool signedIn = co_await _services.rivovurSignIn(*bookmark);
    if (!shown || !_state.isSelected(server.id))
        co_return;
    if (!signedIn) {
        _state.update([](HomeStateData& data) { data.serverReachable = false; });
        co_return;
    }
    // Loading was switched off while the sign-in was pending; it goes back on here because the
    // record and the channels are now being fetched.
    _state.update([](HomeStateData& data) { data.channelsLoading = true; });
    spawn(_services.endpoints.setCurrentCommunityBaseUrl(server.apiUrl), this,
          QStringLiteral("switching the community server"));
    co_await fetchServerAndSetCommunityUrl();
    if (!shown || !_state.isSelected(server.id))
        co_return;
    co_await _chooser.applyChannelForCurrentServer();
}

QCoro::Task<> CommunityConnection::selectFirstServer() {
    // Leaves an existing selection alone. The check for an empty list also makes the first() below
    // valid.
    if (_state.data().servers.isEmpty() || _state.data().selectedServer)
        co_return;
    std::optional<Server> target;
    if (AppModeController::isRivovur()) {
        const std::optional<QString> lastUrl = _services.rivovurServers.lastSelectedUrl();
        // The remembered address is matched against the list, so one whose server has gone falls
        // through to the first server. If several entries share it, the last of them is taken.
        if (lastUrl && !lastUrl->isEmpty())
            for (const Server& server : _state.data().servers)
                if (server.apiUrl == *lastUrl)
                    target = server;
    }
    if (!target)
        target = _state.data().servers.first();
    co_await openServer(*target);
}

void CommunityConnection::leaveSelectionFor(const QString& serverId) {
    if (!_state.isSelected(serverId))
        return;
    _state.update([](HomeStateData& data) {
        data.selectedServer.reset();
        data.selectedChannel.reset();
        // In self-hosted mode neither a server nor home is shown after this, which is the state
        // selectFirstServerIfNothingShown acts on. Otherwise home is shown and that method does
        // nothing.
        data.showHome = !AppModeController::isRivovur();
    });
}

// Drops the server from the list locally, without a reload. The selection is cleared only if it is
// this server; a different one stays.
QCoro::Task<> CommunityConnection::handleServerGone(QString serverId) {
    StillShown shown(this);
    _state.update([&](HomeStateData& data) {
        data.kickedBanned.remove(serverId);
        data.servers.removeIf([&](const Server& server) { return server.id == serverId; });
        if (data.selectedServer && data.selectedServer->id == serverId) {
            data.selectedServer.reset();
            data.selectedChannel.reset();
            data.showHome = !AppModeController::isRivovur();
        }
        data.serverReachable.reset();
    });
    _services.notice(QStringLiteral("server_no_longer_exists"));
    co_await selectFirstServerIfNothingShown();
    if (!shown)
        co_return;
    _lastView.save();
}

QCoro::Task<> CommunityConnection::selectFirstServerIfNothingShown() {
    const HomeStateData& data = _state.data();
    if (!data.selectedServer && !data.showHome && !data.servers.isEmpty())
        co_await selectFirstServer();
}

// The id in removingServers marks a removal as running and is what turns a second request away. A
// failure is kept until the id has been taken out and then rethrown, so a failed removal can be
// tried again.
QCoro::Task<> CommunityConnection::removeServerFromList(QString serverId, bool isOwner) {
    if (_state.data().removingServers.contains(serverId))
        co_return;
    StillShown shown(this);
    _state.update([&](HomeStateData& data) { data.removingServers.insert(serverId); });
    std::exception_ptr failure;
    try {
        co_await removeServerFromListOnce(serverId, isOwner);
    } catch (...) {
        failure = std::current_exception();
    }
    if (shown)
        _state.update([&](HomeStateData& data) { data.removingServers.remove(serverId); });
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> CommunityConnection::removeServerFromListOnce(QString serverId, bool isOwner) {
    StillShown shown(this);
    // Only an owner outside the self-hosted mode deletes the server: with isOwner true in
    // self-hosted mode, leaveServer is called.
    const bool deletes = isOwner && !AppModeController::isRivovur();
    QCoro::Task<bool> removal =
        deletes ? _services.servers.deleteServer(serverId) : _services.servers.leaveServer(serverId);
    const bool done = co_await removal;
    if (!shown)
        co_return;
    if (!done)
        _services.notice(QStringLiteral("action_failed"));
    _state.update([&](HomeStateData& data) { data.kickedBanned.remove(serverId); });
    leaveSelectionFor(serverId);
    // The server is not taken out of the local list here, so the reload has to come before the
    // first server is picked; otherwise the pick could land on the one just removed.
    if (_loadServers)
        co_await _loadServers(std::nullopt);
    if (!shown)
        co_return;
    co_await selectFirstServerIfNothingShown();
    if (!shown)
        co_return;
    _lastView.save();
}

// Voice and the pooled sockets are closed before the state is emptied and the list is loaded for
// the new mode. Home is shown at once except in self-hosted mode, which starts with neither home
// nor a server.
void CommunityConnection::onAppModeSwitched() {
    const bool selfHosted = AppModeController::isRivovur();
    _services.voice.disconnectVoice();
    _services.pool.disconnectAll();
    _state.update([&](HomeStateData& data) {
        data.kickedBanned.clear();
        data.loadingServers = true;
        data.servers.clear();
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm.reset();
        data.serverReachable.reset();
        data.channelsLoading = false;
        data.restoringServer = false;
        data.restoredCommunityReady = false;
        data.showSearch = false;
        data.showDiscover = false;
        data.showFriendsView = false;
        data.showHome = !selfHosted;
        data.dmUnreadTotal = 0;
        data.incomingFriendRequests = 0;
    });
    if (_loadServers)
        spawn(_loadServers(std::nullopt), this, QStringLiteral("loading servers"));
}

} // namespace belmiq
