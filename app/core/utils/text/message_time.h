#pragma once

#include "core/utils/text/text_keys.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <chrono>
#include <optional>

namespace belmiq {

// Reads the servers' ISO-8601 forms: "Z" or an offset, or none for local time; any number of
// fraction digits; a space in place of the "T". Invalid when unreadable.
QDateTime parseTimestamp(QString text);

// Calendar days from `then` to `now`, each cut to its date in its own time zone; free of daylight
// saving effects. A later `then` gives a negative number.
qint64 calendarDaysAgo(const QDateTime& then, const QDateTime& now);

// The time label of a message sent at `isoTimestamp`, in local time as seen at `now`: "today" or
// "yesterday" (translated) and "HH:mm", within the week the weekday and time in `dateLocale`, else
// "dd.MM.yyyy HH:mm". Apart from the weekday form, digits are Western and the clock has 24 hours.
// An unreadable timestamp gives the empty text.
QString formatMessageTime(const QString& isoTimestamp, const QDateTime& now, const Translate& translate,
                          const QLocale& dateLocale);

// The minute `isoTimestamp` falls in, counted from 1970: all that a message's time label shows of
// it, so a label serves every message of its minute. None for an unreadable timestamp.
std::optional<qint64> minuteOfTimestamp(const QString& isoTimestamp);

// "m:ss", or "h:mm:ss" from one hour; a negative duration counts as zero.
QString formatCountdown(std::chrono::milliseconds duration);

} // namespace belmiq
