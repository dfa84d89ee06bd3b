/*
 * Shows the members of a voice room as round bubbles that grow with speech and crowd around the
 * middle without overlapping. New inputs or a new size rebuild the bubbles at once and wake a
 * ticker; each tick adjusts speech energies, simulates one move of the layout and passes the
 * result to the bubble widgets, until the layout rests and the ticker stops. Positions and
 * energies sit in one static layout that all charts use, while the widgets and label widths belong
 * to each chart. A bubble paints its own disc, border and label, and the chart paints the glows
 * beneath.
 */
#include "features/voice/widgets/voice_bubble_chart.h"

#include "core/constants/app_colors.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_camera_view.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_tints.h"
#include "shared/utils/eased_value.h"
#include "shared/widgets/cached_image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace belmiq {

namespace {

constexpr QRgb kBubbleGreen = 0xFF10B981;
constexpr QRgb kBubbleBlue = 0xFF42A5F5;

// Keyed by participant identity. It outlives any single chart, so a chart created later starts
// from the places and sizes already reached. Energies run from 0 to 1. There is no lock, so it is
// to be used from the interface thread only.
struct SharedBubbleLayout {
    QHash<QString, QPointF> positions;
    QHash<QString, double> energies;
};

SharedBubbleLayout& sharedBubbleLayout() {
    static SharedBubbleLayout layout;
    return layout;
}

double lengthOf(const QPointF& d) {
    return std::hypot(d.x(), d.y());
}

// The largest difference between two shapes' distances.
double farthestApart(const std::vector<double>& a, const std::vector<double>& b) {
    // A different count means somebody joined or left, so the shapes can never pass as equal:
    // infinity fails every "closer than" test.
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    double farthest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        farthest = std::max(farthest, std::abs(a[i] - b[i]));
    return farthest;
}

// A speaking bubble's glow (alpha 0.3 + 0.4 e, spread 1 + 3 e, blur 8 + 8 e) as a soft ring,
// drawn once per size and energy step and kept: blurring on every frame would cost far more.
const QPixmap& bubbleGlow(double radius, double energy) {
    static QHash<quint64, QPixmap> cache;
    const int r = int(std::lround(radius));
    const int e = int(std::lround(std::clamp(energy, 0.0, 1.0) * 20));
    // The radius is kept to the pixel and the energy to 21 steps, so the energy fits in the low
    // eight bits. Radius 40.3 with energy 0.5 gives r = 40, e = 10 and the key 40 * 256 + 10 =
    // 10250.
    const quint64 key = (quint64(r) << 8) | quint64(e);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    // Clearing or growing the hash ends the life of references handed out earlier, so a caller has
    // to finish with one glow before asking for the next.
    if (cache.size() > 512)
        cache.clear();
    const double en = e / 20.0;
    const double spread = 1 + 3 * en;
    const double blur = 8 + 8 * en;
    const double outer = r + spread + blur;
    const int side = int(std::ceil(outer * 2)) + 2;
    QPixmap glow(side, side);
    glow.fill(Qt::transparent);
    QPainter p(&glow);
    p.setRenderHint(QPainter::Antialiasing);
    QColor green = QColor::fromRgba(kBubbleGreen);
    QRadialGradient gradient(QPointF(side / 2.0, side / 2.0), outer);
    // Full colour reaches from the middle to this fraction of the outer radius, then fades to
    // nothing at the rim. With r = 40 and en = 1 the spread is 4, the blur 16 and the outer radius
    // 60, so the fade starts at (40 + 4 - 8) / 60 = 0.6.
    const double start = std::max(0.0, (r + spread - blur / 2) / outer);
    green.setAlphaF(0.3 + 0.4 * en);
    gradient.setColorAt(0, green);
    gradient.setColorAt(start, green);
    green.setAlphaF(0);
    gradient.setColorAt(1, green);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), outer, outer);
    p.end();
    return *cache.insert(key, glow);
}

} // namespace

// The radii for silent (minimum) and full energy (maximum). A 400 x 600 chart with 4 members gets
// 0.3 * 400 = 120 and 0.18 * 120 = 21.6. From nine members on both shrink by 8 / n after the
// clamping, so they may fall below the lower limits: 12 members get 80 and 14.4.
VoiceBubbleRadii voiceBubbleRadii(double width, double height, int n) {
    const double s = std::min(width, height);
    VoiceBubbleRadii radii;
    radii.maximum = std::clamp(0.3 * s, 40.0, 140.0);
    radii.minimum = std::clamp(0.18 * radii.maximum, 14.0, 26.0);
    if (n >= 9) {
        radii.maximum *= 8.0 / n;
        radii.minimum *= 8.0 / n;
    }
    return radii;
}

QHash<QString, QPointF>& VoiceBubbleChart::positions() {
    return sharedBubbleLayout().positions;
}

QHash<QString, double>& VoiceBubbleChart::energies() {
    return sharedBubbleLayout().energies;
}

VoiceBubbleChart::VoiceBubbleChart(QWidget* parent)
    : QWidget(parent)
    , _random([] { return QRandomGenerator::global()->generateDouble(); }) {
    setObjectName(QStringLiteral("voice_bubble_chart"));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setPaused(state != Qt::ApplicationActive); });
    // The signal reports only later changes, so the state at construction has to be read once
    // here.
    _paused = QGuiApplication::applicationState() != Qt::ApplicationActive;
}

VoiceBubbleChart::~VoiceBubbleChart() {
    // The periodic callback captures this chart, so it must not outlive it.
    if (_ticker)
        Clock::instance().cancel(_ticker);
}

void VoiceBubbleChart::setPaused(bool paused) {
    if (paused == _paused)
        return;
    _paused = paused;
    updateTicker();
}

// The one place that starts the ticker. Whoever changes _onScreen, _paused or _atRest calls it
// afterwards; calling it again with nothing changed does nothing, as a non-zero _ticker means one
// is running.
void VoiceBubbleChart::updateTicker() {
    // A minimised window's widgets stay visible but are hidden by the window system.
    const bool want = _onScreen && !_paused && !_atRest;
    if (want && !_ticker) {
        // A timer of its own rather than the frame clock: the steps need no display frames.
        _ticker = Clock::instance().periodic(kStepMs, this, [this] {
            // A step that changed nothing at all leaves the next one the same start, so every
            // later step would change nothing either, until the inputs or the size do.
            _atRest = !step() || settled();
            if (_atRest)
                updateTicker();
        });
    } else if (!want && _ticker) {
        Clock::instance().cancel(_ticker);
        _ticker = 0;
    }
}

void VoiceBubbleChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _onScreen = true;
    // A hidden chart is not stepped, and another may have moved the shared layout meanwhile.
    wake();
}

void VoiceBubbleChart::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _onScreen = false;
    updateTicker();
}

// The centre and the radii both depend on the size, so bubbles that had come to rest must be
// stepped again.
void VoiceBubbleChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
    wake();
}

// Rebuilding at once shows a new name, mute or camera mark without waiting for a tick. The
// energies change only in step(), hence the wake.
void VoiceBubbleChart::setInputs(const VoiceFigureInputs& inputs) {
    _in = inputs;
    rebuild();
    wake();
}

// Without a mark the next comparison in settled() can only record one, so a woken chart is not put
// to rest on a shape from before the change.
void VoiceBubbleChart::wake() {
    _atRest = false;
    _shapeMark.clear();
    updateTicker();
}

// Linear between the two radii: with 21.6 and 120, energy 0.5 gives 70.8. An identity without an
// energy gets the minimum.
double VoiceBubbleChart::radiusFor(const QString& id) const {
    return _radii.minimum + (_radii.maximum - _radii.minimum) * energies().value(id, 0);
}

// The radius of a circle around the bubble's centre that holds its label too. The label's lower
// corners lie w to the side and r + 2 below the centre, so r = 20 and w = 40 need sqrt(1600 +
// 484), about 45.7. This keeps labels apart as well as circles.
double VoiceBubbleChart::reachFor(const QString& id) const {
    const double r = radiusFor(id);
    const double w = _labelHalfWidths.value(id, 0);
    if (w <= 0)
        return r;
    return std::max(r, std::sqrt(w * w + (r + 2) * (r + 2)));
}

// Decides growth only. A participant for whom _in.forced() holds grows like a speaker, while the
// glow and the green border follow rawSpeaking() alone, as set in rebuild().
bool VoiceBubbleChart::speakingNow(const RoomParticipant& p) const {
    return _in.forced(p) || rawSpeaking(p, _in.isLocal(p), false);
}

// Runs one tick and tells whether anything changed; false lets the ticker stop. Energies come
// first, since the radii and thus the spacing depend on them, then departed and new members, then
// the simulation.
bool VoiceBubbleChart::step() {
    if (!isVisible())
        return false;
    QHash<QString, QPointF>& pos = positions();
    QHash<QString, double>& energy = energies();
    const bool anySpeaking = std::any_of(_in.participants.begin(), _in.participants.end(),
                                         [&](const RoomParticipant& p) { return speakingNow(p); });
    bool changed = false;
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants) {
        present.insert(p.identity);
        const double e = energy.value(p.identity, 0);
        // A speaker goes from 0 to 1 in about 40 steps and shrinks back in about 84, but only
        // while somebody else speaks. When the whole room is silent every bubble keeps its size.
        const double next = speakingNow(p) ? std::clamp(e + 0.025, 0.0, 1.0)
                            : anySpeaking  ? std::clamp(e - 0.012, 0.0, 1.0)
                                           : e;
        // A speaker already at 1 or a listener at 0 counts as unchanged; otherwise the chart could
        // not come to rest during steady speech.
        if (std::abs(next - e) > 0.001) {
            energy.insert(p.identity, next);
            changed = true;
        }
    }
    for (auto it = energy.begin(); it != energy.end();)
        it = present.contains(it.key()) ? std::next(it) : energy.erase(it);
    for (auto it = pos.begin(); it != pos.end();)
        it = present.contains(it.key()) ? std::next(it) : pos.erase(it);
    for (auto it = _labelHalfWidths.begin(); it != _labelHalfWidths.end();)
        it = present.contains(it.key()) ? std::next(it) : _labelHalfWidths.erase(it);
    for (const RoomParticipant& p : _in.participants)
        if (!pos.contains(p.identity)) {
            // Up to 5 px off the centre on each axis, for an identity the shared layout lacks.
            // Members that rebuild() has put exactly on the centre are parted by simulate()
            // instead.
            pos.insert(p.identity, _centre + QPointF(10 * (_random() - 0.5), 10 * (_random() - 0.5)));
            changed = true;
        }
    if (changed)
        _shapeMark.clear();
    // A chart without an area has no room to lay anything out in.
    if (_centre.x() <= 0 || _centre.y() <= 0)
        return changed;
    const std::vector<QPointF> before = layout();
    std::vector<QPointF> at = before;
    const bool moved = simulate(at);
    // The new places must be stored before rebuild() or place() runs, as both read them from the
    // shared layout.
    for (int i = 0; i < _in.participants.size(); ++i)
        pos.insert(_in.participants[i].identity, at[i]);
    // Only a change of size or of the room gives a bubble new facts; the pull and the
    // spacing of settled bubbles move them at every step without moving them on screen.
    if (changed)
        rebuild();
    else if (moved)
        place();
    // Compared exactly: a layout that still creeps, however little, is still on its way.
    for (std::size_t i = 0; i < at.size(); ++i)
        if (at[i].x() != before[i].x() || at[i].y() != before[i].y())
            return true;
    return changed;
}

QStringList VoiceBubbleChart::identities() const {
    QStringList ids;
    for (const RoomParticipant& p : _in.participants)
        ids << p.identity;
    return ids;
}

// In the order of _in.participants, as identities() is; simulate() and step() rely on equal
// indexes meaning the same member.
std::vector<QPointF> VoiceBubbleChart::layout() const {
    std::vector<QPointF> at;
    for (const RoomParticipant& p : _in.participants)
        at.push_back(positions().value(p.identity));
    return at;
}

// Moves the given places by one step: a pull to the centre, then spacing, then the walls. It
// leaves the shared layout alone, so comesBack() can use it for a trial. The places must match the
// participants in count and order.
bool VoiceBubbleChart::simulate(std::vector<QPointF>& at) {
    const QStringList ids = identities();
    if (ids.isEmpty())
        return false;
    if (ids.size() == 1) {
        // A lone bubble covers a fifth of the remaining way per step, from 10 px off to 8, then
        // 6.4, and stops within half a pixel; without that limit it would creep on for long.
        if (lengthOf(_centre - at[0]) > 0.5) {
            at[0] += (_centre - at[0]) * 0.2;
            return true;
        }
        return false;
    }
    bool moved = false;
    // Sizes and labels hold during a step: each bubble's reach is worked out once, not per pair.
    std::vector<double> reach;
    for (const QString& id : ids)
        reach.push_back(reachFor(id));
    for (QPointF& p : at)
        if (lengthOf(_centre - p) > 1) {
            p += (_centre - p) * 0.03;
            moved = true;
        }
    // Parting one pair can push either bubble into a third, so the pairs are gone over several
    // times. Overlap that remains is worked off in later steps.
    for (int pass = 0; pass < 5; ++pass)
        for (std::size_t a = 0; a < at.size(); ++a)
            for (std::size_t b = a + 1; b < at.size(); ++b) {
                QPointF d = at[a] - at[b];
                double dist = lengthOf(d);
                const double minimum = reach[a] + reach[b] + 3;
                if (dist < 0.1) {
                    // Coinciding bubbles part along a random direction.
                    const double angle = _random() * 2 * std::numbers::pi;
                    d = QPointF(std::cos(angle), std::sin(angle));
                    dist = 0.1;
                }
                if (dist < minimum) {
                    // Each bubble takes half of the missing distance. Reaches of 30 and 40 need 73
                    // px; at 63 px apart, both move 5 px outwards.
                    const double push = (minimum - dist) / 2;
                    const QPointF shift = d / dist * push;
                    at[a] += shift;
                    at[b] -= shift;
                    moved = true;
                }
            }
    for (int i = 0; i < ids.size(); ++i) {
        const double r = radiusFor(ids[i]);
        QPointF& p = at[i];
        const QPointF before = p;
        // Twice the centre is the chart's width, so r = 20 in 300 px keeps x between 20 and 280. A
        // bubble wider than the chart is centred, because std::clamp needs its lower bound not to
        // exceed the upper. The walls come last and so win over the spacing.
        p.setX(2 * r > 2 * _centre.x() ? _centre.x() : std::clamp(p.x(), r, 2 * _centre.x() - r));
        p.setY(2 * r > 2 * _centre.y() ? _centre.y() : std::clamp(p.y(), r, 2 * _centre.y() - r));
        if (p != before)
            moved = true;
    }
    return moved;
}

// Distances to the centre and between pairs, so a layout that merely turns around the centre keeps
// its shape. Three bubbles give 3 + 3 = 6 values.
std::vector<double> VoiceBubbleChart::shapeOf(const std::vector<QPointF>& at) const {
    std::vector<double> shape;
    for (std::size_t a = 0; a < at.size(); ++a) {
        shape.push_back(lengthOf(at[a] - _centre));
        for (std::size_t b = a + 1; b < at.size(); ++b)
            shape.push_back(lengthOf(at[a] - at[b]));
    }
    return shape;
}

// Finds layouts that never stop moving exactly but no longer change shape. It compares once every
// kSettleSteps calls, and the costly trial in comesBack() runs only if the shape has held since
// the last mark.
bool VoiceBubbleChart::settled() {
    if (++_stepsSinceMark < kSettleSteps)
        return false;
    _stepsSinceMark = 0;
    const std::vector<QPointF> at = layout();
    const std::vector<double> shape = shapeOf(at);
    const bool held = !_shapeMark.empty() && farthestApart(shape, _shapeMark) < kHeldPx;
    _shapeMark = shape;
    return held && comesBack(at);
}

// Tells a stable layout from one that is only balanced for the moment: every bubble is nudged, the
// simulation runs on, and the old shape must return. The places are taken by value, so the trial
// never shows on screen.
bool VoiceBubbleChart::comesBack(std::vector<QPointF> at) {
    const std::vector<double> shape = shapeOf(at);
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Each bubble its own way (golden-angle turns), so that no way out of the layout is missed.
        const double angle = double(i) * 2.399963229728653;
        at[i] += QPointF(std::cos(angle), std::sin(angle)) * kPushPx;
    }
    for (int i = 0; i < kComeBackSteps; ++i)
        simulate(at);
    return farthestApart(shapeOf(at), shape) < kBackPx;
}

QList<VoiceBubble*> VoiceBubbleChart::bubbles() const {
    QList<VoiceBubble*> shown;
    for (const RoomParticipant& p : _in.participants)
        if (VoiceBubble* bubble = _bubbles.value(p.identity))
            shown << bubble;
    return shown;
}

// Brings the bubble widgets in line with the inputs: creates missing ones, refreshes the rest and
// deletes those of departed members. The centre and radii are set first, as radiusFor() reads them
// in the loop.
void VoiceBubbleChart::rebuild() {
    ++_rebuilds;
    // The chart itself draws only the glows of speaking bubbles; a bubble repaints what it covers
    // and leaves when it changes or moves.
    QRegion glows;
    _centre = QPointF(width() / 2.0, height() / 2.0);
    _radii = voiceBubbleRadii(width(), height(), int(_in.participants.size()));
    QHash<QString, QPointF>& pos = positions();
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants) {
        present.insert(p.identity);
        if (!pos.contains(p.identity))
            pos.insert(p.identity, _centre);
        // A reference to the hash slot, so a new bubble is stored by the assignment below.
        VoiceBubble*& bubble = _bubbles[p.identity];
        if (!bubble) {
            bubble = new VoiceBubble(this);
            new VoiceMemberGestures(bubble, {}, {}, false);
        }
        const bool glowedBefore = bubble->facts().speaking;
        // Taken before the bubble changes, because the old glow has to be erased as well as the
        // new one drawn.
        const QRect glowBefore = bubble->glowArea();
        VoiceBubble::Facts facts;
        facts.identity = p.identity;
        facts.name = _in.nameOf(p);
        facts.avatarUrl = _in.avatarOf(p.identity);
        facts.hatId = _in.hatOf(p.identity);
        facts.radius = radiusFor(p.identity);
        facts.energy = energies().value(p.identity, 0);
        facts.speaking = rawSpeaking(p, _in.isLocal(p), false);
        facts.muted = !_in.micOn.contains(p.identity);
        facts.camera = _in.cameras.contains(p.identity);
        facts.sharing = _in.sharingIds.contains(p.identity);
        const int marks = int(facts.muted) + int(facts.camera) + int(facts.sharing);
        const double half = VoiceBubble::labelHalfWidth(font(), facts.name, marks, facts.radius);
        _labelHalfWidths.insert(p.identity, half);
        bool changed = bubble->setFacts(facts, half);
        bubble->setCameraStream(facts.camera && _in.cameraStream ? _in.cameraStream(p) : nullptr, _in.isLocal(p));
        // Must follow setFacts(), which may resize the bubble and so shift the circle's centre
        // within it.
        if (follow(*bubble, pos.value(p.identity)))
            changed = true;
        if (changed && (glowedBefore || facts.speaking))
            glows += glowBefore.united(bubble->glowArea());
        bubble->findChild<VoiceMemberGestures*>(QString(), Qt::FindDirectChildrenOnly)
            ->setActions(_in.watchActionFor(p), _in.menuActionFor(p), _in.narrow);
        // A child created after its parent was shown stays hidden until it is shown itself.
        bubble->show();
    }
    for (auto it = _bubbles.begin(); it != _bubbles.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // The chart must repaint the glow a leaving speaker had, and its area is known only until
        // the bubble is deleted.
        if (it.value()->facts().speaking)
            glows += it.value()->glowArea();
        delete it.value();
        it = _bubbles.erase(it);
    }
    if (!glows.isEmpty())
        update(glows);
}

// The cheaper path for steps that only move bubbles: no facts, labels or gestures are worked out
// again.
void VoiceBubbleChart::place() {
    ++_rebuilds;
    QRegion glows;
    for (const RoomParticipant& p : _in.participants) {
        VoiceBubble* bubble = _bubbles.value(p.identity);
        if (!bubble)
            continue;
        const QRect glowBefore = bubble->glowArea();
        if (follow(*bubble, positions().value(p.identity)) && bubble->facts().speaking)
            glows += glowBefore.united(bubble->glowArea());
    }
    if (!glows.isEmpty())
        update(glows);
}

bool VoiceBubbleChart::follow(VoiceBubble& bubble, const QPointF& centre) {
    // Rounding each place to the nearest pixel moved a bubble to and fro, and repainted it,
    // whenever its place wavered across the middle of a pixel; it follows its place once that
    // is a pixel or more away.
    const QPointF topLeft = centre - bubble.circleCentre();
    const QPointF off = topLeft - bubble.pos();
    if (std::abs(off.x()) < 1 && std::abs(off.y()) < 1)
        return false;
    // From x = 100, a target of 100.8 leaves the bubble where it is and 101.2 moves it to 101.
    bubble.move(topLeft.toPoint());
    return true;
}

void VoiceBubbleChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (VoiceBubble* bubble : bubbles()) {
        if (!bubble->facts().speaking)
            continue;
        const QPixmap& glow = bubbleGlow(bubble->shownRadius(), bubble->facts().energy);
        // Taken from the widget rather than the shared layout, so the glow stays centred on a
        // bubble that lags its place by a fraction of a pixel.
        const QPointF centre = bubble->pos() + bubble->circleCentre();
        p.drawPixmap(centre - QPointF(glow.width() / 2.0, glow.height() / 2.0), glow);
    }
}

VoiceBubble::VoiceBubble(QWidget* parent)
    : QWidget(parent)
    , _radius(new EasedValue(kResizeMs, QEasingCurve::OutCubic, this)) {
    // Runs as the radius eases towards its target. The size is fitted first because the camera's
    // circle is placed by the new centre; a speaker's glow lies outside the bubble, so the parent
    // has to repaint it.
    connect(_radius, &EasedValue::changed, this, [this] {
        fit();
        layoutCamera();
        update();
        if (_overlay)
            _overlay->update();
        if (_facts.speaking && parentWidget())
            parentWidget()->update(glowArea());
    });
}

QFont VoiceBubble::labelFont(const QFont& base, double radius) {
    QFont font = base;
    font.setPixelSize(radius > 30 ? 10 : 8);
    font.setWeight(QFont::DemiBold);
    return font;
}

double VoiceBubble::labelHalfWidth(const QFont& base, const QString& name, int marks, double radius) {
    // Every step of the chart asks again for every bubble: shaping the same names 20 times a
    // second was most of what a silent room cost the interface thread.
    static QHash<std::pair<QString, QString>, double> widths;
    const QFont font = labelFont(base, radius);
    const std::pair<QString, QString> key{font.key(), name};
    auto it = widths.constFind(key);
    if (it == widths.cend()) {
        if (widths.size() > 512)
            widths.clear();
        it = widths.insert(key, std::min(96.0, QFontMetricsF(font).horizontalAdvance(name)));
    }
    // The 10 is 5 px of padding on either side, and each mark takes an 8 px icon and a 2 px gap. A
    // 50 px name with two marks gives (50 + 10 + 20) / 2 = 40.
    return (*it + 10 + 10 * marks) / 2;
}

// Mute wins over speech, and speech over sharing.
QColor VoiceBubble::borderColour(const Facts& f) {
    if (f.muted)
        return AppColors::isLight() ? QColor::fromRgba(0xFF8A8D93) : QColor::fromRgba(0xFF616161);
    if (f.speaking)
        return QColor::fromRgba(kBubbleGreen);
    if (f.sharing)
        return QColor::fromRgba(kBubbleBlue);
    return AppColors::textTertiary();
}

double VoiceBubble::borderWidth(const Facts& f) {
    return f.speaking ? 2.5 : f.sharing ? 2 : 1.5;
}

double VoiceBubble::shownRadius() const {
    return _radius->value();
}

// The circle touches the top of the widget; the spare 2 px of height lie below it, for the label
// that hangs over its edge.
QPointF VoiceBubble::circleCentre() const {
    return {width() / 2.0, _boxRadius};
}

// In the parent's coordinates, so the chart can pass it straight to update().
QRect VoiceBubble::glowArea() const {
    // At most 1 + 3 + 8 + 8 beyond the circle.
    return geometry().adjusted(-22, -22, 22, 22);
}

// Returns whether anything was taken over, which rebuild() uses to decide on repainting the glow.
// The radius only gets a new target here and eases towards it.
bool VoiceBubble::setFacts(const Facts& facts, double labelHalfWidth) {
    setObjectName(QStringLiteral("bubble_") + facts.identity);
    if (facts == _facts && labelHalfWidth == _labelHalfWidth && !size().isEmpty())
        return false;
    _facts = facts;
    _labelHalfWidth = labelHalfWidth;
    _radius->setTarget(facts.radius);
    fit();
    layoutCamera();
    update();
    if (_overlay)
        _overlay->update();
    return true;
}

// Sizes the widget for the larger of the target and the shown radius: growing from 40 to 60 takes
// the room for 60 at once, shrinking gives it up bit by bit, so the circle is never cut off.
void VoiceBubble::fit() {
    const double box = std::max(_facts.radius, shownRadius());
    const QSize size(int(std::ceil(2 * std::max(box, _labelHalfWidth))), int(std::ceil(2 * box + 2)));
    if (box == _boxRadius && size == this->size())
        return;
    // The circle's centre on the chart is read before the box changes and restored afterwards;
    // otherwise the bubble would jump as it resizes.
    const QPointF centre = pos() + circleCentre();
    _boxRadius = box;
    resize(size);
    move((centre - circleCentre()).toPoint());
    if (_overlay)
        _overlay->setGeometry(rect());
}

void VoiceBubble::setCameraStream(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror) {
    if (!VoiceCameraView::replace(_camera, std::move(stream), mirror, this))
        return;
    if (_camera) {
        // The camera view is a child and covers what the bubble paints itself, so border and label
        // need a widget above it. The overlay is made once and kept, and draws nothing while no
        // video shows.
        if (!_overlay)
            _overlay = new VoiceCameraOverlay(
                [this](QPainter& p) {
                    if (showsCamera())
                        paintFront(p);
                },
                this);
        // When video appears or goes, the border and label pass between the bubble and the
        // overlay, so both must repaint.
        connect(_camera, &VoiceCameraView::videoShownChanged, this, [this] {
            update();
            _overlay->update();
        });
        _overlay->setGeometry(rect());
        _overlay->show();
        layoutCamera();
    }
    update();
}

bool VoiceBubble::showsCamera() const {
    return _camera && _camera->showsVideo();
}

// Fits the video inside the border and raises the overlay above it again. Relies on
// setCameraStream() having made the overlay before a camera is laid out.
void VoiceBubble::layoutCamera() {
    if (!_camera)
        return;
    QPainterPath circle;
    const double r = std::max(1.0, shownRadius() - borderWidth(_facts));
    circle.addEllipse(circleCentre(), r, r);
    _camera->placeIn(circle);
    _overlay->raise();
}

// The front is painted here only without video; with video the overlay does it, so the translucent
// label is never drawn twice.
void VoiceBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBack(p);
    if (!showsCamera())
        paintFront(p);
}

void VoiceBubble::paintBack(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double r = shownRadius();
    const QPointF c = circleCentre();
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::cardBackground());
    p.drawEllipse(c, r, r);
    if (showsCamera())
        return;
    UserAvatarSpec avatar;
    avatar.name = _facts.name;
    avatar.radius = std::max(1.0, r - borderWidth(_facts));
    avatar.avatarUrl = _facts.avatarUrl;
    UserAvatar::dress(avatar, _facts.identity, _facts.hatId);
    UserAvatar::paint(p, c - QPointF(avatar.radius, avatar.radius), avatar, ImageStore::instance());
}

void VoiceBubble::paintFront(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing);
    const double r = shownRadius();
    const QPointF c = circleCentre();
    const double border = borderWidth(_facts);
    p.setPen(QPen(borderColour(_facts), border));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so drawing half a border further in puts the outer edge exactly on
    // r.
    p.drawEllipse(c, r - border / 2, r - border / 2);

    const QFont font = labelFont(p.font(), r);
    const QFontMetricsF metrics(font);
    const double pillHeight = metrics.height() + 4;
    // The label's lower edge lies 2 px below the circle, matching the height in fit() and the
    // corners reckoned in reachFor().
    const QRectF pill(c.x() - _labelHalfWidth, c.y() + r + 2 - pillHeight, 2 * _labelHalfWidth, pillHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 178));
    p.drawRoundedRect(pill, 6, 6);
    double x = pill.left() + 5;
    const double iconTop = pill.center().y() - 4;
    const auto mark = [&](VoiceGlyph glyph, QRgb colour) {
        paintVoiceGlyph(p, glyph, QRectF(x, iconTop, 8, 8), QColor::fromRgba(colour));
        x += 10;
    };
    if (_facts.muted)
        mark(VoiceGlyph::micOff, 0xFFF44336);
    if (_facts.camera)
        mark(VoiceGlyph::camera, kBubbleGreen);
    if (_facts.sharing)
        mark(VoiceGlyph::share, kBubbleBlue);
    p.setFont(font);
    p.setPen(Qt::white);
    // What the marks leave free. A 120 px name counts as 96 in labelHalfWidth(), so with one mark
    // the label is 116 wide, 96 remain for the text, and the name is cut with an ellipsis.
    const double textWidth = std::max(0.0, pill.right() - 5 - x);
    p.drawText(QRectF(x, pill.top(), textWidth, pill.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(_facts.name, Qt::ElideRight, textWidth));
}

} // namespace belmiq
