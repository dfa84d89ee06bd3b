#pragma once

#include <QString>

class QPlainTextEdit;

namespace belmiq {

// The text of a plain-text field exactly as typed: paragraphs joined by "\n". Unlike
// QPlainTextEdit::toPlainText, non-breaking spaces stay what they are.
QString plainTextOf(const QPlainTextEdit& field);

// Replaces the field's whole text as one undoable step and puts the caret at `caret`
// (UTF-16 code units, clamped to the text).
void setPlainTextOf(QPlainTextEdit& field, const QString& text, int caret);

} // namespace belmiq
