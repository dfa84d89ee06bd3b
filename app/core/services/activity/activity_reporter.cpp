#include "core/services/activity/activity_reporter.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <algorithm>

namespace belmiq {

namespace {

std::optional<QString> reportedGameKey(const MaybeActivity& value) {
    return value ? std::optional(value->gameKey) : std::nullopt;
}

} // namespace

ActivityReporter::ActivityReporter(ActivityStream& source, Publish publish, Timing timing)
    : _source(source)
    , _publish(std::move(publish))
    , _timing(timing) {}

void ActivityReporter::start() {
    if (_subscription || _stopped)
        return;
    _subscription = connect(&_source, &ActivityStream::received, this, [this](const MaybeActivity& v) { receive(v); });
    _sourceErrors = connect(&_source, &ActivityStream::failed, this, [](const QString& error) {
        debugPrint(QStringLiteral("ActivityReporter: ") + error);
    });
}

void ActivityReporter::receive(const MaybeActivity& value) {
    const bool immediate = !_pending || reportedGameKey(value) != reportedGameKey(*_pending);
    _pending = value;
    _failures = 0;
    if (immediate) {
        cancelTimer();
        drainSoon();
    } else if (_timer == 0) {
        startTimer(_timing.debounceMs);
    }
}

void ActivityReporter::startTimer(qint64 ms) {
    cancelTimer();
    _timer = Clock::instance().singleShot(ms, this, [this] {
        _timer = 0;
        drainSoon();
    });
}

void ActivityReporter::cancelTimer() {
    if (_timer != 0)
        Clock::instance().cancel(_timer);
    _timer = 0;
}

void ActivityReporter::drainSoon() {
    if (_draining || _stopped || !_pending)
        return;
    spawn(drain(), this, QStringLiteral("publishing the game activity"));
}

QCoro::Task<> ActivityReporter::drain() {
    const QPointer<ActivityReporter> alive(this);
    Completion done;
    _draining = done;
    while (!_stopped) {
        if (_published && *_published == *_pending)
            break;
        const MaybeActivity value = *_pending;
        std::optional<QString> failure;
        try {
            auto publishing = _publish(value);
            co_await publishing;
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (!alive) {
            done.complete();
            co_return;
        }
        if (failure) {
            handleFailure(value, *failure);
            break;
        }
        _failures = 0;
        _published = value;
    }
    _draining.reset();
    done.complete();
}

void ActivityReporter::handleFailure(const MaybeActivity& value, const QString& error) {
    ++_failures;
    debugPrint(QStringLiteral("ActivityReporter: publish failed (attempt %1): ").arg(_failures) + error);
    if (_stopped)
        return;
    // A clear must reach the server in the end, or friends would see a game that ended.
    if (!value || _failures < _timing.attemptLimit)
        startTimer(_timing.retryBaseMs * std::clamp(_failures, 1, 4));
}

QCoro::Task<> ActivityReporter::stop() {
    _stopped = true;
    disconnect(_subscription);
    disconnect(_sourceErrors);
    cancelTimer();
    // A publication in flight may yet make a snapshot visible: the clear has to come after it.
    if (_draining) {
        const Completion inFlight = *_draining;
        co_await inFlight.wait();
    }
    if (!isLive())
        co_return;
    try {
        auto clearing = _publish(std::nullopt);
        co_await clearing;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("ActivityReporter: final clear failed: ") + errorText(error));
    }
    _published.reset();
}

} // namespace belmiq
