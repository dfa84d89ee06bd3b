#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstdint>

class QPainter;

namespace belmiq {

// A repeatable generator of decoration randomness: one seed always gives the same sequence,
// on every run and machine (splitmix64).
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed)
        : _state(seed) {}
    // Uniform in [0, 1).
    double next();
    // 0 or 1.
    int coin() { return next() < 0.5 ? 0 : 1; }
    int draws() const { return _draws; }

private:
    std::uint64_t _state;
    int _draws = 0;
};

// A jagged bolt from `start` to `end` by `depth` passes of midpoint displacement: 2^depth + 1
// points, one draw per added point; `roughness` scales the sideways moves.
QList<QPointF> lightningJag(SeededRandom& random, QPointF start, QPointF end, int depth, double roughness);

// The bolt's polyline from its first point up to `progress` (0..1) of its length.
QPainterPath lightningPath(const QList<QPointF>& points, double progress);

// Draws the bolt's path (up to `progress`) as a glowing stroke in two halves: the glow, a wide
// blurred stroke, then the body, a narrow blurred stroke under a sharp core. A caller may lay the
// soft glow down apart, at a lower resolution. Each half is a picture of the whole bolt, made once
// and kept (the body's at the device's resolution), so a frame costs two blits.
// The glow answers where it drew, in the painter's logical coordinates.
QRectF paintLightningGlow(QPainter& painter, const QList<QPointF>& points, const QColor& glow, double alpha,
                          double progress, double width);
void paintLightningBody(QPainter& painter, const QList<QPointF>& points, const QColor& core,
                        const QColor& mid, double alpha, double progress, double width);

// The whole stroke in its three passes, glow, body and core, on one painter: for a bolt whose
// light needs no layer of its own.
void paintLightningStroke(QPainter& painter, const QList<QPointF>& points, const QColor& core,
                          const QColor& glow, const QColor& mid, double alpha, double progress, double width);

// How many device pixels a logical pixel of `painter` covers: what its strokes' blurred pictures
// are made for.
double lightningDeviceScale(const QPainter& painter);
// Makes the pictures of a stroke's glow (or body) for that device scale ahead of its first frame,
// so the frames that show it only blit; answers whether anything had to be made.
bool prepareLightningGlow(const QList<QPointF>& points, const QColor& glow, double width, double deviceScale);
bool prepareLightningBody(const QList<QPointF>& points, const QColor& core, const QColor& mid, double width,
                          double deviceScale);

// Stroke pictures made so far and kept (bounded); for tests and timing.
int lightningGlowCacheSize();
void clearLightningGlowCache();

} // namespace belmiq
