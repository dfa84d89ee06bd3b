#include "core/utils/local_day_finder.h"

namespace belmiq {

QDate LocalDayFinder::dayOf(const QDateTime& instant) {
    const qint64 at = instant.toMSecsSinceEpoch();
    if (!_offsetSeconds || at < _offsetFrom || at >= _offsetUntil) {
        if (!_zone)
            _zone = QTimeZone::systemTimeZone();
        // A zone the time-zone database cannot read is still one the C library knows.
        if (!_zone->isValid())
            return instant.toLocalTime().date();
        learnOffsetAround(instant);
    }
    return QDateTime::fromMSecsSinceEpoch(at + qint64(*_offsetSeconds) * 1000, Qt::UTC).date();
}

void LocalDayFinder::learnOffsetAround(const QDateTime& instant) {
    const QDateTime at = instant.toUTC();
    _offsetSeconds = _zone->offsetFromUtc(at);
    // The transition at `at` itself, if there is one, starts the span.
    const QTimeZone::OffsetData before = _zone->previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData after = _zone->nextTransition(at);
    _offsetFrom = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    _offsetUntil = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

} // namespace belmiq
