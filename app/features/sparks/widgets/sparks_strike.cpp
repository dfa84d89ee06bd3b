/*
 * Plays one credit's celebration over its widget, from the first dimming to the final fade, and
 * reports its end once. A single clock drives it: each tick starts the sounds that are due, asks
 * for a repaint and, at full progress, finishes the run. The look of a frame is worked out from
 * the elapsed milliseconds alone, so dropped ticks don't distort the motion. Painting lays down a
 * shaken backdrop and scene first, then a steady counter over a disc and a glow, both kept as
 * images. A click, a skip key and the end of the clock all meet in finish().
 */
#include "features/sparks/widgets/sparks_strike.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "features/sparks/painters/sparks_strike_scene.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/people_icons.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>
#include <cmath>

namespace belmiq {

using namespace sparks_paint;

namespace {

// Length of the run with reduced motion. With the 300 ms fades of presenceAt(), it stands at full
// strength from 300 to 1700 ms.
constexpr int kReducedMs = 2000;

// Hands out the one stored function by reference, so that setSparksQuestReason() can replace it in
// place.
SparksQuestReason& questReason() {
    // Until the rewards area hands its own: the quest's "how you got it" text when there is one.
    static SparksQuestReason reason = [](const QString& quest) {
        return l10n::trOr(QStringLiteral("reward_how_") + quest, QString());
    };
    return reason;
}

QFont counterFont(double size, QFont::Weight weight) {
    QFont font = appFont(size);
    font.setWeight(weight);
    return font;
}

// The two glows behind the counter's icon and number, blurred once per text and colour.
const QImage& counterGlow(const QString& text, const QColor& colour, double dpr, QPointF& offset) {
    // The offset is kept with the image because a cache hit skips the blur that yields the margin.
    struct Entry {
        QImage image;
        QPointF offset;
    };
    // Shared by all strikes. The returned reference points into this hash, so use the image before
    // the next call, which may insert or remove entries.
    static QHash<QString, Entry> cache;
    static QStringList order;
    const bool light = AppColors::isLight();
    // The theme is part of the key because the glow opacities below differ between light and dark,
    // even for the same colour.
    const QString key =
        text + u'|' + QString::number(colour.rgba(), 16) + (light ? u'l' : u'd') + QString::number(dpr);
    if (auto found = cache.constFind(key); found != cache.constEnd()) {
        offset = found->offset;
        return found->image;
    }
    // Font, icon size and gap must match those in paintCounter(), or the glow no longer lies
    // behind the icon and digits.
    const QFont font = counterFont(64, QFont::ExtraBold);
    const QFontMetricsF metrics(font);
    const double iconSize = 44;
    const double width = iconSize + 10 + metrics.horizontalAdvance(text);
    const double height = std::max(iconSize, metrics.height());
    constexpr double scale = 0.5; // the glows are soft: half resolution hides nothing
    // Sized in half-resolution pixels: at a device ratio of 2, one logical unit becomes one pixel
    // here. The 2 extra pixels leave room for rounding.
    QImage shape(QSizeF(width * dpr * scale + 2, height * dpr * scale + 2).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr * scale, dpr * scale);
        paintPeopleIcon(p, PeopleIcon::sparkles, QRectF(0, (height - iconSize) / 2, iconSize, iconSize),
                        Qt::black);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(iconSize + 10, 0, width, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    const double wide = light ? 0.35 : 0.9;
    const double near = light ? 0.2 : 0.6;
    int wideMargin = 0, nearMargin = 0;
    const QImage far = blurredSilhouette(shape, 24 * dpr * scale / 2, faded(colour, wide), wideMargin);
    const QImage close = blurredSilhouette(shape, 8 * dpr * scale / 2, faded(colour, near), nearMargin);
    QImage both(far.size(), QImage::Format_ARGB32_Premultiplied);
    both.fill(Qt::transparent);
    {
        QPainter p(&both);
        p.drawImage(0, 0, far);
        // Each blur adds its own margin around the shape. Shifting the smaller image by the
        // difference puts both silhouettes on the same spot.
        p.drawImage(wideMargin - nearMargin, wideMargin - nearMargin, close);
    }
    // Turns the margin from pixels back into logical units: 12 pixels at a device ratio of 1 give
    // 12 / 0.5 = 24 units to the left and up.
    Entry entry{both, QPointF(-wideMargin / (dpr * scale), -wideMargin / (dpr * scale))};
    // Holds at most 48 glows and drops the one inserted first, however recently it was used.
    if (order.size() >= 48)
        cache.remove(order.takeFirst());
    order.append(key);
    offset = entry.offset;
    return cache.insert(key, entry)->image;
}

} // namespace

// Strikes read the function anew whenever they need the subtitle, so a replacement shows in the
// next frame of a running strike; its accessible name keeps the earlier text.
void setSparksQuestReason(SparksQuestReason reason) {
    questReason() = std::move(reason);
}

// A quest credit without a key gives no subtitle, even if it carries a server name.
QString sparksCreditSubtitle(const SparksCredit& credit) {
    if (credit.source == u"quest")
        return credit.quest.isEmpty() ? QString() : questReason()(credit.quest);
    if (credit.serverName.isEmpty())
        return {};
    return l10n::trArgs(QStringLiteral("sparks_strike_for"), {{QStringLiteral("server"), credit.serverName}});
}

// The clock must be initialised last: totalMs() reads _reduceMotion and _tier, and members are
// initialised in the order of their declaration in the class.
SparksStrike::SparksStrike(SparksCreditRef credit, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , _credit(std::move(credit))
    , _hooks(std::move(hooks))
    , _tier(&sparksStrikeTierFor(*_credit))
    , _scene(&SparksStrikeScene::forTier(*_tier))
    , _reduceMotion(!QApplication::isEffectEnabled(Qt::UI_General))
    , _run(new ClockAnimation(totalMs(), this)) {
    setObjectName(QStringLiteral("sparks_strike"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("+") + QString::number(_credit->sparks) + u' ' + unitText() +
                      (subtitleText().isEmpty() ? QString() : QStringLiteral(", ") + subtitleText()));
    connect(_run, &ClockAnimation::ticked, this, [this](double) { onTick(); });
    // Filtering the whole application catches the skip keys whichever widget has the focus.
    qApp->installEventFilter(this);
    _run->start();
}

SparksStrike::~SparksStrike() {
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

int SparksStrike::totalMs() const {
    return _reduceMotion ? kReducedMs : _tier->totalMs();
}

double SparksStrike::elapsedMs() const {
    return _run->progress() * totalMs();
}

// Sounds come before the end check, so a late tick that jumps straight to the end still plays the
// strike. finish() stays last because its callback may delete this object.
void SparksStrike::onTick() {
    sounds();
    update();
    if (_run->progress() >= 1)
        finish(false);
}

// Each sound has a flag and starts at the first tick at or past its moment, since ticks needn't
// hit it exactly. Reduced motion stays silent.
void SparksStrike::sounds() {
    if (_reduceMotion || _finished)
        return;
    if (!_rumbleStarted && _tier->rumble) {
        _rumbleStarted = true;
        if (_hooks.play)
            _hooks.play(*_tier->rumble);
    }
    if (!_strikePlayed && elapsedMs() >= _tier->mainLandingMs()) {
        _strikePlayed = true;
        if (_hooks.play)
            _hooks.play(_tier->strike);
    }
}

// The flag is set before any hook runs, so a hook that leads back here returns at once and onDone
// is called only once.
void SparksStrike::finish(bool skipped) {
    if (_finished)
        return;
    _finished = true;
    _run->stop();
    // Only a skip cuts the sound off, and only if one was due; a run that ends by itself lets it
    // ring out.
    if (skipped && (_rumbleStarted || _strikePlayed) && _hooks.silence)
        _hooks.silence();
    if (_hooks.onDone)
        _hooks.onDone(); // may delete this strike
}

// The smaller of fade-in and fade-out wins. With reduced motion, 150 ms gives 150 / 300 = 0.5, and
// so does 1850 ms on the way out.
double SparksStrike::presenceAt(double ms) const {
    const double fadeIn = _reduceMotion ? 300 : 150;
    return std::min(clamp01(ms / fadeIn), clamp01((totalMs() - ms) / 300));
}

double SparksStrike::dimAt(double ms) const {
    if (_reduceMotion || _tier->chargeMs == 0)
        return 0.55;
    // Darkens slowly at first and reaches dimPeak 60 ms after the charge, then holds, as ease()
    // clamps its input. With a peak of 0.8, half way gives 0.55 + 0.25 * 0.125, about 0.58.
    return 0.55 + (_tier->dimPeak - 0.55) * ease(QEasingCurve::InCubic, ms / (_tier->chargeMs + 60));
}

QPointF SparksStrike::shakeAt(double ms) const {
    if (_reduceMotion || _tier->shake == 0)
        return {};
    QPointF offset;
    // Adds up one dying swing per hit, 270 ms apart, so neighbours overlap. At 300 ms after the
    // main landing, the first still has about 0.12 of the shake and the second, weakened to 0.55,
    // about 0.44. After 480 ms some 3 % is left, little enough to drop.
    for (int j = 0; j <= _tier->restrikes; ++j) {
        const double c = ms - _tier->mainLandingMs() - 270.0 * j;
        if (c < 0 || c > 480)
            continue;
        const double e = _tier->shake * std::exp(-c / 140) * (j >= 1 ? 0.55 : 1);
        offset += QPointF(std::sin(0.11 * c + j) * e, 0.6 * e * std::cos(0.083 * c + 0.7 + j));
    }
    return offset;
}

SparksStrike::Counter SparksStrike::counterAt(double ms) const {
    const double presence = presenceAt(ms);
    if (_reduceMotion)
        return {presence, 1, _credit->sparks};
    // Times count from the end of the charge. The counter appears from 1300 to 1500 ms and counts
    // from 1350 to 1900 ms. At 1625 ms the count is half through its time, which OutCubic turns
    // into 0.875: 350 of 400 Sparks. OutBack carries the scale briefly past 1 before it settles.
    const double t = ms - _tier->chargeMs;
    const double appear = clamp01((t - 1300) / 200);
    const double counted = ease(QEasingCurve::OutCubic, (t - 1350) / 550);
    return {std::min(presence, appear), 0.8 + 0.2 * ease(QEasingCurve::OutBack, appear),
            qint64(std::llround(double(_credit->sparks) * counted))};
}

QString SparksStrike::countText(double ms) const {
    return QStringLiteral("+") + QString::number(counterAt(ms).number);
}

// Takes the full amount, not the running number, so the wording doesn't change during the count.
QString SparksStrike::unitText() const {
    return l10n::trArgs(QStringLiteral("sparks_strike_unit"),
                        {{QStringLiteral("n"), QString::number(_credit->sparks)}});
}

QString SparksStrike::subtitleText() const {
    return sparksCreditSubtitle(*_credit);
}

void SparksStrike::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double ms = elapsedMs();
    // Called for its side effect: paintCounter() returns before its own call while the counter is
    // invisible.
    counterBacking();
    const double presence = presenceAt(ms);
    const QColor deep = AppColors::deepBackground();
    const QColor core = AppColors::isLight() ? QColor::fromRgba(0xFF1E1F22) : QColor(Qt::white);
    painter.save();
    painter.translate(shakeAt(ms));
    // The shaken layer reaches past the edges so a shake never uncovers the window.
    painter.fillRect(rect().adjusted(-24, -24, 24, 24), faded(deep, dimAt(ms) * presence));
    if (!_reduceMotion) {
        SparksStrikeFrame frame{_scene,
                                _tier,
                                ms,
                                presence,
                                sparksPackLook(_tier->index).color,
                                _tier->index > 2,
                                AppColors::primaryLight(),
                                AppColors::primary(),
                                core,
                                deep,
                                layoutDirection()};
        paintSparksStrike(painter, size(), frame);
    }
    // Ends the shake here, so the counter stands still and stays readable.
    painter.restore();
    paintCounter(painter, ms);
}

// The dark disc behind the counter covers most of the window in every late frame: it is made at
// the window's size in the strike's first frame, before anything shows, so a later frame only
// blits it unscaled.
const QImage& SparksStrike::counterBacking() {
    const QColor deep = AppColors::deepBackground();
    const double dpr = devicePixelRatioF();
    // Rebuilds the disc when the window size, the device ratio or the theme's background changes.
    // Both sides use the same rounded product, so fractional ratios match too.
    if (_backing.size() == size() * dpr && _backing.devicePixelRatio() == dpr && _backingColour == deep)
        return _backing;
    _backing = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    _backing.setDevicePixelRatio(dpr);
    _backing.fill(Qt::transparent);
    _backingColour = deep;
    QPainter disc(&_backing);
    // The centre must be the same point as in paintCounter().
    paintSoftDisc(disc, QPointF(width() / 2.0, 0.3 * height()), 0.85 * std::min(width(), height()),
                  {{0, faded(deep, 0.95)}, {0.4, faded(deep, 0.85)}, {1, faded(deep, 0)}}, 1);
    return _backing;
}

void SparksStrike::paintCounter(QPainter& painter, double ms) {
    const Counter counter = counterAt(ms);
    if (counter.opacity <= 0)
        return;
    const QColor core = AppColors::isLight() ? QColor::fromRgba(0xFF1E1F22) : QColor(Qt::white);
    const QColor colour =
        _tier->index == 3 ? QColor::fromRgba(kSparksGold) : sparksPackLook(_tier->index).color;
    const QPointF centre(width() / 2.0, 0.3 * height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(counter.opacity);
    // Drawn before the translation and scaling below, so the disc keeps its place while the
    // counter grows.
    painter.drawImage(QPointF(0, 0), counterBacking());

    const QString number = QStringLiteral("+") + QString::number(counter.number);
    const QFont numberFont = counterFont(64, QFont::ExtraBold);
    const QFont unitFont = counterFont(28, QFont::Bold);
    const double iconSize = 44;
    const double numberWidth = QFontMetricsF(numberFont).horizontalAdvance(number);
    const double unitWidth = QFontMetricsF(unitFont).horizontalAdvance(unitText());
    // The row is centred anew for each number. With a number 100 wide and a unit 90 wide it
    // measures 254 and runs from -127 to 127: digits from -73 to 27, the unit from 37.
    const double rowWidth = iconSize + 10 + numberWidth + 10 + unitWidth;
    const double rowHeight = std::max(iconSize, QFontMetricsF(numberFont).height());
    painter.translate(centre);
    painter.scale(counter.scale, counter.scale);
    const QRectF row(-rowWidth / 2, -rowHeight / 2, rowWidth, rowHeight);
    QPointF glowOffset;
    // The soft glow of the full amount serves the whole count: it is blurred once, not per number.
    const QString full = QStringLiteral("+") + QString::number(_credit->sparks);
    const QImage& glow = counterGlow(full, colour, devicePixelRatioF(), glowOffset);
    // The 0.5 is the scale used in counterGlow(); dividing by it and the device ratio restores
    // logical size.
    painter.drawImage(QRectF(row.topLeft() + glowOffset, QSizeF(glow.size()) / (devicePixelRatioF() * 0.5)),
                      glow);
    const QColor readable = AppColors::statusText(colour);
    paintPeopleIcon(painter, PeopleIcon::sparkles, QRectF(row.left(), -iconSize / 2, iconSize, iconSize),
                    readable);
    painter.setFont(numberFont);
    painter.setPen(readable);
    painter.drawText(QRectF(row.left() + iconSize + 10, row.top(), numberWidth + 1, rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, number);
    painter.setFont(unitFont);
    painter.setPen(core);
    painter.drawText(QRectF(row.right() - unitWidth, row.top(), unitWidth + 1, rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, unitText());
    const QString subtitle = subtitleText();
    if (!subtitle.isEmpty()) {
        const QFont subtitleFont = appFont(18);
        const double maxWidth = std::min(420.0, width() - 48.0);
        const QFontMetricsF metrics(subtitleFont);
        // Cuts the text to about two lines' width, less one average character, to suit the
        // two-line box below.
        const QString shown =
            metrics.elidedText(subtitle, Qt::ElideRight, maxWidth * 2 - metrics.averageCharWidth());
        painter.setFont(subtitleFont);
        painter.setPen(faded(core, 0.9));
        painter.drawText(QRectF(-maxWidth / 2, row.bottom() + 8, maxWidth, metrics.lineSpacing() * 2 + 2),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    }
    painter.restore();
}

void SparksStrike::mousePressEvent(QMouseEvent* event) {
    event->accept();
    finish(true);
}

// Returning true keeps a skip key from the widget it was meant for. Other keys, and all keys once
// the strike has finished, pass through.
bool SparksStrike::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress || _finished)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
        return false;
    finish(true);
    return true;
}

} // namespace belmiq
