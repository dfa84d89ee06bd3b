/*
 * Paints a strike from `progress` and `seed` alone, in overlapping phases: the bolt and its fork
 * grow, a flash swells where they land, and sparks fly out. One generator serves both the shape
 * and the sparks, and shapeFrom always takes its eight numbers first. Keeping that order makes the
 * picture steady from frame to frame and lets shape() return the very points that paint() draws.
 */
#include "features/forge/painters/strike_burst_painter.h"

#include "features/forge/painters/forge_paint.h"
#include "shared/effects/blurred_layer.h"
#include "shared/effects/lightning_paint.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace belmiq {

using namespace forge_paint;

namespace {

// The polyline up to `fraction` of its length; nothing at all for none of it.
QPainterPath partial(const QList<QPointF>& points, double fraction) {
    if (fraction <= 0 || points.size() < 2)
        return {};
    return lightningPath(points, fraction);
}

// The seed is widened before the multiplication, so a large one can't overflow an int; a negative
// one wraps to a large unsigned value, which is well defined.
SeededRandom generatorOf(int seed) {
    return SeededRandom(std::uint64_t(std::int64_t(seed) * 7919 + 13));
}

// With a size of 60 the bolt starts 144 above the centre, up to 24 to either side, and each joint
// strays up to 15 sideways. The end is appended without a shift, so the bolt lands exactly on the
// centre.
StrikeBurst::Shape shapeFrom(SeededRandom& random, QPointF m, double size) {
    StrikeBurst::Shape shape;
    const QPointF top(m.x() + (random.next() - 0.5) * 0.8 * size, m.y() - 2.4 * size);
    shape.bolt.append(top);
    for (int i = 1; i <= 7; ++i) {
        const QPointF on = top + (m - top) * (i / 8.0);
        shape.bolt.append(on + QPointF((random.next() - 0.5) * 0.5 * size, 0));
    }
    shape.bolt.append(m);
    // The fork leaves at the fourth of nine points and ends 33 to the right and 36 below it at a
    // size of 60.
    const QPointF p = shape.bolt[3];
    shape.fork = {p, p + QPointF(0.35 * size, 0.25 * size), p + QPointF(0.55 * size, 0.6 * size)};
    return shape;
}

} // namespace

StrikeBurst::Shape StrikeBurst::shape(QPointF centre) const {
    SeededRandom random = generatorOf(seed);
    return shapeFrom(random, centre, size);
}

void StrikeBurst::paint(QPainter& painter, QPointF m) const {
    SeededRandom random = generatorOf(seed);
    const Shape bolts = shapeFrom(random, m, size);
    const double c = progress;
    // The bolt is complete at 0.28, stays bright until 0.45 and is gone at 0.70.
    const double draw = clamp01(c / 0.28);
    const double o = c < 0.45 ? 1 : clamp01(1 - (c - 0.45) / 0.25);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (o > 0) {
        const QPainterPath bolt = partial(bolts.bolt, draw);
        // The fork waits until 40% of the bolt is drawn, at a progress of 0.112, and both finish
        // together.
        const QPainterPath fork = partial(bolts.fork, clamp01((draw - 0.4) / 0.6));
        for (const QPainterPath* path : {&bolt, &fork}) {
            if (path->elementCount() < 2)
                continue;
            // The margin leaves room for the thick pen and the spread of the blur, which would
            // otherwise be cut at the path's own bounds.
            const QRectF area = path->boundingRect().adjusted(-0.2 * size - 24, -0.2 * size - 24,
                                                              0.2 * size + 24, 0.2 * size + 24);
            paintBlurredLayer(painter, area, 8, glow, [&](QPainter& layer) {
                layer.setPen(QPen(faded(Qt::black, 0.55 * o), 0.16 * size, Qt::SolidLine, Qt::RoundCap,
                                  Qt::RoundJoin));
                layer.drawPath(*path);
            });
            painter.setPen(
                QPen(faded(Qt::white, o), 0.05 * size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(*path);
        }
    }
    // The flash starts just before the bolt is complete. At a size of 60 its radius grows from 30
    // to 84 while it fades.
    if (c > 0.26 && c < 0.7) {
        const double f = (c - 0.26) / 0.44;
        const double r = (0.5 + 0.9 * f) * size;
        QRadialGradient flash(m, r);
        flash.setColorAt(0, faded(Qt::white, 0.9 * (1 - f)));
        flash.setColorAt(0.5, faded(kGold, 0.45 * (1 - f)));
        flash.setColorAt(1, Qt::transparent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(flash);
        painter.drawEllipse(m, r, r);
    }
    if (c > 0.3) {
        const double s = clamp01((c - 0.3) / 0.7);
        const double g = 1 - s;
        // The cube makes sparks shoot out quickly and slow down, while their opacity falls evenly
        // with g.
        const double h = g * g * g;
        const double inner = 0.45 * size;
        for (int i = 0; i < 16; ++i) {
            const double angle = 2 * kPi * random.next();
            const double length = (0.6 + 0.9 * random.next()) * size * (1 - h);
            const QPointF d(std::cos(angle), std::sin(angle));
            painter.setPen(QPen(faded(i % 2 ? QColor(Qt::white) : kGold, g), 2.2 * (1 - 0.6 * s),
                                Qt::SolidLine, Qt::RoundCap));
            // Only the outer 30% of each ray is drawn, so the streaks lengthen as they move away
            // from the centre.
            painter.drawLine(m + d * (inner + 0.7 * length), m + d * (inner + length));
        }
    }
    painter.restore();
}

} // namespace belmiq
