/*
 * Feeds finished round results to the user one card at a time. Results fetched by refresh and
 * pushed through onEvent both pass through add, which drops game ids already queued or shown and
 * starts pump. A single pump drains the queue, waits for quiet before each card and hands it to
 * showNow, which callers may also use directly to skip the queue. The coroutines may outlive the
 * presenter, so they check it again after suspending before they touch members.
 */
#include "features/voice/games/marble_world/client/round_results_presenter.h"

#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "features/voice/widgets/marble_world/world_json_readers.h"

#include <algorithm>

namespace belmiq {

RoundResultsPresenter::RoundResultsPresenter(Calls calls, CoreRoundResultsApi api, QObject* parent)
    : QObject(parent), _calls(std::move(calls)), _api(std::move(api)) {}

bool RoundResultsPresenter::queued(const QString& gameId) const {
    return std::any_of(_queue.begin(), _queue.end(), [&](const RoundResult& r) { return r.gameId == gameId; });
}

QCoro::Task<> RoundResultsPresenter::refresh() {
    // Taken before the suspension, so that afterwards it can tell whether this presenter still
    // exists.
    StillShown alive(this);
    const std::vector<RoundResult> results = co_await _api.unseen();
    if (!alive)
        co_return;
    for (const RoundResult& result : results)
        add(result);
}

void RoundResultsPresenter::add(RoundResult result) {
    if (_disposed || _shown.contains(result.gameId) || queued(result.gameId))
        return;
    _queue.push_back(std::move(result));
    // Started for each accepted result; a pump that is already running makes the new one return at
    // once, and its loop picks up the addition.
    spawn(pump(), this, QStringLiteral("round results"));
}

void RoundResultsPresenter::onEvent(const Json& event) {
    if (worldStr(worldMember(event, "type")) != QLatin1String("marble_world_result"))
        return;
    if (std::optional<RoundResult> result = RoundResult::fromJson(worldMember(event, "result")))
        add(std::move(*result));
}

void RoundResultsPresenter::dispose() {
    _disposed = true;
    _queue.clear();
}

QCoro::Task<> RoundResultsPresenter::pump() {
    if (_pumping)
        co_return;
    StillShown alive(this);
    _pumping = true;
    while (!_queue.empty() && !_disposed) {
        // A copy, because the queue can change or be cleared during the waits below.
        const RoundResult item = _queue.front();
        if (!_calls.isQuiet()) {
            _calls.offer(item);
            co_await _calls.whenQuiet();
            if (!alive)
                co_return;
        }
        if (_disposed)
            break;
        // Erased by id rather than popped: during the wait showNow may already have removed this
        // entry, leaving another result at the front.
        std::erase_if(_queue, [&](const RoundResult& r) { return r.gameId == item.gameId; });
        if (_shown.contains(item.gameId))
            continue;
        // One card that fails to open must not hold back the results behind it.
        std::exception_ptr failure;
        // The exception is carried out of the handler, since the liveness check must come before
        // anything else and applies to both outcomes.
        try {
            co_await showNow(item);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (failure)
            debugPrint(QStringLiteral("[marble-results] show ") + item.gameId + QStringLiteral(": ") +
                       roundResultsErrorText(failure));
    }
    _pumping = false;
}

QCoro::Task<> RoundResultsPresenter::showNow(RoundResult result) {
    if (_disposed || _shown.contains(result.gameId))
        co_return;
    // Marked before the card opens, so an add or showNow for the same game is refused while it is
    // still on screen.
    _shown.insert(result.gameId);
    std::erase_if(_queue, [&](const RoundResult& r) { return r.gameId == result.gameId; });
    const QString gameId = result.gameId;
    // The api is copied: a card may still close after this presenter is gone.
    const CoreRoundResultsApi api = _api;
    std::exception_ptr failure;
    try {
        co_await _calls.show(std::move(result));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs whether the card closed normally or failed; the failure is rethrown only afterwards, so
    // the caller still learns of it.
    co_await api.markSeen(gameId);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace belmiq
