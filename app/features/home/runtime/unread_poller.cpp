/*
 * Fetches unread counts for the polled servers in small concurrent batches, started by a repeating
 * timer or by a direct call to prefetchAll(). Each server's counts are fetched every time, its
 * mute settings just when the shared cache grants the claim.
 */
#include "features/home/runtime/unread_poller.h"

#include "core/api/token_manager.h"
#include "core/services/read_state_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/cross_server_presence.h"
#include "features/home/runtime/runtime_services.h"
#include "features/home/services/home_services.h"

#include <vector>

namespace belmiq {

UnreadPoller::UnreadPoller(HomeState& state, HomeServices& services, RuntimeServices& runtime, QObject* parent)
    : QObject(parent), _state(state), _services(services), _runtime(runtime) {}

void UnreadPoller::startTimer() {
    // The old timer goes even when the app is hidden and no new one follows, so calling this on
    // hiding also ends the polling.
    stopTimer();
    if (!_state.data().appHidden)
        _timer = _runtime.clock.periodic(kRefreshMs, this, [this] {
            spawn(prefetchAll(), this, QStringLiteral("refreshing unread counts"));
        });
}

void UnreadPoller::stopTimer() {
    _runtime.clock.cancel(std::exchange(_timer, 0));
}

QCoro::Task<> UnreadPoller::prefetchAll() {
    StillShown shown(this);
    QStringList urls;
    for (const Server& server : _state.data().servers)
        if (CrossServerPresence::isPolled(server))
            urls.append(server.apiUrl);
    // Servers hosted at one address share its counts, which are kept by address.
    urls.removeDuplicates();
    // Nine addresses make batches of 4, 4 and 1. A QCoro task starts running when it is called, so
    // a batch's requests are under way together before the first is awaited; the next batch waits
    // for all of them.
    for (qsizetype start = 0; start < urls.size(); start += kBatchSize) {
        if (!shown)
            co_return;
        std::vector<QCoro::Task<>> batch;
        for (const QString& url : urls.mid(start, kBatchSize))
            batch.push_back(refreshServer(url));
        for (QCoro::Task<>& task : batch)
            co_await std::move(task);
    }
}

// The address is taken by value: a coroutine keeps its parameters in its own frame, while a
// reference could dangle after the first suspension.
QCoro::Task<> UnreadPoller::refreshServer(QString apiUrl) {
    // Process-wide services: they outlive a home screen that goes while the batch runs.
    ReadStateService& reads = _runtime.readState;
    MuteStateCache& muteStates = _runtime.muteStates;
    Clock& clock = _runtime.clock;
    // The user is part of the key, so a second account on the same server claims its own mute
    // state load.
    const QString key = _services.tokens.currentUserId().value_or(QString()) + u'|' + apiUrl;
    co_await reads.fetchUnreadCountsForServer(apiUrl);
    if (!muteStates.claim(key, clock.monotonicMs()))
        co_return;
    co_await reads.loadServerMuteState(apiUrl);
    co_await reads.loadServerMentionsOnlyState(apiUrl);
}

} // namespace belmiq
