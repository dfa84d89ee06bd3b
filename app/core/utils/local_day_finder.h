#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <limits>
#include <optional>

namespace belmiq {

// The calendar day instants fall on in the system's time zone, for many instants in one go (a
// list's day separators). Turning each instant into local time makes the C library set its time
// zone up again every time (a file check each), so this keeps the zone's offset for the span
// between two of its transitions, where the offset cannot differ, and reads the day from it.
// Keep one for a single pass over a list only: the system zone may change between two passes.
class LocalDayFinder {
public:
    QDate dayOf(const QDateTime& instant);

private:
    void learnOffsetAround(const QDateTime& instant);

    std::optional<QTimeZone> _zone; // the system zone, looked up on first use
    std::optional<int> _offsetSeconds;
    qint64 _offsetFrom = 0; // UTC ms since the epoch; the offset holds in [from, until)
    qint64 _offsetUntil = 0;
};

} // namespace belmiq
