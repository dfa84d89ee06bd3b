/*
 * Helpers with which records read times, lists and raw members from JSON and write times back.
 * parseIsoTime reports text it can't read as none, so callers decide what a bad time means.
 */
#include "core/models/record_reading.h"

#include "core/utils/text/utc_timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace belmiq {

std::optional<QDateTime> parseIsoTime(const QString& text) {
    if (std::optional<QDateTime> written = readUtcTimestamp(text))
        return written;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d))"
        R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(?:([zZ])|([+-])(\d\d)(?::?(\d\d))?)?)?\z)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Fraction digits beyond milliseconds are cut, not rounded, so the instant never moves forward.
    const int milliseconds = match.captured(7).leftJustified(3, u'0').left(3).toInt();
    // Parts the text leaves out are captured as empty strings, which toInt turns into 0, so a bare
    // date means midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    if (match.hasCaptured(8))
        return QDateTime(date, time, Qt::UTC);
    if (match.hasCaptured(9)) {
        const int hours = match.captured(10).toInt();
        const int minutes = match.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int sign = match.captured(9) == u"-" ? -1 : 1;
        // The offset is in seconds east of UTC: "+05:30" gives (5 * 60 + 30) * 60 = 19800, and
        // "-05:30" gives -19800.
        return QDateTime(date, time, QTimeZone(sign * (hours * 60 + minutes) * 60));
    }
    return QDateTime(date, time, Qt::LocalTime);
}

QString isoUtcText(const QDateTime& time) {
    // toUTC comes first because this format writes the zone of the time it is given, and only a
    // UTC time ends in "Z".
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QStringList textFormList(const JsonReader& reader, std::string_view key) {
    QStringList result;
    for (const Json& element : reader.array(key))
        result.append(jsonTextForm(element));
    return result;
}

const Json& rawMember(const JsonReader& reader, std::string_view key) {
    // The static null gives a missing key something to refer to after the return. For a key that
    // exists, the reference points into the reader's JSON and must not outlive it.
    static const Json null;
    const auto it = reader.json().find(key);
    return it == reader.json().end() ? null : *it;
}

std::optional<Json> jsonMember(const JsonReader& reader, std::string_view key) {
    const Json* value = reader.find(key);
    // Unlike rawMember, this hands out a copy.
    return value ? std::optional<Json>(*value) : std::nullopt;
}

} // namespace belmiq
