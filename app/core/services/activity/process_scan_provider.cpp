/*
 * Polls the running processes and publishes the first game that may be shared as the current
 * activity. watch() sets up one periodic timer and also asks for a scan right away; each scan is a
 * spawned coroutine that goes through pollOnce() and adds its result, a snapshot or nothing, to
 * the stream. dispose() cancels the timer and closes the stream, and a closed stream keeps watch()
 * from starting another timer.
 */
#include "core/services/activity/process_scan_provider.h"

#include "core/services/activity/game_allowlist.h"
#include "core/services/activity/game_library.h"
#include "core/services/activity/game_names.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

#include <QSet>

namespace belmiq {

ProcessScanProvider::ProcessScanProvider(Scan scan, qint64 intervalMs, RecordPlaytime recordPlaytime)
    : _scan(std::move(scan))
    , _intervalMs(intervalMs)
    , _recordPlaytime(std::move(recordPlaytime)) {}

ActivityStream& ProcessScanProvider::watch() {
    if (_timer == 0 && !_stream.isClosed())
        _timer = Clock::instance().periodic(_intervalMs, this, [this] { scanSoon(); });
    // Done on each call, even when the timer already runs, so a later watcher need not wait out
    // the interval.
    Clock::instance().singleShot(0, this, [this] { scanSoon(); });
    return _stream;
}

QCoro::Task<> ProcessScanProvider::dispose() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
    _stream.close();
    co_return;
}

void ProcessScanProvider::scanSoon() {
    spawn(scanAndEmit(), this, QStringLiteral("scanning the running games"));
}

QCoro::Task<> ProcessScanProvider::scanAndEmit() {
    // The provider can be destroyed while the scan is suspended, so members are touched afterwards
    // only if this guard still holds.
    const QPointer<ProcessScanProvider> alive(this);
    auto polling = pollOnce();
    const MaybeActivity result = co_await polling;
    if (alive)
        _stream.add(result);
}

QCoro::Task<MaybeActivity> ProcessScanProvider::pollOnce() {
    const QPointer<ProcessScanProvider> alive(this);
    try {
        GameAllowlist& allowlist = GameAllowlist::instance();
        GameLibrary& library = GameLibrary::instance();
        allowlist.load();
        library.load();
        auto scanning = _scan();
        const QStringList running = co_await scanning;
        if (!alive)
            co_return std::nullopt;
        // One game counts once a scan, however many of its processes run.
        QSet<QString> counted;
        for (const QString& process : running) {
            const QString key = normalizeProcessName(process);
            if (key.isEmpty())
                continue;
            // The allowlist is asked first, so its name wins when the library knows the same
            // process.
            const std::optional<KnownGame> known = allowlist.gameFor(key);
            const std::optional<QString> name = known ? std::optional(known->name) : library.nameFor(key);
            if (!name)
                continue;
            if (!counted.contains(gameNameKey(*name))) {
                counted.insert(gameNameKey(*name));
                _recordPlaytime(*name);
            }
            // Hiding stops sharing, not counting: with a hidden game listed before a shown one,
            // both get playtime and the shown one is returned.
            if (library.isHidden(*name))
                continue;
            co_return ActivitySnapshot{QStringLiteral("process:") + key, *name, std::nullopt, std::nullopt,
                                       std::nullopt, std::nullopt};
        }
    } catch (const std::exception&) {
        // A scan that fails sees no game; the next one tries again.
    }
    co_return std::nullopt;
}

} // namespace belmiq
