/*
 * Rewrites a message line by line in one pass, with a flag for being inside a code fence. Outside
 * a fence blank lines are only counted, and the next written line turns the count into at most one
 * blank line; inside, lines are copied untouched.
 */
#include "core/utils/text/blank_lines.h"

#include "core/utils/text/text_chars.h"

#include <QList>

namespace belmiq {

QString collapseBlankLines(const QString& text) {
    if (text.isEmpty())
        return text;
    // One line has no blank lines to fold: it is only trimmed (most messages are one line).
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        const QStringView trimmed = text_chars::trimmed(text);
        return trimmed.size() == text.size() ? text : trimmed.toString();
    }
    QString unified = text;
    // "\r\n" has to go first; otherwise its "\r" would become a second line end and each such
    // break would look like a blank line.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    QString written;
    written.reserve(unified.size());
    bool wroteAny = false;
    int blanksSinceWritten = 0;
    bool insideFence = false;
    for (QStringView line : QStringView(unified).split(u'\n')) {
        const bool fenceLine = text_chars::trimmedStart(line).startsWith(u"```");
        if (insideFence && !fenceLine) {
            if (wroteAny)
                written += u'\n';
            written += line;
            wroteAny = true;
            continue;
        }
        if (!fenceLine && text_chars::isBlank(line)) {
            if (wroteAny)
                ++blanksSinceWritten;
            continue;
        }
        if (fenceLine)
            insideFence = !insideFence;
        // "a", three blank lines and "b" give a count of 3 and so "a\n\nb". Blank lines before the
        // first written line are never counted.
        if (wroteAny)
            written += blanksSinceWritten > 0 ? QStringView(u"\n\n") : QStringView(u"\n");
        written += text_chars::trimmedEnd(line);
        wroteAny = true;
        blanksSinceWritten = 0;
    }
    return text_chars::trimmed(written).toString();
}

} // namespace belmiq
