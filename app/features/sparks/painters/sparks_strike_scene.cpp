/*
 * Draws the lightning strike that celebrates a Sparks credit. The credit picks one of four tiers,
 * the tier's scene is generated once from a fixed seed and kept, and each frame is then worked out
 * from the elapsed milliseconds alone, with no state carried over except cached pictures. A frame
 * first prepares a few of those pictures, then gathers the soft light in a small picture laid on
 * the window, and last draws the sharp bolts, rings and sparks over it. Scene lengths are in
 * window heights, so one scene fits any window size. The caches are function statics without a
 * lock, so all drawing must come from one thread.
 */
#include "features/sparks/painters/sparks_strike_scene.h"

#include "features/sparks/models/sparks_events.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/effects/lightning_paint.h"
#include "shared/widgets/people_icons.h"

#include <QEasingCurve>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <array>
#include <cmath>
#include <memory>

namespace belmiq {

using namespace sparks_paint;

namespace {

// The rows are filled by position, so a field added to or moved in SparksStrikeTier shifts the
// values here. sparksStrikeTier picks a row by its place while forTier caches by tier.index, so
// the two must agree.
const std::array<SparksStrikeTier, 4> kTiers = {{
    {0, 0, 0, 1, 1.0, 2, 0.48, 700, 1.0, 0, 12, 1.0, 0.55, false, 0, std::nullopt, SoundType::sparksThunder},
    {1, 1000, 2, 2, 1.3, 2, 0.6, 780, 1.4, 0, 32, 1.1, 0.66, false, 0, SoundType::sparksRumble1,
     SoundType::sparksStrike2},
    {2, 1500, 3, 3, 1.7, 2, 0.7, 850, 1.8, 7, 55, 1.3, 0.75, false, 1, SoundType::sparksRumble2,
     SoundType::sparksStrike3},
    {3, 1850, 7, 6, 3.2, 3, 0.8, 950, 2.6, 16, 90, 1.5, 0.86, true, 2, SoundType::sparksRumble3,
     SoundType::sparksStrike4},
}};

// Builds a trunk from just above the top edge to the impact point at (0, 0.72), then two or more
// branches, some with a twig. The shape depends on the order of the random draws: one draw added
// or removed changes everything generated after it.
SparksStrikeScene::Bolt makeBolt(SeededRandom& random, double side, bool secondary, double startMs,
                                 double width) {
    const double u = random.next();
    // The main bolt starts 0.05 to 0.17 heights from the middle and a secondary one 0.22 to 0.5,
    // on the side given by the sign, so the secondary bolts come in from further out.
    const QPointF top(side * (secondary ? 0.22 + 0.28 * u : 0.05 + 0.12 * u), -0.03);
    SparksStrikeScene::Bolt bolt{lightningJag(random, top, QPointF(0, 0.72), 6, 0.42), {}, startMs, width};
    const int n = random.coin();
    for (int k = 0; k < n + 2; ++k) {
        const double startAt = k * 0.5 / (n + 2) + 0.18 + 0.12 * random.next();
        // 64 is 2 to the power of 6, the depth given to the trunk's jag, so the two must change
        // together. With n = 1 and k = 2, startAt lies between 0.51 and 0.63, which picks a point
        // from 33 to 41.
        const QPointF start = bolt.points[qsizetype(std::lround(64 * startAt))];
        const double direction = random.coin() == 1 ? -1 : 1;
        const double u2 = random.next();
        const double u3 = random.next();
        const QPointF end = start + QPointF(direction * (0.07 + 0.12 * u2), 0.08 + 0.14 * u3);
        bolt.branches.append({startAt, lightningJag(random, start, end, 4, 0.5), 0.55});
        if (random.next() < 0.5) {
            // The point is copied out before the append below, which may move the list's elements.
            // Index 8 is half of 2 to the power of 4, the branch's depth.
            const QPointF subStart = bolt.branches.last().points[8];
            const double u5 = random.next();
            const double u6 = random.next();
            const QPointF subEnd = subStart + QPointF(direction * (0.03 + 0.05 * u5), 0.04 + 0.05 * u6);
            bolt.branches.append({startAt + 0.06, lightningJag(random, subStart, subEnd, 3, 0.5), 0.35});
        }
    }
    return bolt;
}

// Strokes a flat ellipse (a ring lying on the ground) as four aliased passes a quarter of a device
// pixel apart, each at the strength that stacks up to the pen's: its long, nearly level edges get
// the smooth look of antialiasing, whose fill of so wide a shape costs several times more.
void strokeFlatEllipse(QPainter& painter, QPointF centre, double rx, double ry, QPen pen) {
    constexpr int kPasses = 4;
    QColor colour = pen.color();
    // Four layers of strength s cover 1 - (1 - s)^4, and this solves that for s. A pen at 0.95
    // gives passes of about 0.53 each, which stack back up to 0.95.
    colour.setAlphaF(float(1 - std::pow(1 - colour.alphaF(), 1.0 / kPasses)));
    pen.setColor(colour);
    // In logical units: at a device scale of 2 it is 0.125. The passes are centred, at -1.5, -0.5,
    // 0.5 and 1.5 of these steps, so the ring does not shift.
    const double subPixel = 1 / (kPasses * lightningDeviceScale(painter));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < kPasses; ++k)
        painter.drawEllipse(centre + QPointF(0, (k - (kPasses - 1) / 2.0) * subPixel), rx, ry);
    painter.restore();
}

} // namespace

const SparksStrikeTier& sparksStrikeTier(int index) {
    // An index outside the table is clamped to the nearest tier instead of reading past the end.
    return kTiers[size_t(std::clamp(index, 0, 3))];
}

// A known pack key decides by itself, whatever the amount. Otherwise the amount does, with
// inclusive upper bounds: 110 gives tier 1 and 111 gives tier 2.
int sparksPackIndex(const QString& pack, qint64 amount) {
    static const QStringList keys = {QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("l"),
                                     QStringLiteral("xl")};
    if (const qsizetype at = keys.indexOf(pack); at >= 0)
        return int(at);
    if (amount <= 50)
        return 0;
    if (amount <= 110)
        return 1;
    if (amount <= 300)
        return 2;
    return 3;
}

const SparksStrikeTier& sparksStrikeTierFor(const SparksCredit& credit) {
    return sparksStrikeTier(sparksPackIndex(credit.pack, credit.sparks));
}

// The seed depends on the tier's index only, so a tier gets the same scene on each run. The main
// bolt must stay first in the list: painting and the sparks treat bolts[0] as the main one.
SparksStrikeScene SparksStrikeScene::generate(const SparksStrikeTier& tier) {
    SeededRandom random(std::uint64_t(tier.index + 1) * 7919);
    SparksStrikeScene scene;
    scene.bolts.append(makeBolt(random, 1, false, tier.chargeMs + 60, tier.boltWidth));
    // Secondary bolts start 28 ms apart after the main one, alternating sides with the left first.
    for (int i = 1; i < tier.bolts; ++i) {
        double width = 0.55 + 0.25 * random.next();
        // The factor comes after the draw, so the random sequence is the same with or without it.
        if (tier.index == 3)
            width *= 1.35;
        scene.bolts.append(makeBolt(random, i % 2 == 1 ? -1 : 1, true, tier.chargeMs + 60 + 28 * i, width));
    }
    for (int i = 0; i < tier.flickers; ++i) {
        // Each flicker gets its own slot with some jitter inside it, so they stay in order and d
        // stays below 1. With two flickers, the first falls between 0.14 and 0.36 and the second
        // between 0.59 and 0.82.
        const double d = (i + 0.3 + 0.5 * random.next()) / (tier.flickers + 0.2);
        const double e = std::pow(d, 0.8);
        const double x = (2 * random.next() - 1) * 0.4;
        const double u3 = random.next();
        const double u4 = random.next();
        const QPointF end(x + (2 * u3 - 1) * 0.08, 0.14 + 0.16 * u4);
        // As e is below 1, a flicker begins before chargeMs - 260 when chargeMs is over 380.
        // flickerCurve lasts 230 ms, so the last one is dark before the main bolt starts. Later
        // flickers are also stronger, from 0.55 up to 1.
        Flicker flicker{(tier.chargeMs - 380) * e + 120, x,
                        lightningJag(random, QPointF(x, -0.03), end, 5, 0.45), 0.55 + 0.45 * d};
        scene.flickers.append(std::move(flicker));
    }
    const int boltCount = int(scene.bolts.size());
    for (int i = 0; i < tier.particles; ++i) {
        // Every third spark comes from a secondary bolt, taken in turn: with three bolts, sparks
        // 2, 5 and 8 use bolts 1, 2 and 1. The count check also keeps the remainder from dividing
        // by zero.
        const int source = (i % 3 == 2 && boltCount > 1) ? 1 + (i / 3) % (boltCount - 1) : 0;
        // Declarators are evaluated from left to right, so each draw keeps its meaning. As
        // arguments of a single call the draws would have no fixed order.
        const double u1 = random.next(), u2 = random.next(), u3 = random.next();
        const double u4 = random.next(), u5 = random.next(), u6 = random.next();
        // Y grows downwards, so minus a quarter turn points up. The spread of 1.15 radians to
        // either side is less than a quarter turn, so each spark leaves upwards.
        const double theta = (2 * u1 - 1) * 1.15 - kPi / 2;
        const double speed = (0.55 + 0.75 * u2) * tier.particleSpeed;
        Particle particle;
        particle.vx = std::cos(theta) * speed;
        particle.vy = std::sin(theta) * speed;
        // 200 ms is the time a bolt takes to reach the ground, so no spark flies before its bolt
        // has landed.
        particle.startMs = scene.bolts[source].startMs + 200 + 70 * u3;
        particle.size = 16 + 18 * u4;
        particle.twinkle = 3 + 5 * u5;
        particle.phase = 2 * kPi * u6;
        // The pull towards the counter is staggered over 260 ms in list order, so the sparks
        // arrive as a stream and not all at once.
        particle.absorbMs = tier.chargeMs + 1250 + 260.0 * i / tier.particles;
        // The kind selects the colour in particleColour. In the top tier the multiples of 3 are
        // gold and win over the multiples of 5: spark 15 is gold there, but takes the core colour
        // in the lower tiers.
        particle.kind = (tier.index >= 3 && i % 3 == 0) ? 2 : (i % 5 == 0 ? 1 : 0);
        particle.sourceBolt = source;
        scene.particles.append(particle);
    }
    return scene;
}

// The scene is made at the first request and kept until the program ends, so the reference stays
// valid. Only the index selects the slot: a tier with the same index but other values gets the
// scene made first.
const SparksStrikeScene& SparksStrikeScene::forTier(const SparksStrikeTier& tier) {
    static std::array<std::unique_ptr<SparksStrikeScene>, 4> cache;
    auto& slot = cache[size_t(std::clamp(tier.index, 0, 3))];
    if (!slot)
        slot = std::make_unique<SparksStrikeScene>(generate(tier));
    return *slot;
}

namespace sparks_strike_curves {

// Takes the milliseconds since landing. Negative times give 1, so a bolt still growing is drawn at
// full strength. Two dips make it stutter before the fade, which is at 0.4 by 290 ms and ends at
// 390 ms.
double boltAlpha(double x) {
    if (x < 50)
        return 1;
    if (x < 90)
        return 0.3;
    if (x < 150)
        return 0.95;
    if (x < 190)
        return 0.45;
    if (x < 390)
        return 0.8 * (1 - (x - 190) / 200);
    return 0;
}

// A first flash sinks from 1 to 0.4 in 55 ms, a gap at 0.2 follows, and a second flash jumps to
// 0.85 at 90 ms and fades out by 230 ms.
double flickerCurve(double age) {
    if (age < 0 || age > 230)
        return 0;
    if (age < 55)
        return 1 - 0.6 * age / 55;
    if (age < 90)
        return 0.2;
    return 0.85 * (1 - (age - 90) / 140);
}

} // namespace sparks_strike_curves

// Works out a spark's place directly from the time, so frames may be skipped or repeated without
// changing its path. There is no spot before the spark starts or once it has faded into the
// counter.
std::optional<SparksParticleSpot> sparksParticleSpot(const SparksStrikeScene::Particle& particle, double ms,
                                                     const QSizeF& size) {
    const double h = size.height();
    const QPointF impact(size.width() / 2, 0.72 * h);
    const QPointF counter(size.width() / 2, 0.4 * h);
    const double t = (ms - particle.startMs) / 1000;
    if (t < 0)
        return std::nullopt;
    // Speeds are in heights per second and 1.05 t² is the pull of gravity. With vy = -1, after
    // half a second the spark is at -0.5 + 0.2625, about 0.24 heights above the impact.
    QPointF position(impact.x() + particle.vx * t * h, impact.y() + (particle.vy * t + 1.05 * t * t) * h);
    // The ground stops the fall 4 pixels below the impact point, so a long flight does not leave
    // the scene at the bottom.
    position.setY(std::min(position.y(), impact.y() + 4));
    double grow = std::min(t / 0.08, 1.0);
    double fade = 1;
    const double absorb = clamp01((ms - particle.absorbMs) / 380);
    if (absorb > 0) {
        const double e = ease(QEasingCurve::InOutCubic, absorb);
        // The blend starts from the place the flight has reached by now, so there is no jump when
        // the pull begins, and at e = 1 it ends exactly on the counter. The fade takes only the
        // last quarter: at absorb = 0.9 it is 0.4.
        position = position + (counter - position) * e;
        if (absorb > 0.75)
            fade = 1 - (absorb - 0.75) / 0.25;
        grow *= 1 - 0.5 * e;
    }
    if (fade <= 0.01)
        return std::nullopt;
    return SparksParticleSpot{position, fade, grow};
}

namespace {

// The frame's soft light (flicker and charge glows, flashes, blooms, the bolts' wide glows, the
// rings' blurred strokes, the scorch) drawn at a quarter of the window's resolution into one
// picture, and laid over the window in one smooth blit of the part that was lit: blurred light
// hides the lower resolution, and it costs a sixteenth of the pixels that blitting each glow over
// the window would. The picture is kept from frame to frame.
class StrikeLight {
public:
    static constexpr double kScale = 0.25;

    StrikeLight(const QRectF& reach, double dpr)
        : m_reach(reach)
        , m_dpr(dpr) {}

    // The painter of the light, in the window's logical coordinates; begun on first use. Whoever
    // draws with it says where (`lit`).
    QPainter& painter() {
        if (!m_painter.isActive()) {
            QImage& picture = this->picture();
            const QSize size = (m_reach.size() * m_dpr * kScale).toSize().expandedTo({1, 1});
            // A new picture is allocated only when the window's size or pixel ratio changes it;
            // otherwise the old one is cleared and used again.
            if (picture.size() != size)
                picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            m_painter.begin(&picture);
            m_painter.setRenderHint(QPainter::Antialiasing);
            // The scale is set before the translation, so a point is first moved by the reach's
            // corner and then shrunk. The corner (-24, -24) thus lands on pixel (0, 0).
            m_painter.scale(m_dpr * kScale, m_dpr * kScale);
            m_painter.translate(-m_reach.topLeft());
        }
        return m_painter;
    }
    void lit(const QRectF& area) { m_lit |= area; }

    // Lays what was lit over the window, with a pixel of the picture around it so the smooth blit
    // fades out at its edge as the whole picture's would; nothing when nothing was drawn.
    void end(QPainter& window) {
        if (!m_painter.isActive())
            return;
        // Painting into the picture has to be finished before the picture is used as a source
        // below.
        m_painter.end();
        const double scale = m_dpr * kScale;
        const QRectF inPicture((m_lit & m_reach).translated(-m_reach.topLeft()).topLeft() * scale,
                               (m_lit & m_reach).size() * scale);
        // Rounded outwards and widened by a pixel, then cut to the picture, since the widening can
        // step over its border.
        const QRect source = inPicture.toAlignedRect().adjusted(-1, -1, 1, 1) & picture().rect();
        if (source.isEmpty())
            return;
        window.save();
        window.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is computed back from the whole-pixel source and not from the lit area, so
        // the light is not shifted by the rounding. At a pixel ratio of 1, source pixel 3 maps to
        // 3 / 0.25 - 24 = -12.
        window.drawImage(QRectF(m_reach.topLeft() + QPointF(source.topLeft()) / scale, QSizeF(source.size()) / scale),
                         picture(), source);
        window.restore();
    }

private:
    // All lights share this one picture, and an image takes one active painter at a time, so a
    // light must be ended before the next one begins to draw.
    static QImage& picture() {
        static QImage kept;
        return kept;
    }

    QRectF m_reach;
    double m_dpr;
    QPainter m_painter;
    QRectF m_lit;
};

// Draws a single frame. It keeps references to the painter and the frame, so both must outlive it.
class StrikeCanvas {
public:
    StrikeCanvas(QPainter& painter, const QSizeF& size, const SparksStrikeFrame& frame)
        : p(painter)
        , w(size.width())
        , h(size.height())
        , f(frame)
        , impact(at({0, 0.72})) {}

    // During the build-up, the bolts' pictures are made a few a frame, then the sparks', so the
    // impact's frames, the busiest of all, only blit them.
    void prepare() {
        if (f.ms >= f.scene->bolts.first().startMs)
            return;
        // Sprites get their turn only in a frame where no bolt picture had to be made, which keeps
        // the two costs apart.
        if (!prepareBolts())
            prepareSprites();
    }

    // Answers whether it made any picture this frame.
    bool prepareBolts() {
        // A body picture at the window's resolution is a few milliseconds to make; two a frame still
        // make the smallest strike's before its bolt lands, four frames in.
        constexpr int kPerFrame = 2;
        // Glows are prepared for the light's reduced scale and bodies for the window's, the same
        // split that stroke() makes when it draws.
        const double lightScale = dpr() * StrikeLight::kScale;
        const double bodyScale = lightningDeviceScale(p);
        int made = 0;
        const auto prepareStroke = [&](const QList<QPointF>& points, double width) {
            const QList<QPointF> shown = mapped(points);
            made += int(prepareLightningGlow(shown, f.glow, width, lightScale));
            made += int(prepareLightningBody(shown, f.core, f.mid, width, bodyScale));
        };
        for (const auto& bolt : f.scene->bolts) {
            prepareStroke(bolt.points, bolt.width);
            for (const auto& branch : bolt.branches) {
                // The limit is checked between strokes, and a stroke asks for two pictures, so
                // made can go past it by one.
                if (made >= kPerFrame)
                    return true;
                // The width formula must match the one in paintBolt, or the pictures prepared here
                // are not the ones drawn at the impact.
                prepareStroke(branch.points, branch.width * std::sqrt(bolt.width));
            }
            if (made >= kPerFrame)
                return true;
        }
        return made > 0;
    }

    // Every size and turn a spark of the scene can show, at most 16 new pictures a frame.
    void prepareSprites() {
        constexpr int kPerFrame = 16;
        double largest = 0;
        QList<int> kinds;
        for (const auto& particle : f.scene->particles) {
            largest = std::max(largest, particle.size);
            if (!kinds.contains(particle.kind))
                kinds.append(particle.kind);
        }
        // The factor 1.1 is the largest twinkle growth in paintParticles. Sizes stay below 34, so
        // there are at most 19 steps, and with one halo and 15 turns each that makes up to 304
        // pictures per kind, or 19 frames of work.
        const int sizeSteps = int(std::lround(largest * 1.1 / kSizeStep));
        const int turnSteps = int(std::lround(kMaxTurn / kTurnStep));
        int made = 0;
        // Only new pictures count towards the limit, so the next frame runs quickly through those
        // already kept and goes on where this one stopped. Answering false ends the whole
        // preparation for the frame.
        const auto make = [&](bool halo, int kind, int sizeStep, int turnStep) {
            bool fresh = false;
            sprite(halo, kind, particleColour(kind), sizeStep, turnStep, &fresh);
            made += int(fresh);
            return made < kPerFrame;
        };
        for (const int kind : kinds)
            for (int sizeStep = 1; sizeStep <= sizeSteps; ++sizeStep) {
                if (!make(true, kind, sizeStep, 0))
                    return;
                for (int turnStep = -turnSteps; turnStep <= turnSteps; ++turnStep)
                    if (!make(false, kind, sizeStep, turnStep))
                        return;
            }
    }

    void paint() {
        // All times below count from the main bolt's landing. The helpers draw nothing for moments
        // that have not come yet, so no stage needs to be tracked.
        const double mainLanding = f.tier->mainLandingMs();
        {
            // Past the edges too: the layer is shaken, and a shake must not uncover a strip.
            StrikeLight light(QRectF(-24, -24, w + 48, h + 48), dpr());
            paintAfterglow(light);
            for (const auto& flicker : f.scene->flickers)
                paintFlickerLight(light, flicker);
            paintCharge(light);
            paintImpactLight(light, f.ms - mainLanding);
            // The step of 270 ms is repeated in paintBolt, where the main bolt lights up again;
            // the two must stay equal for bloom and bolt to flash together.
            for (int j = 1; j <= f.tier->restrikes; ++j)
                paintBloom(light, f.ms - mainLanding - 270 * j, 0.75);
            // Starts at 1 because paintImpactLight has already drawn the main bolt's bloom.
            for (qsizetype i = 1; i < f.scene->bolts.size(); ++i)
                paintBloom(light, f.ms - (f.scene->bolts[i].startMs + 200), 0.5);
            // Runs backwards so the main bolt, at index 0, lies over the others.
            for (qsizetype i = f.scene->bolts.size() - 1; i >= 0; --i)
                paintBolt(&light, f.scene->bolts[i], i == 0);
            paintRingGlows(light, f.ms - mainLanding);
            // The light must reach the window before anything sharp is drawn, or its glow would
            // cover the bolts, rings and sparks.
            light.end(p);
        }
        for (const auto& flicker : f.scene->flickers)
            paintFlickerBody(flicker);
        paintRings(f.ms - mainLanding);
        for (qsizetype i = f.scene->bolts.size() - 1; i >= 0; --i)
            paintBolt(nullptr, f.scene->bolts[i], i == 0);
        paintParticles();
    }

private:
    double dpr() const { return p.device() ? p.device()->devicePixelRatioF() : 1.0; }
    // Both axes are multiplied by the height, so a bolt keeps its shape in a wide or narrow
    // window, and x = 0 is the middle. In a window of 800 by 600, (0.1, 0.72) becomes (460, 432).
    QPointF at(QPointF scene) const { return {w / 2 + scene.x() * h, scene.y() * h}; }
    QList<QPointF> mapped(const QList<QPointF>& points) const {
        QList<QPointF> out;
        out.reserve(points.size());
        for (const QPointF& point : points)
            out.append(at(point));
        return out;
    }
    // A stroke's glow goes to the light, its body and core to the window.
    void stroke(StrikeLight* light, const QList<QPointF>& points, double progress, double width,
                double alpha) {
        // The glow's painter returns the area it touched, which has to be reported, because end()
        // copies only what was marked as lit.
        if (light)
            light->lit(paintLightningGlow(light->painter(), mapped(points), f.glow, alpha, progress, width));
        else
            paintLightningBody(p, mapped(points), f.core, f.mid, alpha, progress, width);
    }
    // `opacity` scales every stop alike, so the disc's picture is kept and only blitted.
    static void disc(StrikeLight& light, QPointF centre, double radius,
                     const QList<std::pair<double, QColor>>& stops, double opacity = 1) {
        if (radius <= 0 || opacity <= 0)
            return;
        paintSoftDisc(light.painter(), centre, radius, stops, opacity);
        light.lit(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)));
    }

    // Shared by the flicker's glow and its body, which are drawn in separate passes and must fade
    // together.
    double flickerStrength(const SparksStrikeScene::Flicker& flicker) const {
        return sparks_strike_curves::flickerCurve(f.ms - flicker.timeMs) * flicker.alpha * f.presence;
    }

    void paintFlickerLight(StrikeLight& light, const SparksStrikeScene::Flicker& flicker) {
        const double b = flickerStrength(flicker);
        if (b <= 0)
            return;
        disc(light, at({flicker.x, 0.08}), 0.6 * h,
             {{0, faded(f.glow, 0.34)}, {0.45, faded(f.glow, 0.1)}, {1, faded(f.glow, 0)}}, b);
        stroke(&light, flicker.points, 1, 0.4, 0.75 * b);
    }

    void paintFlickerBody(const SparksStrikeScene::Flicker& flicker) {
        const double b = flickerStrength(flicker);
        if (b > 0)
            stroke(nullptr, flicker.points, 1, 0.4, 0.75 * b);
    }

    void paintCharge(StrikeLight& light) {
        if (f.tier->index < 2)
            return;
        // The glow begins 520 ms before the main bolt sets off. It reaches full size and strength
        // at that moment and holds them for the 200 ms until the landing.
        const double start = f.tier->chargeMs + 60 - 520;
        if (f.ms < start || f.ms > f.tier->mainLandingMs())
            return;
        const double v = clamp01((f.ms - start) / 520);
        disc(light, impact, (0.06 + 0.06 * v) * h, {{0, faded(f.glow, 0.45)}, {1, faded(f.glow, 0)}},
             v * f.presence);
    }

    // The scorch and its ember are soft light like the glows: they lie first in the light's picture.
    void paintAfterglow(StrikeLight& light) {
        if (!f.tier->afterglow)
            return;
        const double a = f.ms - f.tier->mainLandingMs();
        if (a < 0 || a >= 1900)
            return;
        const double k = (1 - a / 1900) * f.presence;
        const double pulse = 0.8 + 0.2 * std::sin(a / 90);
        // The scorch's blur is a soft edge of the same width on a gradient.
        constexpr double sigma = 10;
        const double rx = 0.18 * w + 2 * sigma;
        const double ry = 0.025 * h + 2 * sigma;
        QPainter& g = light.painter();
        g.save();
        // The gradient is a unit circle stretched into a flat ellipse by the transform, so the
        // fade follows the ellipse's shape.
        g.translate(impact);
        g.scale(rx, ry);
        // The share of the radius that stays nearly solid, measured on the short axis. At a height
        // of 600, ry is 35 and solid about 0.43; at 200 it drops to 0.2 and the next stop uses 0.3
        // instead.
        const double solid = std::max(0.0, 1 - 4 * sigma / (2 * ry));
        QRadialGradient scorch(QPointF(0, 0), 1);
        scorch.setColorAt(0, faded(f.deep, 0.75 * k));
        scorch.setColorAt(std::max(0.3, solid), faded(f.deep, 0.6 * k));
        scorch.setColorAt(1, faded(f.deep, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(scorch);
        g.drawEllipse(QPointF(0, 0), 1, 1);
        g.restore();
        light.lit(QRectF(impact - QPointF(rx, ry), QSizeF(2 * rx, 2 * ry)));
        const double emberRadius = 0.035 * h / 2;
        QRadialGradient ember(impact, emberRadius);
        ember.setColorAt(0, faded(QColor::fromRgba(kSparksGold), 0.8 * k * pulse));
        ember.setColorAt(0.5, faded(f.pack, 0.45 * k * pulse));
        ember.setColorAt(1, faded(f.pack, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(ember);
        g.drawEllipse(impact, 0.11 * w, 0.035 * h / 2);
        light.lit(QRectF(impact - QPointF(0.11 * w, 0.035 * h / 2), QSizeF(0.22 * w, 0.035 * h)));
    }

    // Takes the milliseconds since a landing: a brief tint over the whole window, then a disc that
    // grows while it fades. A larger flash lengthens both; a flash of 2 gives 91 ms and 288 ms.
    void paintBloom(StrikeLight& light, double x, double scale) {
        if (x < 0)
            return;
        const double flash = f.tier->flash;
        const double flashMs = (0.7 + 0.3 * flash) * 70;
        if (x < flashMs) {
            const QRectF everywhere(-24, -24, w + 48, h + 48);
            light.painter().fillRect(everywhere, faded(f.core, 0.08 * flash * scale * (1 - x / flashMs) * f.presence));
            light.lit(everywhere);
        }
        const double d = (0.8 + 0.2 * flash) * 240;
        if (x >= d)
            return;
        const double k = std::pow(1 - x / d, 2);
        const double t = ease(QEasingCurve::OutCubic, x / d);
        const double radius = (0.32 + 0.28 * t) * (1 + 0.3 * (flash - 1)) * scale * h;
        // The stops depend on the tier and not on the time, and the fading goes in through the
        // opacity. The caps keep strong flashes within range: the glow's 0.7 is reached at a flash
        // of 2.
        disc(light, impact, radius,
             {{0, faded(f.core, std::min(1.0, 0.85 * (0.85 + 0.15 * flash)))},
              {0.35, faded(f.glow, std::min(0.7, 0.35 * flash))},
              {1, faded(f.glow, 0)}},
             k * f.presence);
    }

    void paintImpactLight(StrikeLight& light, double x) {
        if (x < 0)
            return;
        paintBloom(light, x, 1);
        // Besides the bloom, a glow in the pack's colour lingers for 600 ms. For index 3 its
        // radius goes from 0.175 to 0.315 heights.
        if (x < 600)
            disc(light, impact, (0.1 + 0.08 * x / 600) * (1 + 0.25 * f.tier->index) * h,
                 {{0, faded(f.pack, 0.55)}, {1, faded(f.pack, 0)}}, (1 - x / 600) * f.presence);
    }

    struct RingAt {
        double halfWidth;
        double progress;
        double width;
    };
    // The rings spreading `x` ms after the main impact.
    QList<RingAt> ringsAt(double x) const {
        if (x < 0)
            return {};
        struct Ring {
            double delay, width;
        };
        static const QList<QList<Ring>> rows = {{{0, 3.5}, {90, 2.0}},
                                                {{0, 4.5}, {90, 2.5}},
                                                {{0, 5.0}, {180, 3.5}},
                                                {{0, 6.0}, {150, 4.5}, {300, 3.0}}};
        // A tier with three rings takes the last row whatever its index; the others are chosen by
        // index. The number of rings drawn is the length of the row.
        const QList<Ring>& rings = f.tier->rings == 3 ? rows[3] : rows[std::clamp(f.tier->index, 0, 3)];
        QList<RingAt> shown;
        for (const Ring& ring : rings) {
            const double progress = (x - ring.delay) / f.tier->ringMs;
            // A ring whose delay has not passed, or which has finished spreading, is left out.
            // With a delay of 90 and a ringMs of 700, the ring is half through at 440 ms.
            if (progress >= 0 && progress <= 1)
                shown.append({w * f.tier->ringReach * ease(QEasingCurve::OutCubic, progress) + 8, progress,
                              ring.width});
        }
        return shown;
    }
    QColor ringColour() const { return f.gold ? QColor::fromRgba(kSparksGold) : f.pack; }

    // A ring's blurred under-stroke (sigma 6) as two widening strokes of half its strength, in the
    // light: its lower resolution blurs them further.
    void paintRingGlows(StrikeLight& light, double x) {
        for (const RingAt& ring : ringsAt(x)) {
            const double soft = 0.35 * (1 - ring.progress) * f.presence;
            for (const double spread : {12.0, 0.0})
                strokeFlatEllipse(light.painter(), impact, ring.halfWidth, 0.17 * ring.halfWidth,
                                  QPen(faded(ringColour(), soft * 0.5), 3 * ring.width + spread));
            // Half of the wider pen, which reaches beyond the ellipse's line. For a ring of width
            // 4 the pens are 24 and 12 wide, so the lit area grows by 12 on each side.
            const double reach = (3 * ring.width + 12) / 2;
            light.lit(QRectF(impact, QSizeF()).adjusted(-ring.halfWidth - reach, -0.17 * ring.halfWidth - reach,
                                                        ring.halfWidth + reach, 0.17 * ring.halfWidth + reach));
        }
    }

    void paintRings(double x) {
        // Uses the same ringsAt as the glow pass, so each sharp line sits in the middle of its
        // glow.
        for (const RingAt& ring : ringsAt(x))
            strokeFlatEllipse(p, impact, ring.halfWidth, 0.17 * ring.halfWidth,
                              QPen(faded(ringColour(), 0.95 * (1 - ring.progress) * f.presence), ring.width));
    }

    // With a light, the bolt's and its branches' glows; without, their bodies and cores.
    void paintBolt(StrikeLight* light, const SparksStrikeScene::Bolt& bolt, bool main) {
        if (f.ms < bolt.startMs)
            return;
        const double sinceLanding = f.ms - (bolt.startMs + 200);
        double a = sparks_strike_curves::boltAlpha(sinceLanding);
        // The stronger of the fading first flash and each restrike wins. At 270 ms the first has
        // sunk to 0.48, and the restrike lifts the bolt back to 1.
        if (main)
            for (int j = 1; j <= f.tier->restrikes; ++j)
                if (sinceLanding - 270 * j >= 0)
                    a = std::max(a, sparks_strike_curves::boltAlpha(sinceLanding - 270 * j));
        a *= f.presence;
        if (a <= 0)
            return;
        const double growth = ease(QEasingCurve::InCubic, (f.ms - bolt.startMs) / 200);
        stroke(light, bolt.points, growth, bolt.width, a);
        for (const auto& branch : bolt.branches) {
            // A branch starts once the trunk's growth passes its startAt and takes 0.3 of the
            // growth to finish. When coin gives 0 or 1, the latest twig starts at about 0.69 and
            // is complete at 0.99, just before the landing.
            const double l = clamp01((growth - branch.startAt) / 0.3);
            if (l > 0)
                stroke(light, branch.points, l, branch.width * std::sqrt(bolt.width), 0.85 * a);
        }
    }

    // A particle's parts are small pictures made once per colour, size step and (for the glyph)
    // turn step, and then only blitted with an opacity onto whole pixels: a frame draws no
    // gradient, no glyph and no turned picture, each of which costs many times a plain blit.
    struct Sprite {
        QImage image;
        double half; // logical half side
    };
    const Sprite& sprite(bool halo, int kind, const QColor& colour, int sizeStep, int turnStep = 0,
                         bool* made = nullptr) {
        static QHash<quint64, Sprite> sprites;
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // The fields must not overlap: the turn takes the lowest 8 bits, the size step the bits
        // from 8 to 22, the halo flag bit 23, the colour with the kind the next 32, and the pixel
        // ratio in quarters the top 8. A turn of -7 is stored as 249, and a ratio of 1.5 as 6.
        const quint64 key = (quint64(quint32(kind) ^ colour.rgba()) << 24) | (quint64(sizeStep) << 8) |
                            (quint64(halo) << 23) | (quint64(std::lround(dpr * 4)) << 56) |
                            quint64(quint8(turnStep));
        if (made)
            *made = false;
        auto found = sprites.find(key);
        if (found != sprites.end())
            return *found;
        if (made)
            *made = true;
        const double m = sizeStep * kSizeStep;
        // The halo's blur (sigma 0.45 m) as the gradient's soft edge.
        const double half = halo ? 1.45 * m : 0.75 * m;
        QImage image(QSizeF(2 * half * dpr, 2 * half * dpr).toSize().expandedTo({1, 1}),
                     QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so the drawing here and the later blit both count in
        // logical pixels.
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre(half, half);
        if (halo) {
            QRadialGradient gradient(centre, half);
            gradient.setColorAt(0, faded(colour, 0.45));
            gradient.setColorAt(0.55 / 1.45 * 0.6, faded(colour, 0.4));
            gradient.setColorAt(1, faded(colour, 0));
            g.setPen(Qt::NoPen);
            g.setBrush(gradient);
            g.drawEllipse(centre, half, half);
        } else {
            // A turned square of side m reaches at most 0.71 m from its centre, which stays inside
            // the half side of 0.75 m, so no corner is cut off.
            g.translate(centre);
            g.rotate(turnStep * kTurnStep * 180 / kPi);
            paintPeopleIcon(g, PeopleIcon::sparkles, QRectF(-m / 2, -m / 2, m, m), colour);
        }
        g.end();
        // Emptied before the insert, so the new picture survives. A returned reference holds only
        // until the next call, which may clear or rehash the table, so callers must use it at
        // once.
        if (sprites.size() > 4096)
            sprites.clear();
        return *sprites.insert(key, Sprite{image, half});
    }

    static constexpr double kSizeStep = 2; // logical pixels
    // Turned by less than 3 degrees a step, a glyph's tips move under a pixel.
    static constexpr double kTurnStep = 0.05; // radians
    // Seven turn steps to either side. prepareSprites and paintParticles both use this limit, so
    // no turn comes up that was not prepared.
    static constexpr double kMaxTurn = 0.35;

    QColor particleColour(int kind) const {
        return kind == 2 ? QColor::fromRgba(kSparksGold) : (kind == 1 ? f.core : f.pack);
    }

    void blit(const Sprite& made, QPointF centre, double opacity) {
        p.save();
        p.setOpacity(clamp01(opacity));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(centre - QPointF(made.half, made.half), made.image);
        p.restore();
    }

    void paintParticles() {
        for (const auto& particle : f.scene->particles) {
            const std::optional<SparksParticleSpot> spot = sparksParticleSpot(particle, f.ms, {w, h});
            if (!spot)
                continue;
            const double t = (f.ms - particle.startMs) / 1000;
            // Moves between 0.2 and 1, so a living spark dims but does not blink out. The twinkle
            // value is in cycles per second.
            const double tw = 0.6 + 0.4 * std::sin(2 * kPi * particle.twinkle * t + particle.phase);
            const QColor colour = particleColour(particle.kind);
            const double alpha = spot->fade * tw * f.presence;
            const double m = particle.size * spot->grow * (0.9 + 0.2 * tw);
            // Rounds to the nearest size that has a picture. Below one logical pixel the step is 0
            // and the spark is skipped.
            const int sizeStep = int(std::lround(m / kSizeStep));
            if (sizeStep <= 0 || alpha <= 0)
                continue;
            blit(sprite(true, particle.kind, colour, sizeStep), spot->position, alpha);
            // The glyph's opacity moves in eighths, as its pictures would.
            const double step = std::round(clamp01(alpha) * 8) / 8;
            // Below one sixteenth the glyph rounds to nothing, while the halo above has been drawn
            // at its exact strength.
            if (step <= 0)
                continue;
            const double turn = kMaxTurn * std::sin(particle.phase + 3 * t);
            blit(sprite(false, particle.kind, colour, sizeStep, int(std::lround(turn / kTurnStep))), spot->position,
                 step);
        }
    }

    QPainter& p;
    double w, h;
    const SparksStrikeFrame& f;
    // Must be declared after w and h: its initialiser calls at(), which reads both, and members
    // are initialised in the order of their declaration.
    QPointF impact;
};

} // namespace

// Paints the gradient once into a square picture and scales it to the wanted radius. Size, place
// and opacity can thus change with each frame at the cost of one blit.
void paintSoftDisc(QPainter& painter, QPointF centre, double radius,
                   const QList<std::pair<double, QColor>>& stops, double opacity) {
    if (radius <= 0 || opacity <= 0)
        return;
    constexpr int kSide = 256;
    static QHash<QString, QImage> pictures;
    // The key holds only the stops' positions and colours. Colours that change from frame to frame
    // would make a new picture each time, so fading belongs in the opacity.
    QString key;
    for (const auto& [at, colour] : stops)
        key += QString::number(at, 'g', 4) + u':' + QString::number(colour.rgba(), 16) + u';';
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        if (pictures.size() > 256)
            pictures.clear();
        QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient gradient(QPointF(kSide / 2.0, kSide / 2.0), kSide / 2.0);
        for (const auto& [at, colour] : stops)
            gradient.setColorAt(at, colour);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(QRectF(0, 0, kSide, kSide));
        p.end();
        // The iterator is taken again from the insert, as the earlier one is the end position and
        // the clear may have emptied the table.
        found = pictures.insert(key, picture);
    }
    painter.save();
    // Multiplied with the painter's present opacity, so a caller's own fading still counts.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), *found);
    painter.restore();
}

void paintSparksStrike(QPainter& painter, const QSizeF& size, const SparksStrikeFrame& frame) {
    // Beyond this point the code relies on both pointers and on a first bolt, which prepare()
    // reads without asking.
    if (!frame.scene || !frame.tier || frame.scene->bolts.isEmpty() || size.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    StrikeCanvas canvas(painter, size, frame);
    // Runs even when the presence is 0, so the pictures can be ready by the time the strike
    // becomes visible.
    canvas.prepare();
    if (frame.presence > 0)
        canvas.paint();
    painter.restore();
}

} // namespace belmiq
