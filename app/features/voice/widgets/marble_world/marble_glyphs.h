#pragma once

// The small line glyphs of the marble game's controls, drawn in a given colour.

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace belmiq {

enum class MarbleGlyph {
    plus,
    minus,
    fitScreen,
    help,
    leaderboard,
    globe,
    shield,
    flag,
    swap,
    trophy,
    close,
    more,
    hourglass,
    check
};

void paintMarbleGlyph(QPainter& painter, MarbleGlyph glyph, const QRectF& box, const QColor& color);
QIcon marbleGlyphIcon(MarbleGlyph glyph, const QColor& color, int size);

} // namespace belmiq
