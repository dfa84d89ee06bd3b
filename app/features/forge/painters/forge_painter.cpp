/*
 * Paints one of three light layers for a given scene time, so that other artwork can be drawn
 * between them. The times, strike positions and heat come from forge_timeline, and the windows set
 * here are matched to them: the bolt touches the anvil at the third strike and the glint surrounds
 * the landing at 3200. Nothing is remembered between frames, so each random generator starts from
 * a fixed seed and must be drawn from in the same order every time. With reduced motion only the
 * back layer paints, in its final state.
 */
#include "features/forge/painters/forge_painter.h"

#include "core/constants/app_colors.h"
#include "features/forge/models/forge_timeline.h"
#include "features/forge/painters/forge_paint.h"
#include "shared/effects/blurred_layer.h"
#include "shared/effects/lightning_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace belmiq {

using namespace forge_timeline;

using namespace forge_paint;

namespace {

// A radial fill over `box`: centred in it, reaching its last stop at half its shorter side.
// Stops without positions spread evenly.
QRadialGradient radialOver(const QRectF& box, std::initializer_list<std::pair<double, QColor>> stops) {
    // The gradient ends at half the shorter side, so callers pass a square of twice the wanted
    // radius; disc then fades out exactly at its rim.
    QRadialGradient gradient(box.center(), std::min(box.width(), box.height()) / 2);
    for (const auto& [position, colour] : stops)
        gradient.setColorAt(position, colour);
    return gradient;
}

QRectF squareAt(QPointF centre, double side) {
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

void disc(QPainter& painter, QPointF centre, double radius, const QRadialGradient& fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

QColor ForgePainter::accent() const {
    return legendary ? kGold : AppColors::primaryLight();
}

QColor ForgePainter::mid() const {
    return legendary ? kDeepGold : AppColors::primary();
}

void ForgePainter::paint(QPainter& painter) const {
    // The layers change pen, brush and render hints, so the caller's painter state is put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (layer) {
    case Layer::back:
        paintBack(painter);
        break;
    case Layer::heat:
        if (!reducedMotion)
            paintHeat(painter);
        break;
    case Layer::front:
        if (!reducedMotion) {
            for (int strike = 0; strike < 3; ++strike)
                paintSparks(painter, strike);
            paintBolt(painter);
            paintArrival(painter);
        }
        break;
    }
    painter.restore();
}

void ForgePainter::paintBack(QPainter& painter) const {
    disc(painter, kAnvil, 150,
         radialOver(squareAt(kAnvil, 300), {{0, faded(kEmber, 0.16)}, {1, faded(kEmber, 0)}}));
    if (!legendary)
        return;
    // The rays fade in from 2100 to 2600. Reduced motion skips the fade, the flight and the
    // turning, and shows them at full strength behind the head.
    const double o = reducedMotion ? 1 : clamp01((t - 2100) / 500);
    if (o <= 0)
        return;
    // The size steps from 96 to 120 at 3200, when paintArrival's glint is already growing over the
    // same spot.
    const double r = reducedMotion || t >= 3200 ? 120 : 96;
    const double m = reducedMotion ? 1 : easeInOutCubic((t - 2700) / 500);
    const QPointF start(160, 176);
    // Uses the same 2700 to 3200 window and curve as flyingItem, so the rays travel up with the
    // item.
    const QPointF c = start + (kHead - start) * m;
    // A quarter radian per second, held from 3500 on at 0.875 radians.
    const double spin = reducedMotion ? 0 : 0.25 * std::min(t, 3500.0) / 1000;
    QPainterPath rays;
    for (int i = 0; i < 14; ++i) {
        // Fourteen wedges, each 0.14 radians wide, have their centres about 0.45 radians apart,
        // which leaves gaps between them.
        const double theta = 2 * kPi * i / 14 + spin;
        rays.moveTo(c);
        rays.lineTo(c + 1.3 * r * QPointF(std::cos(theta - 0.07), std::sin(theta - 0.07)));
        rays.lineTo(c + 1.3 * r * QPointF(std::cos(theta + 0.07), std::sin(theta + 0.07)));
        rays.closeSubpath();
    }
    // The gradient's box is 2.6 * r wide, so it turns transparent at 1.3 * r, just where the
    // wedges end, and their outer edges don't show.
    painter.fillPath(rays,
                     radialOver(squareAt(c, 2.6 * r), {{0, faded(kGold, 0.45 * o)}, {1, faded(kGold, 0)}}));
    disc(painter, c, r,
         radialOver(
             squareAt(c, 2 * r),
             {{0, faded(kGold, 0.55 * o)}, {0.45, faded(kDeepGold, 0.22 * o)}, {1, faded(kDeepGold, 0)}}));
}

void ForgePainter::paintHeat(QPainter& painter) const {
    // The product of a rise and a fall: the rarity glow grows from 2100 to 2300, holds until 2700
    // as the item hovers, and is gone by 2950.
    const double g = clamp01((t - 2100) / 200) * (1 - clamp01((t - 2700) / 250));
    if (g > 0) {
        const QPointF centre(160, 176);
        disc(painter, centre, 78,
             radialOver(squareAt(centre, 156), {{0, faded(rarityColor, 0.5 * g)},
                                                {0.5, faded(rarityColor, 0.18 * g)},
                                                {1, faded(rarityColor, 0)}}));
    }
    const double h = heat(t);
    // Heat is zero before the first strike, so nothing is painted until then.
    if (h > 0.01) {
        const QRectF oval(160 - 75, 218 - 11, 150, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(radialOver(
            oval, {{0, faded(kHotGold, 0.85 * h)}, {0.4, faded(kEmber, 0.55 * h)}, {1, faded(kEmber, 0)}}));
        painter.drawEllipse(oval);
    }
    const QColor f = AppColors::onSurface();
    // Each strike leaves a flash for 140 ms that widens as it fades. At 70 ms its radius is 45 and
    // its centre opacity 0.45.
    for (const double strike : kStrikesMs) {
        const double since = t - strike;
        if (since < 0 || since > 140)
            continue;
        const double k = since / 140;
        const double radius = 30 + 30 * k;
        disc(painter, kAnvil, radius,
             radialOver(squareAt(kAnvil, 2 * radius), {{0, faded(f, 0.9 * (1 - k))},
                                                       {0.3, faded(kHotGold, 0.6 * (1 - k))},
                                                       {1, faded(kHotGold, 0)}}));
    }
}

// Works out every spark of one shower from its age alone: start delay, direction, speed and life
// come from the generator, and position follows from them. The glows are painted first and the
// bright cores on top.
void ForgePainter::paintSparks(QPainter& painter, int strike) const {
    // In seconds, because the speeds below are per second. The longest spark is gone after 0.65, a
    // delay of 0.03 plus a life of 0.62, well inside the limit of 1.1.
    const double a = (t - kStrikesMs[std::size_t(strike)]) / 1000;
    if (a < 0 || a > 1.1)
        return;
    // A seed of its own gives each strike a different shower that stays the same from frame to
    // frame.
    SeededRandom random(std::uint64_t(strike + 1) * 4049);
    const bool third = strike == 2;
    const int count = third ? 40 : 22;
    const double side = rightToLeft ? 1 : -1;
    struct Spark {
        QPointF tail;
        QPointF head;
        double fade;
        double age; // of its life, 0 to 1
    };
    QList<Spark> sparks;
    QRectF reach;
    for (int i = 0; i < count; ++i) {
        // All four numbers are drawn before a spark can be skipped. Drawing fewer for a hidden
        // spark would shift the numbers of those after it, and they would jump between frames.
        const double u1 = random.next();
        const double u2 = random.next();
        const double u3 = random.next();
        const double u4 = random.next();
        const double tau = a - 0.03 * u4;
        if (tau < 0)
            continue;
        const double v = (220 + 320 * u2) * (third ? 1.25 : 1);
        // Straight up is -kPi / 2, as y grows downwards. Sparks spread 1.2 radians to either side,
        // and the whole shower leans to the left, or to the right in a right-to-left layout.
        const double phi = -kPi / 2 + 1.2 * (2 * u1 - 1) + 0.25 * side;
        const double life = 0.28 + 0.34 * u3;
        if (tau > life)
            continue;
        // The 450 here is half of the 900 in the velocity below, as position under constant
        // gravity requires; change them together.
        const QPointF p =
            kAnvil + QPointF(v * std::cos(phi) * tau, v * std::sin(phi) * tau + 450 * tau * tau);
        const QPointF velocity(v * std::cos(phi), v * std::sin(phi) + 900 * tau);
        // The tail lies where 0.04 seconds at the present velocity would put it behind the head,
        // so faster sparks draw longer streaks.
        const Spark spark{p - 0.04 * velocity, p, std::pow(1 - tau / life, 0.7), tau / life};
        sparks.append(spark);
        // The tail may lie right of or below the head, which gives a rectangle of negative size;
        // it is normalized before it is joined.
        reach = reach.united(QRectF(spark.tail, spark.head).normalized());
    }
    if (sparks.isEmpty())
        return;
    // All glows of one shower are blurred together: one layer instead of one per spark.
    paintBlurredLayer(painter, reach.adjusted(-12, -12, 12, 12), 2.5, kEmber, [&sparks](QPainter& layer) {
        for (const Spark& spark : sparks) {
            layer.setPen(QPen(faded(Qt::black, 0.8 * spark.fade), 5, Qt::SolidLine, Qt::RoundCap));
            layer.drawLine(spark.tail, spark.head);
        }
    });
    const QColor f = AppColors::onSurface();
    for (const Spark& spark : sparks) {
        // The core turns from the surface ink to hot gold over the first half of the spark's life.
        painter.setPen(QPen(faded(mixed(f, kHotGold, clamp01(2 * spark.age)), spark.fade), 2, Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawLine(spark.tail + (spark.head - spark.tail) * 0.35, spark.head);
    }
}

// The bolt comes down from 1840, flickers after the strike and goes out at 2340. From the strike
// on, a round flash and a flat ring spread from the anvil for 420 ms.
void ForgePainter::paintBolt(QPainter& painter) const {
    if (t < kThirdStrikeMs - 160)
        return;
    // Negative while the bolt is still falling, which the first case below takes as full
    // brightness.
    const double d = t - kThirdStrikeMs;
    double o = 0;
    if (d < 50)
        o = 1;
    else if (d < 90)
        o = 0.35;
    else if (d < 150)
        o = 0.95;
    else if (d < 340)
        o = 0.8 * (1 - (d - 150) / 190);
    const QColor f = AppColors::onSurface();
    if (o > 0) {
        SeededRandom random(4211);
        // It starts above the stage, right of the anvil, or mirrored to the left in a
        // right-to-left layout.
        const QList<QPointF> bolt =
            lightningJag(random, QPointF(rightToLeft ? 114 : 206, -320), kAnvil, 6, 0.36);
        // Growth reaches 1 at 2000, so the tip meets the anvil exactly at the third strike.
        const double p = easeIn((t - 1840) / 160);
        paintLightningStroke(painter, bolt, f, accent(), mid(), o, p, 1.15);
        for (const double fork : {0.35, 0.6}) {
            // Picks points 22 and 38, counting on 64 as the bolt's last index. The number must
            // follow any change to how finely the bolt is divided.
            const QPointF from = bolt[qsizetype(std::lround(64 * fork))];
            const QPointF end = from + QPointF(fork < 0.5 ? 60 : -60, 70);
            // Made whatever its growth, so the second branch's draws stay the same.
            const QList<QPointF> branch = lightningJag(random, from, end, 4, 0.5);
            // A branch sprouts once the bolt has grown past its root: the one at 0.6 starts at p =
            // 0.6, is half grown at 0.75 and complete at 0.9.
            const double b = clamp01((p - fork) / 0.3);
            if (b > 0)
                paintLightningStroke(painter, branch, f, accent(), mid(), 0.85 * o, b, 0.55);
        }
    }
    if (d >= 0 && d < 420) {
        const double u = d / 420;
        const double e = 1 - u;
        const double r = 80 * easeOut(u) * (legendary ? 1.3 : 1);
        disc(painter, kAnvil, r + 90,
             radialOver(squareAt(kAnvil, 2 * (r + 90)), {{0, faded(f, 0.9 * e * e)},
                                                         {0.35, faded(accent(), 0.5 * e * e)},
                                                         {1, faded(accent(), 0)}}));
        // The ring's half width grows from 20 to 170, fast at first: halfway through it is already
        // 151.25. The height factor of 0.17 lays it flat on the ground.
        const double w = 20 + 150 * easeOutCubic(u);
        painter.setPen(QPen(faded(accent(), 0.9 * e), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(160, 220), w, 0.17 * w);
    }
}

void ForgePainter::paintArrival(QPainter& painter) const {
    const double d = t - 3200;
    if (d < -60 || d > 320)
        return;
    // Runs from 3140 to 3520, so the glint begins before the item lands. The sine below peaks at
    // 3330.
    const double v = clamp01((d + 60) / 380);
    const double s = std::sin(kPi * v);
    const QColor c = legendary ? kGold : AppColors::primaryLight();
    disc(painter, kHead, 70,
         radialOver(
             squareAt(kHead, 140),
             {{0, faded(AppColors::onSurface(), 0.55 * s)}, {0.35, faded(c, 0.3 * s)}, {1, faded(c, 0)}}));
    SeededRandom random(733);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(c, s));
    for (int i = 0; i < 10; ++i) {
        // The random turn is at most 0.4 radians and the spacing about 0.63, so the ten dots stay
        // in order around the head.
        const double angle = 2 * kPi * i / 10 + 0.4 * random.next();
        const double radius = 0.6 + 2.6 * (1 - v);
        painter.drawEllipse(kHead + (30 + 50 * v) * QPointF(std::cos(angle), std::sin(angle)), radius,
                            radius);
    }
}

} // namespace belmiq
