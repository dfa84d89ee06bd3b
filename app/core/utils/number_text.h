#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace belmiq {

// Shortest text that reads back as the same double, whole values with ".0" ("1.0", "0.35",
// "-40.0"); exponent form from 1e21 up and below 1e-6 ("1e+21", "1.5e-7"); "NaN", "Infinity".
QString doubleToText(double value);

// "true" or "false".
QString boolText(bool value);

// The value of one hexadecimal digit (either case), or -1.
int hexDigitValue(char16_t c);

// An optional sign, then decimal digits or "0x"/"0X" and hexadecimal digits, with white space
// around allowed; none for anything else or a value outside the 64-bit range.
std::optional<qint64> parseInteger(QStringView text);

} // namespace belmiq
