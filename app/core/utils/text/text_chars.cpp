/*
 * Character tests, trimming and case folding on UTF-16 text, where a code point takes one or two
 * units. The word test and the folding work on whole code points, while trimming looks at single
 * units. The trimming functions return views into the caller's text, so that text must outlive
 * them.
 */
#include "core/utils/text/text_chars.h"

#include <QChar>

namespace belmiq::text_chars {

char32_t codePointAt(QStringView text, qsizetype pos) {
    const char16_t unit = text[pos].unicode();
    // The bounds check lets a high surrogate at the very end of the text come back as itself.
    if (QChar::isHighSurrogate(unit) && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[pos + 1].unicode());
    return unit;
}

qsizetype codePointLength(QStringView text, qsizetype pos) {
    return codePointAt(text, pos) > 0xFFFF ? 2 : 1;
}

bool isWordCodePoint(char32_t cp) {
    if (cp == U'_')
        return true;
    // ASCII is settled here without asking the Unicode tables.
    if (cp < 0x80)
        return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9');
    return QChar::isLetterOrNumber(cp) || QChar::isMark(cp);
}

bool isTrimSpace(char16_t unit) {
    static constexpr QStringView kSpaces =
        u"\t\n\v\f\r \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000\uFEFF";
    // All these spaces fit in one code unit, and no surrogate is among them, so trimming cannot
    // split a pair.
    return (unit >= 0x2000 && unit <= 0x200A) || kSpaces.contains(QChar(unit));
}

bool isBlank(QStringView text) {
    return trimmedStart(text).isEmpty();
}

QStringView trimmedStart(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && isTrimSpace(text[start].unicode()))
        ++start;
    return text.sliced(start);
}

QStringView trimmedEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && isTrimSpace(text[end - 1].unicode()))
        --end;
    return text.first(end);
}

QStringView trimmed(QStringView text) {
    return trimmedEnd(trimmedStart(text));
}

QString foldCaseKeepingLength(QStringView text) {
    // The buffer starts uninitialized, so each branch below must write all the units of its code
    // point.
    QString folded(text.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < text.size();) {
        const char32_t cp = codePointAt(text, i);
        const qsizetype length = cp > 0xFFFF ? 2 : 1;
        const char32_t lower = QChar::toLower(cp);
        // A lower-case form that takes a different number of units would shift all later offsets,
        // so such a letter stays as written.
        if ((lower > 0xFFFF ? 2 : 1) != length) {
            out[i] = text[i];
            if (length == 2)
                out[i + 1] = text[i + 1];
        } else if (length == 1) {
            out[i] = QChar(char16_t(lower));
        } else {
            out[i] = QChar(QChar::highSurrogate(lower));
            out[i + 1] = QChar(QChar::lowSurrogate(lower));
        }
        i += length;
    }
    return folded;
}

} // namespace belmiq::text_chars
