#pragma once

#include <QPainterPath>

namespace belmiq::composer_glyphs {

// Outline glyphs of the composer, in a 24 by 24 box, to be stroked (2 px) unless noted.
QPainterPath plus();
QPainterPath close();
QPainterPath chevronRight();
QPainterPath pencil();
QPainterPath reply();
QPainterPath check();     // for a circle around it
QPainterPath errorMark(); // the "!" inside a circle
QPainterPath send();      // filled
QPainterPath smiley();
QPainterPath gif(); // filled: the bold letters "GIF"

} // namespace belmiq::composer_glyphs
