/*
 * Draws one moving wave per participant, with a row of name chips below. setInputs replaces the
 * participants and refreshes colours and chips; while the view is shown, a frame clock calls tick,
 * which eases levels, advances phases, rebuilds the strokes and requests a repaint of the band
 * they touch. The canvas fetches those strokes through a callback and rasterises them, so it holds
 * no participant state. Chips paint themselves from a Facts snapshot that rebuildChips hands them,
 * and layoutChips divides the height between canvas and chips.
 */
#include "features/voice/widgets/voice_wave_view.h"

#include "core/constants/app_colors.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "shared/avatar/user_avatar.h"
#include "shared/hats/hat_tints.h"
#include "shared/utils/eased_value.h"
#include "shared/utils/frame_clock.h"
#include "shared/widgets/cached_image.h"

#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kWaveChipHeight = 30;
constexpr int kWaveChipGap = 8;

// The canvas only paints; the view owns the levels and phases it draws. It writes the rows it
// is asked to repaint into its own opaque picture and puts that on the screen unscaled.
class WaveCanvas : public QWidget {
public:
    // The callback returns a reference to the view's cached list, so a paint does not copy the
    // strokes.
    explicit WaveCanvas(std::function<const QList<WaveStroke>&(const QSizeF&)> strokes, QWidget* parent)
        : QWidget(parent)
        , _strokes(std::move(strokes)) {
        setObjectName(QStringLiteral("voice_wave_canvas"));
        // The canvas paints every pixel of what it repaints, on the room's own background, so
        // nothing below is painted first: that fill of the band would cost as much as the waves.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const double dpr = devicePixelRatioF();
        const QRect area = event->rect();
        // Rounds outwards to whole device rows so a fractional scale leaves no stale edge. At 1.5,
        // logical rows 5 and 6 span 7.5 to 10.5 and become rows 7 up to but not including 11.
        // QRect::bottom() is the last row inside, hence the + 1.
        const int from = int(std::floor(area.top() * dpr));
        const int to = int(std::ceil((area.bottom() + 1) * dpr));
        _raster.paint(QSizeF(size()), dpr, from, to, AppColors::divider(), _strokes(QSizeF(size())),
                      AppColors::background());
        const QImage& picture = _raster.image();
        // Rounding up may also run past the picture, so the row count below is cut to its height.
        if (picture.isNull() || from >= picture.height())
            return;
        const int rows = std::min(to, picture.height()) - from;
        // Opaque pixels: copied, not blended.
        QImage band(picture.constScanLine(from), picture.width(), rows, picture.bytesPerLine(), QImage::Format_RGB32);
        // The band borrows the raster's pixels without copying them, so it must be drawn before
        // the raster paints again. The ratio makes one picture pixel cover one device pixel.
        band.setDevicePixelRatio(dpr);
        // Dividing by the ratio puts the band back on its own device row: row 7 at 1.5 is drawn at
        // 4.67, which scales to 7.
        QPainter(this).drawImage(QPointF(0, from / dpr), band);
    }

private:
    std::function<const QList<WaveStroke>&(const QSizeF&)> _strokes;
    WaveRaster _raster;
};

QColor waveAlpha(QColor colour, double alpha) {
    colour.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return colour;
}

} // namespace

VoiceWaveView::VoiceWaveView(QWidget* parent)
    : QWidget(parent)
    , _canvas(new WaveCanvas([this](const QSizeF& size) -> const QList<WaveStroke>& { return strokesFor(size); },
                             this))
    , _chipArea(new QWidget(this)) {
    setObjectName(QStringLiteral("voice_wave_view"));
    _chipArea->setObjectName(QStringLiteral("voice_wave_chips"));
}

VoiceWaveView::~VoiceWaveView() {
    // The clock's callback captures this view, so it must be stopped before the members it uses
    // are gone.
    stopTicker();
}

void VoiceWaveView::setInputs(const VoiceFigureInputs& inputs) {
    _in = inputs;
    QStringList ids;
    for (const RoomParticipant& p : _in.participants)
        ids << p.identity;
    // Comes before rebuildChips, which copies the assigned colours into the chips.
    _colours.sync(ids);
    rebuildChips();
    _canvas->setVisible(!_in.participants.isEmpty());
    _chipArea->setVisible(!_in.participants.isEmpty());
    layoutChips();
}

void VoiceWaveView::startTicker() {
    // A zero handle means not listening; the check keeps a repeated show from registering a second
    // callback.
    if (!_ticker)
        _ticker = FrameClock::instance().listen(this, [this](qint64 elapsed) { tick(elapsed); });
}

void VoiceWaveView::stopTicker() {
    if (_ticker)
        FrameClock::instance().stop(_ticker);
    _ticker = 0;
    // The next run starts its own time.
    _lastElapsedMs = 0;
}

void VoiceWaveView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startTicker();
}

void VoiceWaveView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopTicker();
}

void VoiceWaveView::tick(qint64 elapsedMs) {
    // A long stall is cut to kMaxStepSeconds so the waves do not leap, and a clock that appears to
    // run backwards counts as no time.
    const double dt = std::clamp(double(elapsedMs - _lastElapsedMs) / 1000.0, 0.0, kMaxStepSeconds);
    _lastElapsedMs = elapsedMs;
    QSet<QString> speaking;
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants) {
        const QString& id = p.identity;
        present.insert(id);
        const double s = speechLevel(p, _in.isLocal(p), _in.forced(p));
        if (s > 0)
            speaking.insert(id);
        double level = _levels.value(id, 0);
        // Levels rise fast and fall slowly. In a 1/60 s frame about 23 % of the gap is closed on
        // the way up and about 4 % on the way down; the cap at 1 keeps a long step from
        // overshooting the target.
        const double rate = s > level ? 14 : 2.5;
        level += (s - level) * std::min(rate * dt, 1.0);
        _levels.insert(id, level);
        // Speed and starting phase depend on the identity, so waves need not move in step.
        // Loudness speeds a wave up: at level 1 it advances 3.5 times as fast as at level 0.
        const double speed = stableUnit(id, 2) * 1.4 + 1.4;
        double phase = _phases.contains(id) ? _phases.value(id) : stableUnit(id, 3) * kTwoPi;
        phase += speed * dt * (level * 2.5 + 1);
        _phases.insert(id, phase);
    }
    // Drops the state of people who left, so someone who returns starts from level 0 again. erase
    // returns the following iterator, which is why the loop header does not advance it.
    for (auto* table : {&_levels, &_phases})
        for (auto it = table->begin(); it != table->end();)
            it = present.contains(it.key()) ? std::next(it) : table->erase(it);
    ++_frames;
    // Only the band the waves reach now or reached last frame changes.
    const QSizeF canvas(_canvas->size());
    const double mid = canvas.height() / 2;
    double reach = 0;
    // Recording the size along with the strokes lets the coming paint reuse this list through
    // strokesFor instead of building it again.
    _strokesSize = canvas;
    _strokes = strokes(canvas);
    for (const WaveStroke& wave : std::as_const(_strokes))
        reach = std::max(reach, WaveRaster::reach(wave, mid));
    const QRect band = QRectF(0, mid - reach, canvas.width(), 2 * reach).toAlignedRect() & _canvas->rect();
    // The previous band is included because old wave pixels outside the new one must be painted
    // over: after a band of rows 30 to 70, one of 40 to 60 still repaints 30 to 70.
    _canvas->update(band | _band);
    _band = band;
    // Levels change from frame to frame but chips depend on who speaks, so they are rebuilt just
    // when that set changes. The set is stored first because rebuildChips reads it.
    if (speaking != _speaking) {
        _speaking = speaking;
        rebuildChips();
    }
}

namespace {

// sin of an angle that grows by the same step at each point, turned on by one rotation instead
// of a sine call per point: the waves' points are every frame's largest share of sines.
class TurningAngle {
public:
    // The start and step need four sine and cosine calls here; turn() then uses just
    // multiplication and addition. Start 0 with a step of a quarter turn yields 0, 1, 0.
    TurningAngle(double start, double step)
        : _sin(std::sin(start))
        , _cos(std::cos(start))
        , _stepSin(std::sin(step))
        , _stepCos(std::cos(step)) {}
    double sin() const { return _sin; }
    void turn() {
        // The new sine waits in a local because the new cosine still needs the old sine.
        const double s = _sin * _stepCos + _cos * _stepSin;
        _cos = _cos * _stepCos - _sin * _stepSin;
        _sin = s;
    }

private:
    double _sin, _cos, _stepSin, _stepCos;
};

} // namespace

QList<QPointF> VoiceWaveView::wavePoints(const QString& id, double level, double phase, const QSizeF& size) {
    QList<QPointF> points;
    const double w = size.width();
    const double h = size.height();
    // An empty canvas yields no points, which also keeps the 3 / w below from dividing by zero.
    if (w <= 0 || h <= 0)
        return points;
    const double mid = h / 2;
    // Total angle across the full width: a stableUnit value of 0.5 gives 2 full turns.
    const double f = (stableUnit(id, 1) * 1.6 + 1.2) * kTwoPi;
    // A silent wave keeps a small ripple. At height 200 the amplitude is 3.36 px at level 0 and 84
    // px at level 1.
    const double amplitude = h * 0.42 * (level * 0.96 + 0.04);
    // The squared envelope is zero at both ends, which pins the wave to the middle line there. The
    // weights add up to 1, so the curve stays within the amplitude.
    const auto y = [&](double envelopeSin, double first, double second) {
        return mid + amplitude * envelopeSin * envelopeSin * (0.72 * first + 0.28 * second);
    };
    // Points every 3 px, the last one on the right edge.
    const double du = 3 / w;
    TurningAngle envelope(0, du * std::numbers::pi);
    TurningAngle first(phase, du * f);
    // The phase enters with the opposite sign, so this finer wave drifts against the first one.
    TurningAngle second(-phase * 1.3, du * f * 2.3);
    points.reserve(int(w / 3) + 2);
    double x = 0;
    for (; x <= w; x += 3) {
        points << QPointF(x, y(envelope.sin(), first.sin(), second.sin()));
        envelope.turn();
        first.turn();
        second.turn();
    }
    // The loop stops on a multiple of 3, so the right edge is added with directly computed sines
    // at the full angles. For width 10 the points lie at 0, 3, 6, 9 and 10.
    if (x <= w + 3)
        points << QPointF(w, y(std::sin(std::numbers::pi), std::sin(f + phase), std::sin(f * 2.3 - phase * 1.3)));
    return points;
}

QList<WaveStroke> VoiceWaveView::strokes(const QSizeF& size) const {
    QList<WaveStroke> waves;
    for (const RoomParticipant& participant : _in.participants) {
        const QString& id = participant.identity;
        waves.append({wavePoints(id, levelOf(id), phaseOf(id), size), _colours.of(id), levelOf(id)});
    }
    // The loudest wave last, on top.
    std::stable_sort(waves.begin(), waves.end(),
                     [](const WaveStroke& a, const WaveStroke& b) { return a.level < b.level; });
    return waves;
}

// Rebuilds just when the size differs, as when a resize paints before the next tick. New inputs do
// not invalidate the list, so a newcomer's wave appears with the next tick or size change.
const QList<WaveStroke>& VoiceWaveView::strokesFor(const QSizeF& size) {
    if (size != _strokesSize) {
        _strokesSize = size;
        _strokes = strokes(size);
    }
    return _strokes;
}

// Follows the participants' order, which is the order the layout places them in, and skips anyone
// who has no chip yet.
QList<VoiceWaveChip*> VoiceWaveView::chips() const {
    QList<VoiceWaveChip*> shown;
    for (const RoomParticipant& p : _in.participants)
        if (VoiceWaveChip* chip = _chips.value(p.identity))
            shown << chip;
    return shown;
}

void VoiceWaveView::rebuildChips() {
    ++_chipRebuilds;
    QSet<QString> present;
    for (const RoomParticipant& p : _in.participants) {
        present.insert(p.identity);
        // operator[] inserts a null entry for a new identity, and assigning through the reference
        // fills it. The reference must not be used after a further insertion into _chips.
        VoiceWaveChip*& chip = _chips[p.identity];
        if (!chip) {
            chip = new VoiceWaveChip(_chipArea);
            // Created once with empty actions; the real ones are set below on each rebuild, since
            // they depend on the current inputs.
            new VoiceMemberGestures(chip, {}, {}, false);
        }
        VoiceWaveChip::Facts facts;
        facts.identity = p.identity;
        facts.name = _in.nameOf(p);
        facts.colour = _colours.of(p.identity);
        facts.avatarUrl = _in.avatarOf(p.identity);
        facts.hatId = _in.hatOf(p.identity);
        // Comes from the last tick, so a new participant's chip starts as not speaking.
        facts.speaking = _speaking.contains(p.identity);
        facts.micMuted = !_in.micOn.contains(p.identity);
        facts.sharing = _in.sharingIds.contains(p.identity);
        chip->setFacts(facts);
        // The result is used without a null check, so the gestures object has to remain a direct
        // child of its chip.
        chip->findChild<VoiceMemberGestures*>(QString(), Qt::FindDirectChildrenOnly)
            ->setActions(_in.watchActionFor(p), _in.menuActionFor(p), _in.narrow);
        chip->show();
    }
    for (auto it = _chips.begin(); it != _chips.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Removes the chip from the chip area at once and takes its gestures child with it.
        delete it.value();
        it = _chips.erase(it);
    }
    layoutChips();
}

void VoiceWaveView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChips();
}

// Chips wrap over as many centred lines as they need, below a canvas that takes the rest.
void VoiceWaveView::layoutChips() {
    const int w = width();
    // Starts with one empty line so that last() is valid for the first chip.
    QList<QList<VoiceWaveChip*>> lines(1);
    int lineWidth = 0;
    for (VoiceWaveChip* chip : chips()) {
        // The 16 is an 8 px margin on either side. The same capped width is computed again in both
        // placing loops and must agree with this one, or lines would overflow or sit off centre.
        const int cw = std::min(chip->sizeHint().width(), std::max(1, w - 16));
        // An empty line takes its chip whatever the width, so no blank lines arise. At width 300
        // there is room for 284: chips of 100 and 100 fill 208, and one of 80 would make 296, so
        // it wraps.
        if (!lines.last().isEmpty() && lineWidth + kWaveChipGap + cw > w - 16) {
            lines << QList<VoiceWaveChip*>();
            lineWidth = 0;
        }
        lineWidth += (lines.last().isEmpty() ? 0 : kWaveChipGap) + cw;
        lines.last() << chip;
    }
    // Two lines need 2 * 30 + 8 + 16 = 84 px, the 16 being the padding above and below. Without
    // chips the canvas gets the full height.
    const int chipsHeight =
        chips().isEmpty() ? 0
                          : int(lines.size()) * kWaveChipHeight + (int(lines.size()) - 1) * kWaveChipGap + 16;
    const int canvasHeight = std::max(0, height() - chipsHeight);
    _canvas->setGeometry(0, 0, w, canvasHeight);
    _chipArea->setGeometry(0, canvasHeight, w, chipsHeight);
    int y = 8;
    for (const QList<VoiceWaveChip*>& line : std::as_const(lines)) {
        int total = 0;
        // A total of zero marks the first chip of the line, which has no gap before it.
        for (VoiceWaveChip* chip : line)
            total += std::min(chip->sizeHint().width(), std::max(1, w - 16)) + (total ? kWaveChipGap : 0);
        int x = (w - total) / 2;
        for (VoiceWaveChip* chip : line) {
            const int cw = std::min(chip->sizeHint().width(), std::max(1, w - 16));
            chip->setGeometry(x, y, cw, kWaveChipHeight);
            x += cw + kWaveChipGap;
        }
        y += kWaveChipHeight + kWaveChipGap;
    }
}

VoiceWaveChip::VoiceWaveChip(QWidget* parent)
    : QWidget(parent)
    , _look(new EasedValue(kFadeMs, QEasingCurve::Linear, this)) {
    // The fade repaints the chip by itself as the value moves.
    connect(_look, &EasedValue::changed, this, qOverload<>(&QWidget::update));
}

double VoiceWaveChip::speakingLook() const {
    return _look->value();
}

void VoiceWaveChip::setFacts(const Facts& facts) {
    if (facts == _facts)
        return;
    // Compared before _facts is overwritten. Just these three fields enter sizeHint; colour,
    // avatar and speaking need a repaint but no new geometry.
    const bool resized =
        facts.name != _facts.name || facts.micMuted != _facts.micMuted || facts.sharing != _facts.sharing;
    _facts = facts;
    _look->setTarget(facts.speaking ? 1 : 0);
    setObjectName(QStringLiteral("wave_") + facts.identity);
    if (resized)
        updateGeometry();
    update();
}

namespace {

QFont waveChipFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QSize VoiceWaveChip::sizeHint() const {
    const QFontMetrics metrics(waveChipFont(font()));
    // A little slack: the painter's metrics may round a pixel wider than these.
    const int name = std::min(140, metrics.horizontalAdvance(_facts.name) + 4);
    const int marks = (_facts.micMuted ? 18 : 0) + (_facts.sharing ? 18 : 0);
    // Left inset, avatar, gap, name, marks and right padding, matching the offsets in paintEvent.
    // A name of 60 px with one mark gives 4 + 22 + 6 + 60 + 18 + 12 = 122.
    return {4 + 22 + 6 + name + marks + 12, kWaveChipHeight};
}

void VoiceWaveChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by a pixel so the outline, up to 1.5 px wide and centred on the edge, is not clipped.
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = _facts.speaking;
    const double look = speakingLook();
    p.setPen(QPen(waveAlpha(_facts.colour, 0.35 + 0.55 * look), 1 + 0.5 * look));
    p.setBrush(waveAlpha(_facts.colour, 0.08 + 0.14 * look));
    // At the usual height the pill is 28 px high, so the radius is 14 and the ends are half
    // circles.
    p.drawRoundedRect(pill, std::min(20.0, pill.height() / 2), std::min(20.0, pill.height() / 2));
    UserAvatarSpec avatar;
    avatar.name = _facts.name;
    avatar.radius = 11;
    avatar.avatarUrl = _facts.avatarUrl;
    UserAvatar::dress(avatar, _facts.identity, _facts.hatId);
    avatar.fitCosmetics = true;
    UserAvatar::paint(p, QPointF(4, pill.center().y() - 11), avatar, ImageStore::instance());
    p.setFont(waveChipFont(p.font()));
    const QColor strong = AppColors::isLight() ? QColor::fromRgba(0xFF1E1F22) : QColor(Qt::white);
    // The text colour switches at once with the speaking flag, while outline and fill follow the
    // fade.
    p.setPen(on ? strong : AppColors::statusText(_facts.colour));
    double x = 4 + 22 + 6;
    const int marks = (_facts.micMuted ? 18 : 0) + (_facts.sharing ? 18 : 0);
    // Takes the name's share back out of the real width: 122 px with one mark leaves 60. A chip
    // squeezed by the layout gets less and elides its name, down to zero width.
    const double nameWidth = std::max(0.0, std::min(144.0, width() - x - marks - 12.0));
    p.drawText(QRectF(x, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(_facts.name, Qt::ElideRight, int(nameWidth)));
    x += nameWidth + 4;
    if (_facts.micMuted) {
        paintVoiceGlyph(p, VoiceGlyph::micOff, QRectF(x, height() / 2.0 - 7, 14, 14), AppColors::danger());
        // A 14 px glyph plus a 4 px gap, the 18 that sizeHint reserves for a mark.
        x += 18;
    }
    if (_facts.sharing)
        paintVoiceGlyph(p, VoiceGlyph::share, QRectF(x, height() / 2.0 - 7, 14, 14),
                        QColor::fromRgba(0xFF42A5F5));
}

} // namespace belmiq
