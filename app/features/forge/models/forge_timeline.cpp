/*
 * Turns a scene time into poses, opacities and due sounds. Most values come from one pattern:
 * subtract a start time, divide by a length, clamp to 0 to 1 and shape the result with a curve.
 * The functions keep no state, so frames may be asked for in any order; SoundCues alone remembers
 * what it has handed out and expects a time that moves forward.
 */
#include "features/forge/models/forge_timeline.h"

#include "features/forge/painters/forge_paint.h"

#include <QEasingCurve>
#include <algorithm>
#include <cmath>

namespace belmiq::forge_timeline {

using forge_paint::clamp01;
using forge_paint::kPi;

namespace {

// The clamp lets callers pass a raw quotient. easeInOutCubic((t - 2700) / 500) is 0 before 2700
// and stays 1 after 3200.
double curve(QEasingCurve::Type type, double t) {
    return QEasingCurve(type).valueForProgress(clamp01(t));
}

} // namespace

double easeIn(double t) {
    return curve(QEasingCurve::InQuad, t);
}
double easeOut(double t) {
    return curve(QEasingCurve::OutQuad, t);
}
double easeInOut(double t) {
    return curve(QEasingCurve::InOutQuad, t);
}
double easeInOutCubic(double t) {
    return curve(QEasingCurve::InOutCubic, t);
}
double easeOutCubic(double t) {
    return curve(QEasingCurve::OutCubic, t);
}
double easeOutBack(double t) {
    return curve(QEasingCurve::OutBack, t);
}

// The hammer is raised until 550, then falls during the last 150 ms before each strike: from 550,
// 1150 and 1850. After the first two it springs back within 320 ms and waits; after the last it
// swings up and fades out.
HammerPose hammerPose(double t) {
    constexpr double lifted = 0.95;
    if (t < 550)
        return {lifted * (0.55 + 0.45 * easeOut(t / 550)), 1};
    for (std::size_t i = 0; i < kStrikesMs.size(); ++i) {
        const double strike = kStrikesMs[i];
        if (t >= strike - 150 && t < strike)
            return {lifted * (1 - easeIn((t - strike + 150) / 150)), 1};
        const bool last = i + 1 == kStrikesMs.size();
        // Once the next fall has begun, this strike's rebound must give way: at 1200 the first
        // strike is skipped and the second one's fall applies.
        if (t < strike || (!last && t >= kStrikesMs[i + 1] - 150))
            continue;
        const double since = t - strike;
        if (last) {
            const double d = clamp01(since / 320);
            return {1.1875 * easeOut(d), 1 - d};
        }
        if (since < 320)
            return {lifted * std::clamp(easeOutBack(since / 320), 0.0, 1.1), 1};
        return {lifted, 1};
    }
    return {lifted, 1};
}

FlyingItem flyingItem(double t, const QString& kind) {
    FlyingItem item;
    item.shown = t >= 2100 && t < 3200;
    const double v = clamp01((t - 2100) / 380);
    // The item pops up to 1.18 of its size by 2328 and settles at 1 by 2480, before its flight
    // starts at 2700.
    const double pop = v < 0.6 ? 1.18 * easeOut(v / 0.6) : 1.18 - 0.18 * easeInOut((v - 0.6) / 0.4);
    const double m = easeInOutCubic((t - 2700) / 500);
    QPointF destination = kHead;
    double finalScale = 1.6;
    if (kind == u"hat") {
        destination = {160, 60.88};
        finalScale = 0.82;
    } else if (kind == u"weapon") {
        destination = {118.6, 98};
        finalScale = 0.8;
    }
    const QPointF start(160, 174);
    // Lifts the straight path into an arc that is zero at both ends. Halfway, a hat is at (160,
    // 117.44) plus (10.8, -18).
    const double arc = std::sin(kPi * m);
    item.centre = start + (destination - start) * m + QPointF(10.8 * arc, -18 * arc);
    item.scale = pop * (1 + (finalScale - 1) * m);
    return item;
}

double heat(double t) {
    double sum = 0;
    for (std::size_t i = 0; i < kStrikesMs.size(); ++i) {
        if (t < kStrikesMs[i])
            continue;
        const bool last = i + 1 == kStrikesMs.size();
        sum += (last ? 1.0 : 0.55) * std::exp(-(t - kStrikesMs[i]) / (last ? 900.0 : 700.0));
    }
    return clamp01(sum);
}

double screenLift(double t) {
    const double d = t - kThirdStrikeMs;
    return d >= 0 && d <= 90 ? (1 - d / 90) * 0.1 : 0;
}

double wearerOpacity(double t) {
    return clamp01((t - 2450) / 300);
}

double captionOpacity(double t) {
    return clamp01((t - 3200) / 300);
}

double anvilOpacity(double t) {
    return 1 - 0.5 * clamp01((t - 2700) / 800);
}

QList<SoundType> SoundCues::due(double t) {
    static constexpr std::array<SoundType, 3> rings = {SoundType::forgeRing1, SoundType::forgeRing2,
                                                       SoundType::forgeRing3};
    // The counters only move forward, so a repeated or earlier time returns an empty list.
    QList<SoundType> sounds;
    while (_rings < 3 && t >= kStrikesMs[std::size_t(_rings)])
        sounds.append(rings[std::size_t(_rings++)]);
    if (!_thunder && t >= kThirdStrikeMs) {
        _thunder = true;
        sounds.append(SoundType::forgeThunder);
    }
    return sounds;
}

} // namespace belmiq::forge_timeline
