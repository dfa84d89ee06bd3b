/*
 * Draws each glyph from lines, arcs and polygons whose points are shares of a square centred in
 * the box, so one set of numbers serves all sizes. paintMediaGlyph sets up the square, an outline
 * pen and an empty brush, and the branch for the glyph then changes pen or brush where it needs
 * solid shapes. The painter's state is saved at the start and restored at the end, so a new branch
 * has to leave the switch by break, not by return.
 */
#include "shared/widgets/media_glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace belmiq {

namespace {

// Traces a sheet whose upper right corner is cut off: the top edge ends at 0.6 and the right edge
// begins at 0.28. Pen and brush are the caller's, and with an empty brush only the outline shows.
void drawFileOutline(QPainter& painter, const QRectF& b, double s) {
    QPainterPath sheet;
    sheet.moveTo(b.left() + s * 0.22, b.top() + s * 0.08);
    sheet.lineTo(b.left() + s * 0.6, b.top() + s * 0.08);
    sheet.lineTo(b.left() + s * 0.8, b.top() + s * 0.28);
    sheet.lineTo(b.left() + s * 0.8, b.top() + s * 0.92);
    sheet.lineTo(b.left() + s * 0.22, b.top() + s * 0.92);
    sheet.closeSubpath();
    painter.drawPath(sheet);
}

// A narrow back part from 0.12 to 0.3 that widens into a cone up to 0.52. It is filled only when
// the caller has set a brush.
void drawSpeaker(QPainter& painter, const QRectF& b, double s) {
    painter.drawPolygon(QPolygonF(
        {QPointF(b.left() + s * 0.12, b.top() + s * 0.38), QPointF(b.left() + s * 0.3, b.top() + s * 0.38),
         QPointF(b.left() + s * 0.52, b.top() + s * 0.18), QPointF(b.left() + s * 0.52, b.top() + s * 0.82),
         QPointF(b.left() + s * 0.3, b.top() + s * 0.62), QPointF(b.left() + s * 0.12, b.top() + s * 0.62)}));
}

} // namespace

void paintMediaGlyph(QPainter& painter, MediaGlyph glyph, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A box of 40 by 20 at the origin gives s = 20 and a square from 10 to 30 across, so glyphs
    // keep their proportions in a box that is not square.
    const double s = std::min(box.width(), box.height());
    const QRectF b(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    // The line grows with the glyph, 2 wide at s = 22, and stays at 1.4 for squares smaller than
    // 15.4.
    QPen pen(colour, std::max(1.4, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Turns shares of the square into painter coordinates: with the square at (10, 0) and s = 20,
    // at(0.5, 0.5) is (20, 10).
    const auto at = [&](double x, double y) { return QPointF(b.left() + s * x, b.top() + s * y); };
    const auto label = [&](const QString& text) {
        QFont font = painter.font();
        // At s = 40 this is int(9.6) = 9. The lower bound of 6 also keeps the size above zero,
        // which setPixelSize requires.
        font.setPixelSize(std::max(6, int(s * 0.24)));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(at(0.2, 0.45), QSizeF(s * 0.62, s * 0.4)), Qt::AlignCenter, text);
    };
    switch (glyph) {
    case MediaGlyph::play:
        // Solid shapes go without a pen, as a stroke around them would make them larger than their
        // points say.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({at(0.3, 0.18), at(0.3, 0.82), at(0.82, 0.5)}));
        break;
    case MediaGlyph::pause:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The bars cover 0.24 to 0.4 and 0.6 to 0.76, which leaves equal room on both sides of the
        // middle.
        painter.drawRoundedRect(QRectF(at(0.24, 0.18), QSizeF(s * 0.16, s * 0.64)), s * 0.03, s * 0.03);
        painter.drawRoundedRect(QRectF(at(0.6, 0.18), QSizeF(s * 0.16, s * 0.64)), s * 0.03, s * 0.03);
        break;
    case MediaGlyph::copy:
        painter.drawRoundedRect(QRectF(at(0.34, 0.3), QSizeF(s * 0.5, s * 0.56)), s * 0.08, s * 0.08);
        // Only the visible part of the rear sheet is traced: the line stops at 0.22 and at 0.2,
        // short of the front sheet's edges at 0.34 and 0.3.
        painter.drawPolyline(
            QPolygonF({at(0.22, 0.68), at(0.16, 0.68), at(0.16, 0.14), at(0.62, 0.14), at(0.62, 0.2)}));
        break;
    case MediaGlyph::download:
        painter.drawLine(at(0.5, 0.12), at(0.5, 0.62));
        painter.drawPolyline(QPolygonF({at(0.3, 0.44), at(0.5, 0.64), at(0.7, 0.44)}));
        painter.drawPolyline(QPolygonF({at(0.16, 0.66), at(0.16, 0.86), at(0.84, 0.86), at(0.84, 0.66)}));
        break;
    case MediaGlyph::close:
        painter.drawLine(at(0.22, 0.22), at(0.78, 0.78));
        painter.drawLine(at(0.78, 0.22), at(0.22, 0.78));
        break;
    case MediaGlyph::brokenImage:
        painter.drawRoundedRect(QRectF(at(0.1, 0.16), QSizeF(s * 0.8, s * 0.68)), s * 0.08, s * 0.08);
        painter.drawPolyline(
            QPolygonF({at(0.1, 0.7), at(0.35, 0.45), at(0.52, 0.6), at(0.62, 0.5), at(0.9, 0.74)}));
        painter.drawLine(at(0.16, 0.9), at(0.84, 0.1));
        break;
    case MediaGlyph::volume:
    case MediaGlyph::volumeOff:
        // Both volume glyphs share the filled speaker and differ only in what stands to the right
        // of it.
        painter.setBrush(colour);
        drawSpeaker(painter, b, s);
        painter.setBrush(Qt::NoBrush);
        if (glyph == MediaGlyph::volume) {
            // drawArc counts in sixteenths of a degree, from three o'clock counterclockwise.
            // Starting at -60 and spanning 120 degrees gives the right-hand side of the ellipse, a
            // wave leaving the speaker.
            painter.drawArc(QRectF(at(0.42, 0.3), QSizeF(s * 0.3, s * 0.4)), -60 * 16, 120 * 16);
            painter.drawArc(QRectF(at(0.4, 0.16), QSizeF(s * 0.46, s * 0.68)), -60 * 16, 120 * 16);
        } else {
            painter.drawLine(at(0.64, 0.36), at(0.9, 0.64));
            painter.drawLine(at(0.9, 0.36), at(0.64, 0.64));
        }
        break;
    case MediaGlyph::fullscreen:
        // dx and dy point from a corner into the square. For the upper right corner, -1 and 1, the
        // stroke comes up from below, turns at the corner and runs left.
        for (const auto& [corner, dx, dy] :
             {std::tuple{at(0.14, 0.14), 1, 1}, std::tuple{at(0.86, 0.14), -1, 1},
              std::tuple{at(0.14, 0.86), 1, -1}, std::tuple{at(0.86, 0.86), -1, -1}})
            painter.drawPolyline(
                QPolygonF({corner + QPointF(0, dy * s * 0.24), corner, corner + QPointF(dx * s * 0.24, 0)}));
        break;
    case MediaGlyph::videoOff:
        painter.drawRoundedRect(QRectF(at(0.1, 0.28), QSizeF(s * 0.56, s * 0.44)), s * 0.06, s * 0.06);
        painter.drawPolyline(QPolygonF({at(0.66, 0.44), at(0.9, 0.3), at(0.9, 0.7), at(0.66, 0.56)}));
        painter.drawLine(at(0.12, 0.12), at(0.88, 0.88));
        break;
    case MediaGlyph::lock:
        painter.drawRoundedRect(QRectF(at(0.2, 0.44), QSizeF(s * 0.6, s * 0.44)), s * 0.06, s * 0.06);
        // The upper half of an ellipse 0.5 high, so its ends lie at 0.14 + 0.25 = 0.39. The two
        // short lines carry them down to the body's top edge at 0.44; moving the arc means moving
        // these as well.
        painter.drawArc(QRectF(at(0.32, 0.14), QSizeF(s * 0.36, s * 0.5)), 0, 180 * 16);
        painter.drawLine(at(0.32, 0.39), at(0.32, 0.44));
        painter.drawLine(at(0.68, 0.39), at(0.68, 0.44));
        break;
    case MediaGlyph::note:
        painter.drawLine(at(0.4, 0.74), at(0.4, 0.16));
        painter.drawLine(at(0.4, 0.16), at(0.78, 0.1));
        painter.drawLine(at(0.78, 0.1), at(0.78, 0.66));
        painter.setBrush(colour);
        // Each head ends where its stem stands: 0.18 + 0.22 = 0.4 and 0.56 + 0.22 = 0.78.
        painter.drawEllipse(QRectF(at(0.18, 0.66), QSizeF(s * 0.22, s * 0.18)));
        painter.drawEllipse(QRectF(at(0.56, 0.58), QSizeF(s * 0.22, s * 0.18)));
        break;
    case MediaGlyph::file:
    case MediaGlyph::pdf:
    case MediaGlyph::textDocument:
    case MediaGlyph::table:
    case MediaGlyph::code:
    case MediaGlyph::dataObject:
        // The document kinds share the sheet and add a label or lines to it; `file` matches no
        // branch below and stays blank.
        drawFileOutline(painter, b, s);
        if (glyph == MediaGlyph::pdf)
            label(QStringLiteral("PDF"));
        else if (glyph == MediaGlyph::code)
            label(QStringLiteral("</>"));
        else if (glyph == MediaGlyph::dataObject)
            label(QStringLiteral("{ }"));
        else if (glyph == MediaGlyph::table) {
            painter.drawRect(QRectF(at(0.32, 0.46), QSizeF(s * 0.38, s * 0.32)));
            // The grid spans 0.32 to 0.7 and 0.46 to 0.78, so its middle lines are at 0.62 and
            // 0.51.
            painter.drawLine(at(0.32, 0.62), at(0.7, 0.62));
            painter.drawLine(at(0.51, 0.46), at(0.51, 0.78));
        } else if (glyph == MediaGlyph::textDocument) {
            for (double y : {0.46, 0.6, 0.74})
                painter.drawLine(at(0.34, y), at(0.68, y));
        }
        break;
    case MediaGlyph::error:
        painter.drawEllipse(b.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1));
        painter.drawLine(at(0.5, 0.28), at(0.5, 0.56));
        // A single point shows as a dot as wide as the pen, thanks to the round cap.
        painter.drawPoint(at(0.5, 0.7));
        break;
    }
    painter.restore();
}

} // namespace belmiq
