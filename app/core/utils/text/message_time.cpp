/*
 * Turns timestamps into points in time, minute numbers and labels. Both the label and the minute
 * number go through parseTimestamp, which tries the servers' fixed form first and leaves the rest
 * to Qt's ISO reader. An unreadable timestamp comes out of it as an invalid QDateTime, which each
 * caller checks before using it.
 */
#include "core/utils/text/message_time.h"

#include "core/utils/text/utc_timestamp.h"

namespace belmiq {

QDateTime parseTimestamp(QString text) {
    if (const std::optional<QDateTime> written = readUtcTimestamp(text))
        return *written;
    text = text.trimmed();
    // Index 10 is the place right after the ten characters of "yyyy-MM-dd".
    if (text.size() > 10 && text[10] == u' ')
        text[10] = u'T';
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

namespace {

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 calendarDaysAgo(const QDateTime& then, const QDateTime& now) {
    return then.date().daysTo(now.date());
}

QString formatMessageTime(const QString& isoTimestamp, const QDateTime& now, const Translate& translate,
                          const QLocale& dateLocale) {
    const QDateTime parsed = parseTimestamp(isoTimestamp);
    if (!parsed.isValid())
        return {};
    const QDateTime local = parsed.toLocalTime();
    const QLocale western = QLocale::c();
    const QString time = western.toString(local.time(), QStringLiteral("HH:mm"));
    const qint64 days = calendarDaysAgo(local, now.toLocalTime());
    // A timestamp ahead of `now`, as when two clocks differ, also reads as today.
    if (days <= 0)
        return translate(text_keys::today.toString()) + u' ' + time;
    if (days == 1)
        return translate(text_keys::yesterday.toString()) + u' ' + time;
    // Seven days back has the same weekday as today, so the weekday form stops at six.
    if (days <= 6)
        return dateLocale.toString(local, QStringLiteral("dddd HH:mm"));
    return western.toString(local, QStringLiteral("dd.MM.yyyy HH:mm"));
}

std::optional<qint64> minuteOfTimestamp(const QString& isoTimestamp) {
    const QDateTime parsed = parseTimestamp(isoTimestamp);
    if (!parsed.isValid())
        return std::nullopt;
    const qint64 ms = parsed.toMSecsSinceEpoch();
    // Integer division rounds towards zero, so times before 1970 are shifted to round down: -1 ms
    // gives -60000 / 60000 = -1, and -60000 ms also gives -1.
    return (ms < 0 ? ms - 59999 : ms) / 60000;
}

QString formatCountdown(std::chrono::milliseconds duration) {
    // The cast drops the part of a second, so 59,999 ms shows as "0:59".
    const qint64 totalSeconds =
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = totalSeconds / 60 % 60;
    const qint64 seconds = totalSeconds % 60;
    if (hours == 0)
        return QString::number(minutes) + u':' + twoDigits(seconds);
    // 3725 seconds give "1:02:05".
    return QString::number(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(seconds);
}

} // namespace belmiq
