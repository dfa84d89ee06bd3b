/*
 * Turns numbers into text and back, independent of the locale. doubleToText lets to_chars find the
 * digits and the exponent, then places the decimal point itself. parseInteger reads both bases in
 * one loop, with hexDigitValue judging each character.
 */
#include "core/utils/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace belmiq {

QString doubleToText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero equals negative zero, so only the sign bit can tell them apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+02".
    char buffer[64];
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    Q_UNUSED(error);
    const std::string_view scientific(buffer, end - buffer);
    const auto ePosition = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (char c : scientific.substr(0, ePosition))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    // from_chars rejects a leading '+', so that is stepped over while '-' stays: "e+02" gives 2,
    // "e-07" gives -7.
    std::from_chars(scientific.data() + ePosition + 1 + (scientific[ePosition + 1] == '+'), end, exponent);

    const int count = int(digits.size());
    // For 123.45 the digits are "12345" and the exponent is 2, so the point stands after 3 digits.
    const int point = exponent + 1; // digits before the decimal point
    std::string text = negative ? "-" : "";
    // Whole values: 1500 has digits "15" and point 4, which gives "1500.0". 1e21 has point 22 and
    // falls through to the exponent form.
    if (count <= point && point <= 21) {
        text += digits + std::string(point - count, '0') + ".0";
    } else if (0 < point && point <= 21) {
        text += digits.substr(0, point) + "." + digits.substr(point);
    } else if (-6 < point && point <= 0) {
        // 0.00035 has digits "35" and point -3, so three zeros go in front; 1e-7 has point -6 and
        // takes the exponent form.
        text += "0." + std::string(-point, '0') + digits;
    } else {
        text += digits.substr(0, 1);
        if (count > 1)
            text += "." + digits.substr(1);
        text += (point - 1 < 0 ? "e-" : "e+") + std::to_string(std::abs(point - 1));
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

int hexDigitValue(char16_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<qint64> parseInteger(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch and fails in the loop, where 'x' is no digit.
    if (text.size() > 2 && text.front() == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;

    // Accumulate as a negative number so that the 64-bit minimum parses too.
    const qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 accumulated = 0;
    for (QChar c : text) {
        const int digit = hexDigitValue(c.unicode());
        if (digit < 0 || digit >= base)
            return std::nullopt;
        // Tested before multiplying, as signed overflow is undefined. The division rounds toward
        // zero: after 922337203685477580 a final 8 still fits and gives the minimum, while a 9 is
        // refused.
        if (accumulated < (minimum + digit) / base)
            return std::nullopt;
        accumulated = accumulated * base - digit;
    }
    if (negative)
        return accumulated;
    // The minimum has no positive counterpart, so 9223372036854775808 parses only with a minus
    // sign.
    if (accumulated == minimum)
        return std::nullopt;
    return -accumulated;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace belmiq
