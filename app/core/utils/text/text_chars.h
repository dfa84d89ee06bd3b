#pragma once

#include <QString>
#include <QStringView>

// Character helpers shared by the message text functions. Positions are UTF-16 code units.
namespace belmiq::text_chars {

// The code point at `pos`; an unpaired surrogate is returned as itself.
char32_t codePointAt(QStringView text, qsizetype pos);
// How many code units the code point at `pos` takes (1 or 2).
qsizetype codePointLength(QStringView text, qsizetype pos);

// Letter, mark, number or "_": the word characters of mentions and underscore italics.
bool isWordCodePoint(char32_t cp);

// The white space that trimming removes: Unicode White_Space and U+FEFF.
bool isTrimSpace(char16_t unit);
bool isBlank(QStringView text);
QStringView trimmed(QStringView text);
QStringView trimmedStart(QStringView text);
QStringView trimmedEnd(QStringView text);

// Lower case code point by code point with the simple mappings, so every offset stays valid
// ("İ" becomes "i", not "i" plus a combining dot).
QString foldCaseKeepingLength(QStringView text);

} // namespace belmiq::text_chars
