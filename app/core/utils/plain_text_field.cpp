/*
 * Reads a text field block by block and writes it back as a minimal edit: setPlainTextOf compares
 * the new text with what plainTextOf returns, so string offsets double as cursor positions.
 */
#include "core/utils/plain_text_field.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace belmiq {

QString plainTextOf(const QPlainTextEdit& field) {
    QString text;
    for (QTextBlock block = field.document()->begin(); block.isValid(); block = block.next()) {
        if (block != field.document()->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

void setPlainTextOf(QPlainTextEdit& field, const QString& text, int caret) {
    // Only the part that differs is replaced, so what is around it keeps its place and the
    // change undoes as one step.
    const QString old = plainTextOf(field);
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(old.size(), text.size());
    while (prefix < shorter && old[prefix] == text[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Stopping at shorter - prefix keeps the two matches from overlapping. Going from "aa" to
    // "aaa", the prefix takes both old characters, the suffix stays 0, and a single "a" is
    // inserted at position 2.
    while (suffix < shorter - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    QTextCursor cursor(field.document());
    if (old != text) {
        cursor.setPosition(int(prefix));
        cursor.setPosition(int(old.size() - suffix), QTextCursor::KeepAnchor);
        cursor.insertText(text.mid(prefix, text.size() - suffix - prefix));
    }
    cursor.setPosition(std::clamp(caret, 0, int(text.size())));
    field.setTextCursor(cursor);
}

} // namespace belmiq
