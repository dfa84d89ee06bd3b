/*
 * Reads the servers' fixed UTC form by position: length and separators first, then the digits,
 * then whether the date and time exist.
 */
#include "core/utils/text/utc_timestamp.h"

#include <array>
#include <utility>

namespace belmiq {

std::optional<QDateTime> readUtcTimestamp(QStringView text) {
    constexpr qsizetype kWholeSeconds = 20; // 2024-03-14T09:26:53Z
    constexpr qsizetype kMilliseconds = 24; // 2024-03-14T09:26:53.589Z
    // The length is tested first, so back() is not reached for an empty text and all the fixed
    // positions below exist.
    if ((text.size() != kWholeSeconds && text.size() != kMilliseconds) || text.back() != u'Z')
        return std::nullopt;
    constexpr std::array<std::pair<qsizetype, char16_t>, 5> separators{
        {{4, u'-'}, {7, u'-'}, {10, u'T'}, {13, u':'}, {16, u':'}}};
    for (const auto& [at, separator] : separators)
        if (text[at] != separator)
            return std::nullopt;
    if (text.size() == kMilliseconds && text[19] != u'.')
        return std::nullopt;
    // number() clears this flag on a non-digit and still returns a value, which is meaningless
    // then, so the flag must be checked before the result is used.
    bool digits = true;
    const auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            digits = digits && c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2),
                     text.size() == kMilliseconds ? number(20, 3) : 0);
    // "2024-02-30" is all digits but no valid date, and a seconds value of 60 is no valid QTime.
    if (!digits || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace belmiq
