#pragma once

#include <QString>

namespace belmiq {

// Normalises a message before the markup parser sees it: unified line ends, runs of blank lines
// folded into one, trailing spaces removed, the whole text trimmed. Lines inside a code fence stay
// exactly as typed.
QString collapseBlankLines(const QString& text);

} // namespace belmiq
