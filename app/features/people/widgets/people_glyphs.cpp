/*
 * Draws the small line glyphs of the people screens. A glyph goes first through a switch that
 * hands it to the shared icon sets where they have it; the rest are stroked here at positions
 * given as fractions of the box, 0 to 1 across and down, which an IconGrid turns into painter
 * coordinates. The facet icons take the same route, and the icon variant runs the same painting
 * into a transparent pixmap, so a button and a painted pill show the same drawing.
 */
#include "features/people/widgets/people_glyphs.h"

#include "shared/widgets/home_icons.h"
#include "shared/widgets/icon_grid.h"
#include "shared/widgets/people_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

// Each entry is x1, y1, x2, y2 of a separate stroke; nothing joins one entry to the next.
void strokeLines(const IconGrid& grid, QPainter& painter, std::initializer_list<std::array<qreal, 4>> lines) {
    for (const auto& [x1, y1, x2, y2] : lines)
        painter.drawLine(grid.at(x1, y1), grid.at(x2, y2));
}

// Drawn in one call, so the corners are joined by the pen. The line is left open: a shape that has
// to close repeats its first point, as the hourglass does.
void polyline(const IconGrid& grid, QPainter& painter, std::initializer_list<QPointF> points) {
    QPolygonF line;
    for (const QPointF& point : points)
        line << grid.at(point.x(), point.y());
    painter.drawPolyline(line);
}

} // namespace

void paintPeopleGlyph(QPainter& painter, PeopleGlyph glyph, const QRectF& box, const QColor& color) {
    switch (glyph) {
    case PeopleGlyph::personAdd:
        return paintPeopleIcon(painter, PeopleIcon::personAdd, box, color);
    case PeopleGlyph::block:
        return paintPeopleIcon(painter, PeopleIcon::block, box, color);
    case PeopleGlyph::flag:
        return paintPeopleIcon(painter, PeopleIcon::flag, box, color);
    case PeopleGlyph::tune:
        return paintPeopleIcon(painter, PeopleIcon::tune, box, color);
    case PeopleGlyph::search:
        return paintPeopleIcon(painter, PeopleIcon::search, box, color);
    case PeopleGlyph::group:
        return paintPeopleIcon(painter, PeopleIcon::people, box, color);
    case PeopleGlyph::eye:
        return paintHomeIcon(painter, HomeIcon::eye, box, color);
    case PeopleGlyph::eyeOff:
        return paintHomeIcon(painter, HomeIcon::eyeOff, box, color);
    case PeopleGlyph::personOutline:
        return paintHomeIcon(painter, HomeIcon::person, box, color);
    default:
        break;
    }
    // Set up only for glyphs drawn here; the delegated ones have returned before this. The colour
    // goes in through the grid, as no pen is set below except for the white tick.
    IconGrid grid(painter, box, color, 1.4, 12);
    switch (glyph) {
    case PeopleGlyph::globe:
        painter.drawEllipse(grid.rect(0.12, 0.12, 0.88, 0.88));
        painter.drawEllipse(grid.rect(0.34, 0.12, 0.66, 0.88));
        strokeLines(grid, painter, {{0.12, 0.5, 0.88, 0.5}, {0.2, 0.3, 0.8, 0.3}, {0.2, 0.7, 0.8, 0.7}});
        break;
    case PeopleGlyph::check:
        polyline(grid, painter, {{0.18, 0.52}, {0.4, 0.74}, {0.84, 0.28}});
        break;
    case PeopleGlyph::close:
        strokeLines(grid, painter, {{0.24, 0.24, 0.76, 0.76}, {0.76, 0.24, 0.24, 0.76}});
        break;
    case PeopleGlyph::add:
        strokeLines(grid, painter, {{0.5, 0.2, 0.5, 0.8}, {0.2, 0.5, 0.8, 0.5}});
        break;
    case PeopleGlyph::chevronStart:
        polyline(grid, painter, {{0.6, 0.26}, {0.36, 0.5}, {0.6, 0.74}});
        break;
    case PeopleGlyph::chevronEnd:
    // Both share the head; the arrow adds a shaft that ends at 0.62, just short of the tip at
    // 0.64.
    case PeopleGlyph::arrowForward:
        polyline(grid, painter, {{0.4, 0.26}, {0.64, 0.5}, {0.4, 0.74}});
        if (glyph == PeopleGlyph::arrowForward)
            strokeLines(grid, painter, {{0.2, 0.5, 0.62, 0.5}});
        break;
    case PeopleGlyph::arrowBack:
        polyline(grid, painter, {{0.6, 0.26}, {0.36, 0.5}, {0.6, 0.74}});
        strokeLines(grid, painter, {{0.38, 0.5, 0.8, 0.5}});
        break;
    case PeopleGlyph::expandMore:
        polyline(grid, painter, {{0.26, 0.4}, {0.5, 0.64}, {0.74, 0.4}});
        break;
    case PeopleGlyph::expandLess:
        polyline(grid, painter, {{0.26, 0.6}, {0.5, 0.36}, {0.74, 0.6}});
        break;
    case PeopleGlyph::moreVertical:
        // The dots are filled, with a radius of 0.07 of the side: 1.4 for a side of 20.
        painter.setBrush(color);
        for (const qreal y : {0.22, 0.5, 0.78})
            painter.drawEllipse(grid.at(0.5, y), grid.side() * 0.07, grid.side() * 0.07);
        break;
    case PeopleGlyph::checkBoxOn:
        painter.setBrush(color);
        painter.drawRoundedRect(grid.rect(0.14, 0.14, 0.86, 0.86), grid.side() * 0.1, grid.side() * 0.1);
        // The box has to be drawn before this, as the white pen replaces the coloured one. The
        // tick is a tenth of the side wide but at least 1.6: 1.8 for a side of 18, and 1.6 instead
        // of 1.2 for a side of 12.
        painter.setPen(QPen(QColor(Qt::white), std::max(1.6, grid.side() / 10), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        polyline(grid, painter, {{0.28, 0.5}, {0.44, 0.66}, {0.74, 0.34}});
        break;
    case PeopleGlyph::checkBoxOff:
        painter.drawRoundedRect(grid.rect(0.16, 0.16, 0.84, 0.84), grid.side() * 0.1, grid.side() * 0.1);
        break;
    case PeopleGlyph::copy:
        painter.drawRoundedRect(grid.rect(0.34, 0.3, 0.82, 0.86), 2, 2);
        // Only the top and left edges of the sheet behind, so no line runs through the one in
        // front.
        polyline(grid, painter, {{0.66, 0.16}, {0.2, 0.16}, {0.2, 0.7}});
        break;
    case PeopleGlyph::clock:
        painter.drawEllipse(grid.rect(0.12, 0.12, 0.88, 0.88));
        polyline(grid, painter, {{0.5, 0.28}, {0.5, 0.5}, {0.66, 0.62}});
        break;
    case PeopleGlyph::hourglass:
        // One stroke: the top edge, a diagonal down, the bottom edge and the other diagonal back
        // to the start.
        polyline(grid, painter, {{0.26, 0.14}, {0.74, 0.14}, {0.26, 0.86}, {0.74, 0.86}, {0.26, 0.14}});
        break;
    case PeopleGlyph::filterOff:
        polyline(
            grid, painter,
            {{0.16, 0.2}, {0.84, 0.2}, {0.58, 0.52}, {0.58, 0.82}, {0.42, 0.74}, {0.42, 0.52}, {0.16, 0.2}});
        strokeLines(grid, painter, {{0.12, 0.12, 0.88, 0.88}});
        break;
    case PeopleGlyph::personCheck:
        painter.drawEllipse(grid.rect(0.16, 0.14, 0.46, 0.44));
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse. Its rectangle reaches past the box to 1.16, but the half that is drawn ends at
        // its middle, 0.86.
        painter.drawArc(grid.rect(0.02, 0.56, 0.6, 1.16), 0, 180 * 16);
        polyline(grid, painter, {{0.6, 0.5}, {0.72, 0.62}, {0.94, 0.38}});
        break;
    case PeopleGlyph::checkCircle:
    case PeopleGlyph::errorOutline:
        painter.drawEllipse(grid.rect(0.1, 0.1, 0.9, 0.9));
        if (glyph == PeopleGlyph::checkCircle) {
            polyline(grid, painter, {{0.3, 0.52}, {0.44, 0.66}, {0.72, 0.36}});
        } else {
            strokeLines(grid, painter, {{0.5, 0.28, 0.5, 0.56}});
            painter.drawPoint(grid.at(0.5, 0.7));
        }
        break;
    default:
        break;
    }
}

void paintFacetIcon(QPainter& painter, Facet facet, const QRectF& box, const QColor& color) {
    switch (facet) {
    case Facet::lang:
        return paintPeopleGlyph(painter, PeopleGlyph::globe, box, color);
    case Facet::game:
        return paintPeopleIcon(painter, PeopleIcon::gamepad, box, color);
    case Facet::interest:
        return paintPeopleIcon(painter, PeopleIcon::sparkles, box, color);
    }
}

} // namespace belmiq

#include <QGuiApplication>
#include <QPixmap>

namespace belmiq {

// The pixmap is made in device pixels and told its ratio, so the painting keeps to logical
// coordinates: size 20 at ratio 2 gives 40 x 40 pixels, still painted as 0 to 20.
QIcon peopleGlyphIcon(PeopleGlyph glyph, const QColor& color, int size) {
    // Without an application object there is no screen ratio to ask for, and 1 is used.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap starts with undefined contents, which would show around the strokes.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintPeopleGlyph(painter, glyph, QRectF(0, 0, size, size), color);
    // Painting has to end before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

} // namespace belmiq
