#pragma once

#include "core/models/person.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line glyphs of the people directory that the shared icon sets lack.
enum class PeopleGlyph {
    globe,
    check,
    close,
    add,
    chevronStart,
    chevronEnd,
    expandMore,
    expandLess,
    moreVertical,
    checkBoxOn,
    checkBoxOff,
    copy,
    clock,
    hourglass,
    filterOff,
    arrowForward,
    arrowBack,
    personOutline,
    personCheck,
    personAdd,
    eye,
    eyeOff,
    block,
    flag,
    tune,
    search,
    group,
    checkCircle,
    errorOutline,
};

void paintPeopleGlyph(QPainter& painter, PeopleGlyph glyph, const QRectF& box, const QColor& color);
// Languages a globe, games a game pad, interests sparkles.
void paintFacetIcon(QPainter& painter, Facet facet, const QRectF& box, const QColor& color);

} // namespace belmiq

#include <QIcon>

namespace belmiq {
// The glyph as an icon of `size` logical pixels, for buttons and menu entries.
QIcon peopleGlyphIcon(PeopleGlyph glyph, const QColor& color, int size);
} // namespace belmiq
