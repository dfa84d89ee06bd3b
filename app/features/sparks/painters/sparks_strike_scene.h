#pragma once

#include "core/sound/sound_type.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace belmiq {

struct SparksCredit;

// How big a credit's celebration is: build-up, bolts, rings, flash, shake, sparks and sounds.
struct SparksStrikeTier {
    int index;
    int chargeMs;
    int flickers;
    int bolts;
    double boltWidth;
    int rings;
    double ringReach;
    int ringMs;
    double flash;
    double shake;
    int particles;
    double particleSpeed;
    double dimPeak;
    bool afterglow;
    int restrikes;
    std::optional<SoundType> rumble;
    SoundType strike;

    // The main bolt lands this long after the start.
    int mainLandingMs() const { return chargeMs + 260; }
    int totalMs() const { return chargeMs + 2600; }
};

const SparksStrikeTier& sparksStrikeTier(int index);
// The place of the pack key among s, m, l, xl; else by amount (50, 110, 300 and above).
int sparksPackIndex(const QString& pack, qint64 amount);
const SparksStrikeTier& sparksStrikeTierFor(const SparksCredit& credit);

// The geometry of one tier's strike, in scene space: x window heights right of the centre,
// y window heights below the top edge. Made once per tier and kept for the process.
struct SparksStrikeScene {
    struct Branch {
        double startAt;
        QList<QPointF> points;
        double width;
    };
    struct Bolt {
        QList<QPointF> points;
        QList<Branch> branches;
        double startMs;
        double width;
    };
    struct Flicker {
        double timeMs;
        double x;
        QList<QPointF> points;
        double alpha;
    };
    struct Particle {
        double startMs;
        double vx, vy;
        double size;
        double twinkle;
        double phase;
        double absorbMs;
        int kind; // 0 pack colour, 1 core colour, 2 gold
        int sourceBolt;
    };
    QList<Bolt> bolts; // the main bolt first
    QList<Flicker> flickers;
    QList<Particle> particles;

    static const SparksStrikeScene& forTier(const SparksStrikeTier& tier);
    // Made afresh, not kept: for tests of repeatability.
    static SparksStrikeScene generate(const SparksStrikeTier& tier);
};

// One frame of the strike's drawing: flickers, charge, afterglow, impact and blooms, bolts and
// particles, for `ms` elapsed since the strike began.
struct SparksStrikeFrame {
    const SparksStrikeScene* scene;
    const SparksStrikeTier* tier;
    double ms = 0;
    double presence = 1;
    QColor pack;
    bool gold = false;
    QColor glow;
    QColor mid;
    QColor core;
    QColor deep;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};
void paintSparksStrike(QPainter& painter, const QSizeF& size, const SparksStrikeFrame& frame);

// The strike's own timing curves, shared by the painter and the view.
namespace sparks_strike_curves {
double boltAlpha(double x);
double flickerCurve(double age);
} // namespace sparks_strike_curves

// A particle's spot at `ms` (window pixels), with its fade and growth; none while unlaunched or
// faded out.
struct SparksParticleSpot {
    QPointF position;
    double fade;
    double grow;
};
std::optional<SparksParticleSpot> sparksParticleSpot(const SparksStrikeScene::Particle& particle, double ms,
                                                     const QSizeF& size);

inline constexpr QRgb kSparksGold = 0xFFE8C98A;

// A disc filled with a radial gradient, drawn from a small picture made once per set of stops and
// scaled to the radius: large soft glows cost a blit, not a gradient per pixel. The stops' colours
// are taken at full strength times `opacity`.
void paintSoftDisc(QPainter& painter, QPointF centre, double radius,
                   const QList<std::pair<double, QColor>>& stops, double opacity);

} // namespace belmiq
