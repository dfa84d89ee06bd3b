/*
 * Paints the marble board in fixed board coordinates, a sheet 640 wide and 438 high, and leaves
 * scaling to the painter's transform. The sheet is opaque, so it has to be painted before whatever
 * should appear on it. The slot row builds on the slot fill and label helpers, and both fighter
 * overloads end in the same drawing path over a soft shadow. Some functions save and restore the
 * painter, but others leave their pen, brush or clip behind, so a caller should not count on
 * finding its own settings afterwards.
 */
#include "features/voice/widgets/marble_world/marble_board_art.h"

#include "core/theme/color_math.h"
#include "core/theme/shadow_painter.h"
#include "features/voice/games/marble_world/engine/marble_kingdom_board.h"
#include "features/voice/widgets/marble_world/world_battle_art.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

using namespace marble_colors;

namespace {

constexpr QRgb kParchment = 0xFFE6D7B5;
constexpr QRgb kTan = 0xFFD2BE93;
// The sheet's width shared by nine slots, about 71.11 each, so slot 3 starts at 213.33. A row of
// another length would not end at the sheet's right edge.
constexpr double kSlotWidth = 640.0 / 9;

QPen ink(double width, double a = 1) {
    QPen pen(alpha(kInk, a), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Built on the first call and then reused. Fill, vignette and clip share this one outline, so
// their edges match exactly.
const QPainterPath& sheetPath() {
    static const QPainterPath path = [] {
        QPainterPath p;
        p.addRoundedRect(QRectF(0, 0, 640, 438), 14, 14);
        return p;
    }();
    return path;
}

void tulip(QPainter& painter, double x, double y, double a) {
    // The brush must be off, since QPainter would otherwise close and fill these open curves.
    painter.setPen(ink(1.6, a));
    painter.setBrush(Qt::NoBrush);
    // The factor d mirrors leaf and tendril about x: for a tulip at 92 the leaf tips end at 88 and
    // 96.
    for (int d : {-1, 1}) {
        QPainterPath leaf(QPointF(x, y + 6));
        leaf.cubicTo(x + 14 * d, y + 4, x + 12 * d, y - 8, x + 4 * d, y - 10);
        painter.drawPath(leaf);
        QPainterPath tendril(QPointF(x + 2 * d, y + 6));
        tendril.quadTo(x + 16 * d, y + 10, x + 19 * d, y + 2);
        painter.drawPath(tendril);
    }
    QPainterPath petal(QPointF(x, y + 6));
    petal.quadTo(x - 4, y - 2, x, y - 9);
    petal.quadTo(x + 4, y - 2, x, y + 6);
    painter.drawPath(petal);
}

void knot(QPainter& painter, double x, double y, double a) {
    painter.setPen(ink(1.6, a));
    painter.setBrush(Qt::NoBrush);
    for (double dx : {-11.0, 11.0})
        for (double dy : {-3.5, 3.5})
            painter.drawEllipse(QPointF(x + dx, y + dy), 2.6, 2.6);
    painter.drawEllipse(QPointF(x, y), 3.4, 3.4);
}

// The line runs from 42 to 598 and leaves a gap of 20 on either side of each ornament. The small
// form draws 42 to 300 and 340 to 598. The full form draws 42 to 72, 112 to 300, 340 to 528 and
// 568 to 598.
void flourish(QPainter& painter, double y, bool small) {
    const double a = small ? 0.28 : 0.34;
    painter.setPen(ink(1.6, a));
    const std::vector<double> centres = small ? std::vector<double>{320} : std::vector<double>{92, 320, 548};
    double start = 42;
    for (double c : centres) {
        painter.drawLine(QPointF(start, y), QPointF(c - 20, y));
        start = c + 20;
    }
    painter.drawLine(QPointF(start, y), QPointF(598, y));
    // The sign d turns each curl outwards, to the left at 42 and to the right at 598.
    for (auto [x0, d] : {std::pair{42.0, -1.0}, std::pair{598.0, 1.0}}) {
        QPainterPath curl(QPointF(x0, y));
        curl.cubicTo(x0 + 10 * d, y, x0 + 14 * d, y - 9, x0 + 6 * d, y - 11);
        curl.cubicTo(x0, y - 12, x0 - d, y - 5, x0 + 4 * d, y - 4);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curl);
    }
    if (small) {
        knot(painter, 320, y, a);
    } else {
        tulip(painter, 92, y, a);
        knot(painter, 320, y, a);
        tulip(painter, 548, y, a);
    }
}

} // namespace

// Narrows any clip already set and stays in force after the return, so the caller has to wrap it
// in save and restore. The outline is taken in the painter's current coordinates.
void MarbleBoardArt::clip(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(sheetPath(), Qt::IntersectClip);
}

void MarbleBoardArt::sheet(QPainter& painter, double glow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(sheetPath(), QColor::fromRgba(kParchment));
    // The radius is 350.4, so the tan starts 175.2 from the centre and is at full strength at
    // 350.4. The corners of the sheet's rectangle lie about 388 away, past the last stop, and keep
    // that full tan.
    QRadialGradient vignette(QPointF(320, 219), 0.8 * 438);
    vignette.setColorAt(0.5, alpha(kParchment, 0));
    vignette.setColorAt(1.0, alpha(kTan, 0.95));
    painter.fillPath(sheetPath(), vignette);
    flourish(painter, 60, false);
    flourish(painter, 360, true);
    if (glow > 0) {
        // The glow is a blurred stroke along the edge, drawn at the painter's resolution.
        const double scale = std::max(0.05, painter.deviceTransform().m11());
        // At a scale of 1.5 the image is 960 by 657 pixels. The floor of 0.05 keeps the image from
        // being empty and the divisions by scale below finite, for instance when a quarter turn
        // makes m11 zero.
        QImage stroke(int(std::ceil(640 * scale)), int(std::ceil(438 * scale)),
                      QImage::Format_ARGB32_Premultiplied);
        stroke.fill(Qt::transparent);
        {
            QPainter p(&stroke);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            p.setPen(QPen(Qt::black, 9));
            p.drawRoundedRect(QRectF(3, 3, 634, 432), 11, 11);
        }
        int margin = 0;
        // The blurred image reaches past the stroke by margin pixels on each side. Dividing by
        // scale brings it back to board units, so a margin of 18 at scale 1.5 starts the image at
        // -12.
        const QImage blurred = blurredSilhouette(stroke, 6 * scale, alpha(kGold, 0.85 * glow), margin);
        painter.drawImage(
            QRectF(-margin / scale, -margin / scale, blurred.width() / scale, blurred.height() / scale),
            blurred);
    }
    painter.restore();
}

// A funnel 8 units wider on each side at the top: a half of 40 spans 272 to 368 at y 12 and 280 to
// 360 at y 30.
void MarbleBoardArt::chute(QPainter& painter, double half) {
    const QPolygonF shape({QPointF(320 - half - 8, 12), QPointF(320 + half + 8, 12), QPointF(320 + half, 30),
                           QPointF(320 - half, 30)});
    painter.setBrush(QColor::fromRgba(kTan));
    painter.setPen(ink(2.2, 0.85));
    painter.drawPolygon(shape);
}

// Returns how many pegs were drawn and how many of them were lit by a marble close by. Without
// marbles the second number is 0.
std::pair<int, int> MarbleBoardArt::pegs(QPainter& painter, const std::vector<QPointF>& marbles,
                                         int slotCount) {
    const std::vector<QPointF> near = marbles;
    int drawn = 0;
    int lit = 0;
    auto peg = [&](QPointF p) {
        ++drawn;
        // Compares squared distances, which needs no square root. One marble within reach is
        // enough, and a marble exactly at the limit does not light the peg.
        const bool on = std::any_of(near.begin(), near.end(), [&](QPointF m) {
            const QPointF d = m - p;
            return d.x() * d.x() + d.y() * d.y() < kLitDistanceSquared;
        });
        if (on) {
            ++lit;
            painter.setPen(Qt::NoPen);
            painter.setBrush(alpha(kGold, 0.55));
            painter.drawEllipse(p, 12.1, 12.1);
            painter.setBrush(QColor::fromRgba(kGold));
            painter.setPen(ink(1.6));
            painter.drawEllipse(p, kPegRadius, kPegRadius);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgba(kInk));
            painter.drawEllipse(p, kPegRadius, kPegRadius);
        }
    };
    for (int row = 0; row < MarbleBoard::kPegRows; ++row)
        for (int k = 0; k < MarbleBoard::pegCount(row); ++k)
            peg(QPointF(MarbleBoard::pegX(row, k), MarbleBoard::pegRowY(row)));
    // Pegs on the inner slot boundaries only: nine slots give eight pegs, from about 71.1 to
    // 568.9. They can light up and are counted in both results like the rest.
    for (int k = 1; k < slotCount; ++k)
        peg(QPointF(k * kSlotWidth, kSlotTop));
    return {drawn, lit};
}

QColor MarbleBoardArt::slotColor(WorldSlot slot) {
    switch (slot) {
    case WorldSlot::double_:
    case WorldSlot::quadruple:
        return QColor::fromRgba(0xFFE2B355);
    case WorldSlot::halve:
    case WorldSlot::quarter:
        return QColor::fromRgba(0xFFD9604F);
    case WorldSlot::same:
        return QColor::fromRgba(kStone);
    case WorldSlot::plusTwo:
    case WorldSlot::plusThree:
        return QColor::fromRgba(0xFF7DB35A);
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can warn when a new slot has no colour.
    return QColor::fromRgba(kStone);
}

QString MarbleBoardArt::slotLabel(WorldSlot slot) {
    switch (slot) {
    case WorldSlot::double_:
        return QStringLiteral("\u00D72");
    case WorldSlot::halve:
        return QStringLiteral("\u00F72");
    case WorldSlot::quarter:
        return QStringLiteral("\u00F74");
    case WorldSlot::same:
        return QStringLiteral("=");
    case WorldSlot::quadruple:
        return QStringLiteral("\u00D74");
    case WorldSlot::plusTwo:
        return QStringLiteral("+2");
    case WorldSlot::plusThree:
        return QStringLiteral("+3");
    }
    return {};
}

// At rest the slot colour is mixed with 12 percent parchment. As the highlight rises the parchment
// fades out and gold comes in: at 0.5 it is 6 percent parchment and then 20 percent gold, at 1 no
// parchment and 40 percent gold.
QColor MarbleBoardArt::slotFill(WorldSlot slot, double highlight) {
    const double h = std::clamp(highlight, 0.0, 1.0);
    QColor color = lerpColor(slotColor(slot), QColor::fromRgba(kParchment), 0.12 * (1 - h));
    if (h > 0)
        color = lerpColor(color, QColor::fromRgba(kGold), 0.4 * h);
    return color;
}

// Works in layers: first all fills and labels, then the dividing lines, then the highlight frames.
// Drawing a frame together with its slot would let the next slot's fill cover part of it.
void MarbleBoardArt::slotRow(QPainter& painter, const std::vector<WorldSlot>& row,
                             const QMap<int, double>& highlights) {
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The map is keyed by slot index, and a slot without an entry counts as not highlighted.
        const double h = std::clamp(highlights.value(int(i), 0.0), 0.0, 1.0);
        const double x = double(i) * kSlotWidth;
        painter.fillRect(QRectF(QPointF(x, kSlotTop), QPointF(x + kSlotWidth, kSlotBottom)),
                         slotFill(row[i], h));
        painter.fillRect(QRectF(QPointF(x, kSlotTop), QPointF(x + kSlotWidth, 383)),
                         alpha(kParchment, 0.28 + 0.4 * h));
        MarbleText::draw(painter, slotLabel(row[i]), QPointF(x + kSlotWidth / 2, 407.25 + 2),
                         QColor::fromRgba(kInk), 21, 900, std::nullopt, kSlotWidth - 6);
    }
    painter.setPen(ink(2.4, 0.9));
    painter.drawLine(QPointF(0, kSlotTop), QPointF(640, kSlotTop));
    for (std::size_t k = 1; k < row.size(); ++k)
        painter.drawLine(QPointF(double(k) * kSlotWidth, kSlotTop),
                         QPointF(double(k) * kSlotWidth, kSlotBottom));
    painter.setBrush(Qt::NoBrush);
    // This loop follows the map and not the row, so a key is drawn wherever it points and has to
    // be a valid slot index.
    for (auto it = highlights.constBegin(); it != highlights.constEnd(); ++it) {
        if (it.value() <= 0)
            continue;
        const double x = it.key() * kSlotWidth;
        painter.setPen(ink(3.2, std::clamp(it.value(), 0.0, 1.0)));
        painter.drawRect(QRectF(QPointF(x + 1.5, 379.5), QPointF(x + kSlotWidth - 1.5, 435.5)));
    }
}

void MarbleBoardArt::border(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ink(3, 0.8));
    // The inset of 1.5 is half the pen width, which puts the stroke's outer edge on the sheet's
    // edge. The corner radius shrinks by the same 1.5, from 14 to 12.5.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 637, 435), 12.5, 12.5);
    painter.setPen(ink(1, 0.3));
    painter.drawRoundedRect(QRectF(7, 7, 626, 424), 7, 7);
}

// The angle is in radians and is converted because QPainter::rotate takes degrees. Moving the
// origin to the centre first makes the text turn and grow about its own middle.
void MarbleBoardArt::sign(QPainter& painter, const QString& text, QPointF centre, const QColor& color,
                          double scale, double size, double angle) {
    painter.save();
    painter.translate(centre);
    painter.rotate(angle * 180 / std::numbers::pi);
    painter.scale(scale, scale);
    MarbleText::draw(painter, text, QPointF(0, 0), color, size, 900, QColor::fromRgba(kInk), std::nullopt,
                     0.18);
    painter.restore();
}

// A four-pointed star whose tips lie k from the centre. Using the centre as control point for each
// side bends the sides inwards, and a k of 0 or less draws nothing.
void MarbleBoardArt::twinkle(QPainter& painter, QPointF c, double k) {
    if (k <= 0)
        return;
    QPainterPath star(c + QPointF(0, -k));
    star.quadTo(c, c + QPointF(k, 0));
    star.quadTo(c, c + QPointF(0, k));
    star.quadTo(c, c + QPointF(-k, 0));
    star.quadTo(c, c + QPointF(0, -k));
    painter.setBrush(QColor::fromRgba(kGold));
    painter.setPen(ink(1.2, 0.8));
    painter.drawPath(star);
}

void MarbleBoardArt::shadow(QPainter& painter, QPointF centre) {
    // A soft disc: two fading rings stand in for the small blur, cheap on every frame.
    QRadialGradient soft(centre + QPointF(2.16, 3.6), 12 + 4);
    soft.setColorAt(0, alpha(kInk, 0.3));
    // Full strength holds up to 0.67 of the radius of 16, about 10.7 units, and then fades to
    // nothing at the rim.
    soft.setColorAt(12.0 / 16 - 0.08, alpha(kInk, 0.3));
    soft.setColorAt(1, alpha(kInk, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawEllipse(centre + QPointF(2.16, 3.6), 16, 16);
}

void MarbleBoardArt::streak(QPainter& painter, const std::vector<QPointF>& trail, QPointF head,
                            const QColor& color) {
    if (trail.empty())
        return;
    std::vector<QPointF> points = trail;
    points.push_back(head);
    const double n = double(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
        QColor c = color;
        // Both opacity and width grow from the oldest point towards the head. Three trail points
        // plus the head give n = 4, so the segments get alpha 0.1, 0.2 and 0.3 and widths 3.9, 7.8
        // and 11.7. The colour's own alpha is replaced.
        c.setAlphaF(float(double(i) / n * 0.4));
        QPen pen(c, double(i) / n * 15.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(points[i - 1], points[i]);
    }
}

// Draws around the origin, so the painter must already be moved to the marble's centre. The radius
// of 14 becomes 12 under the 6/7 scale that fighter sets.
void MarbleBoardArt::plainFace(QPainter& painter, const QColor& color, const QString& letter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(0, 0), 14, 14);
    if (!letter.isEmpty())
        MarbleText::draw(painter, letter, QPointF(0, 0), QColor::fromRgba(kInk), 14.7, 900);
}

void MarbleBoardArt::fighter(QPainter& painter, QPointF centre, const QColor& ring, const QColor& face,
                             const QString& letter, const std::optional<QString>& hat,
                             const std::optional<QString>& weapon, double motion) {
    // The lambda holds references to this call's arguments, so the face has to be painted before
    // the call returns and must not be kept for later.
    fighter(
        painter, centre, ring, [&](QPainter& p) { plainFace(p, face, letter); }, hat, weapon, motion);
}

void MarbleBoardArt::fighter(QPainter& painter, QPointF centre, const QColor& ring,
                             const std::function<void(QPainter&)>& face, const std::optional<QString>& hat,
                             const std::optional<QString>& weapon, double motion) {
    // Painted before the translation because shadow takes the centre in board coordinates.
    shadow(painter, centre);
    painter.save();
    painter.translate(centre);
    painter.scale(6.0 / 7.0, 6.0 / 7.0);
    // Only a negative motion turns the heading by half a circle. NaN fails every comparison, so
    // without the isnan test it would be treated as negative.
    const double heading = (std::isnan(motion) || motion >= 0) ? 0.0 : std::numbers::pi;
    paintWorldFighter(painter, QPointF(0, 0), face, ring, hat, weapon, heading);
    painter.restore();
}

} // namespace belmiq
