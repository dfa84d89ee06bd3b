/*
 * Rebuilds the saved view in stages, writing each stage to HomeState so the screen can follow.
 * restore() looks up the saved server; without one it falls back to the saved conversation or the
 * home flags. With one it selects the server, prepares the connection, loads the channels, picks
 * one and saves the result. Every await can outlast this object or the user's interest in the
 * server, so the restore tests both before it goes on. Conversations open through a placeholder
 * that fetchDm later fills in.
 */
#include "features/home/services/last_view_restore.h"

#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/services/channel_service.h"
#include "core/services/dm_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_services.h"
#include "features/home/services/last_view_store.h"

#include <algorithm>

namespace belmiq {

LastViewRestore::LastViewRestore(HomeState& state, HomeServices& services, LastViewStore& lastView,
                                 CommunityConnection& connection, ChannelChooser& chooser, QObject* parent)
    : QObject(parent), _state(state), _services(services), _lastView(lastView), _connection(connection),
      _chooser(chooser) {}

void LastViewRestore::showSavedServerSkeleton(const QList<Server>& lastLoadedServers) {
    const std::optional<QString> saved = _lastView.read(AppModeController::isRivovur()).serverId;
    if (!saved)
        return;
    const auto known = std::find_if(lastLoadedServers.begin(), lastLoadedServers.end(),
                                    [&](const Server& server) { return server.id == *saved; });
    _state.update([&](HomeStateData& data) {
        data.restoringServer = true;
        // A server missing from the last list leaves only the restoring flag set, so the skeleton
        // shows without a name or a rail taken from that list.
        if (known == lastLoadedServers.end())
            return;
        data.servers = lastLoadedServers;
        data.serverBeingRestored = *known;
    });
}

// Exceptions from any step of restore() stop here as a log line, so the caller's task completes
// normally.
QCoro::Task<> LastViewRestore::restoreAppState() {
    try {
        co_await restore();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error restoring app state: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> LastViewRestore::restore() {
    StillShown shown(this);
    const SavedView saved = _lastView.read(AppModeController::isRivovur());
    const Server* found = saved.serverId ? _state.serverById(*saved.serverId) : nullptr;
    // Reached when no server was saved and also when the saved one is no longer in the list.
    if (!found) {
        _state.update([](HomeStateData& data) { data.restoringServer = false; });
        if (saved.dmId) {
            openDmById(*saved.dmId);
        } else if (_state.data().servers.isEmpty()) {
            // Without servers the saved flags are passed over: a saved showHome of false would ask
            // for a server view with no server to fill it.
            _state.update([](HomeStateData& data) {
                data.showHome = true;
                data.showFriendsView = false;
                data.selectedDm.reset();
            });
        } else {
            _state.update([&](HomeStateData& data) {
                data.showHome = saved.showHome;
                data.showFriendsView = saved.showFriendsView;
            });
        }
        co_return;
    }
    // A copy, because the updates and awaits below may replace the record the pointer leads to.
    const Server server = *found;
    _state.update([](HomeStateData& data) {
        data.showHome = true;
        data.showFriendsView = false;
        data.restoringServer = true;
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm.reset();
    });
    _state.update([&](HomeStateData& data) { data.selectedServer = server; });
    // Another choice of the user while restoring wins; the skeleton then goes.
    const auto stillRestoring = [&] {
        if (_state.isSelected(server.id))
            return true;
        _state.update([](HomeStateData& data) {
            data.restoringServer = false;
            data.restoredCommunityReady = false;
        });
        return false;
    };

    co_await _connection.prepareRivovurServer(server);
    if (!shown || !stillRestoring())
        co_return;
    if (_connection.rivovurNeedsLogin()) {
        co_await _connection.promptRivovurLogin(server);
        co_return;
    }
    // Started without being awaited, so the column's own loading is released right away.
    spawn(_services.endpoints.setCurrentCommunityBaseUrl(server.apiUrl), this,
          QStringLiteral("switching the community server"));
    // The column loads its channels, categories and rights alongside the checks below.
    _state.update([](HomeStateData& data) { data.restoredCommunityReady = true; });
    co_await _connection.fetchServerAndSetCommunityUrl();
    if (!shown || !stillRestoring())
        co_return;
    // The result-typed load: a failure shows "channels failed, retry", not an empty server.
    const ChannelLoadResult loaded = co_await _services.channels.loadChannelsResult();
    if (!shown || !stillRestoring())
        co_return;
    // A linked channel wins outright. Otherwise choose() gets two candidates in order: the channel
    // saved with the view, then the one last open in this server.
    const std::optional<Channel> linked = _chooser.takeLinkedChannel(loaded.channels);
    std::optional<QString> lastChannel;
    if (!loaded.channels.isEmpty())
        lastChannel = _lastView.lastChannelOf(server.id);
    const std::optional<Channel> chosen =
        linked ? linked : ChannelChooser::choose(loaded.channels, {saved.channelId, lastChannel});
    // The column shows its channels while this runs: one the user picked is a choice that wins.
    const bool picked = _state.selectedChannelId().has_value();
    // One update ends the skeleton and shows the channels together. A failed load passes through
    // here too and is told apart from an empty server by channelsLoadFailed.
    _state.update([&](HomeStateData& data) {
        data.showHome = false;
        data.restoringServer = false;
        data.restoredCommunityReady = false;
        if (!picked)
            data.selectedChannel = chosen;
        data.channelsLoading = false;
        data.channelsLoadFailed = loaded.failed;
        data.showSearch = false;
    });
    // Comes after the update because save() writes what the state holds at that moment.
    _lastView.save();
    // Only the linked channel is handed over, so a voice channel that was merely saved is reopened
    // without asking for a join.
    _chooser.joinIfVoice(linked);
}

void LastViewRestore::openDmById(const QString& conversationId) {
    Conversation placeholder;
    placeholder.id = conversationId;
    _state.update([&](HomeStateData& data) {
        data.showHome = true;
        data.showDiscover = false;
        data.showFriendsView = false;
        data.selectedServer.reset();
        data.selectedChannel.reset();
        data.selectedDm = placeholder;
        data.dmUnreadCount = 0;
    });
    spawn(fetchDm(conversationId), this, QStringLiteral("loading conversation"));
}

// The id is taken by value because the task can outlive the call that spawned it, and a reference
// would dangle across the await.
QCoro::Task<> LastViewRestore::fetchDm(QString conversationId) {
    StillShown shown(this);
    const std::optional<Conversation> fetched = co_await _services.dms.getConversation(conversationId);
    // When nothing was fetched, the placeholder with its bare id stays selected.
    if (!shown || !fetched)
        co_return;
    const std::optional<Conversation>& selected = _state.data().selectedDm;
    // The selection is read after the await: if A was requested and the user has since opened B,
    // A's record is dropped instead of replacing B.
    if (!fetchedDmStillWanted(conversationId, selected ? std::optional<QString>(selected->id) : std::nullopt))
        co_return;
    _state.update([&](HomeStateData& data) { data.selectedDm = fetched; });
}

} // namespace belmiq
