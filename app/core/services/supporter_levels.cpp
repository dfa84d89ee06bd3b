/*
 * Caches supporter levels per server and announces when they differ from before. Callers await
 * ensure, which returns at once for fresh data, joins a running fetch, or starts load; levelOf
 * then reads the cache without fetching.
 */
#include "core/services/supporter_levels.h"

#include "core/config/app_mode_controller.h"
#include "core/services/sparks_service.h"
#include "core/utils/clock.h"

namespace belmiq {

namespace {
SupporterLevels* installedSupporterLevels = nullptr;
} // namespace

SupporterLevels& SupporterLevels::instance() {
    if (installedSupporterLevels)
        return *installedSupporterLevels;
    static SupporterLevels levels;
    return levels;
}

void SupporterLevels::setInstance(SupporterLevels* levels) {
    installedSupporterLevels = levels;
}

SupporterLevels::SupporterLevels(Fetch fetch)
    : _fetch(fetch ? std::move(fetch) : Fetch(SparksService::memberLevels)) {}

QCoro::Task<> SupporterLevels::ensure(QString serverId) {
    if (serverId.isEmpty() || AppModeController::isRivovur())
        co_return;
    const qint64 now = Clock::instance().monotonicMs();
    // Age counts from the start of the fetch: one begun at 10,000 ms is fresh through 309,999 and
    // fetched again from 310,000.
    if (_fetchedAt.contains(serverId) && now - _fetchedAt.value(serverId) < kFreshMs)
        co_return;
    std::shared_ptr<SharedResult<Done>> pending = _inFlight.value(serverId);
    if (!pending) {
        pending = shareTask(load(serverId, now));
        // The fetch may finish before shareTask returns, after load has already removed its entry.
        // Inserting it then would leave a finished result here, and later calls would join it
        // instead of fetching.
        if (!pending->isDone())
            _inFlight.insert(serverId, pending);
    }
    co_await SharedResult<Done>::wait(pending);
}

QCoro::Task<Done> SupporterLevels::load(QString serverId, qint64 startedAtMs) {
    LevelMap levels;
    try {
        levels = co_await _fetch(serverId);
    } catch (...) {
        levels.clear();
    }
    _inFlight.remove(serverId);
    _fetchedAt.insert(serverId, startedAtMs);
    // A first result counts as a change even when it is empty.
    const bool differs = !_byServer.contains(serverId) || _byServer.value(serverId) != levels;
    _byServer.insert(serverId, levels);
    if (differs)
        emit changed(++_changes);
    co_return Done{};
}

void SupporterLevels::forget(const QString& serverId) {
    _fetchedAt.remove(serverId);
}

std::optional<qint64> SupporterLevels::levelOf(const QString& serverId, const std::optional<QString>& userId) const {
    if (!userId)
        return std::nullopt;
    const auto server = _byServer.constFind(serverId);
    if (server == _byServer.cend() || !server->contains(*userId))
        return std::nullopt;
    return server->value(*userId);
}

} // namespace belmiq
