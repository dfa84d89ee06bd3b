/*
 * Paints the wallet's gradient panel with its pulsing spark, counting balance and moving sheen,
 * and the section headings below it. One `SparksShine` gives the phase for all the panel's motion:
 * each tick repaints the panel with the glow, the spark, and the sheen lying on top. Panel and
 * spark pass that phase through the same pulse function, which keeps glow and spark in step. The
 * balance runs on a clock of its own, started by a new value.
 */
#include "features/sparks/widgets/sparks_hero.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/follow_palette.h"
#include "core/theme/shadow_painter.h"
#include "features/sparks/widgets/sparks_paint.h"
#include "shared/utils/clock_animation.h"
#include "shared/widgets/cast_shadow.h"
#include "shared/widgets/sparks_level_badge.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

using namespace sparks_paint;

namespace {

// Used for both measuring and painting the count, so that the reserved width fits the drawn
// digits.
QFont countFont(double size) {
    QFont font = appFont(size);
    font.setWeight(QFont::ExtraBold);
    return font;
}

// Turns a phase into a strength from 0 to 1: phase 0 gives 0.5, 0.25 gives 1 and 0.75 gives 0.
// Phase 1 is back at 0.5, so the loop has no jump.
double glowPulse(double phase) {
    return 0.5 + 0.5 * std::sin(2 * kPi * phase);
}

// The pulsing spark beside the balance; the hero paints its glow, which reaches past it.
class GlowSpark : public QWidget {
public:
    // Keeps a reference to the hero's shine, which must therefore exist whenever this widget
    // paints.
    GlowSpark(SparksShine& shine, QWidget* parent)
        : QWidget(parent)
        , _shine(shine) {
        setObjectName(QStringLiteral("sparks_glow_spark"));
        setFixedSize(52, 52);
        connect(&shine, &SparksShine::ticked, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pulse = glowPulse(_shine.phase());
        const QRectF circle(0, 0, 52, 52);
        QRadialGradient fill(circle.center(), 26);
        fill.setColorAt(0, faded(AppColors::primaryLight(), 0.35 + 0.25 * pulse));
        fill.setColorAt(1, faded(AppColors::primaryLight(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(circle);
        paintPeopleIcon(p, PeopleIcon::sparkles, QRectF(circle.center() - QPointF(17, 17), QSizeF(34, 34)),
                        Qt::white);
    }

private:
    SparksShine& _shine;
};

} // namespace

SparksCount::SparksCount(qint64 value, double textSize, QWidget* parent)
    : QWidget(parent)
    , _textSize(textSize)
    , _run(new ClockAnimation(900, this)) {
    setObjectName(QStringLiteral("sparks_balance"));
    // The digits are painted, not held in a label, so assistive tools learn the number through the
    // accessible name, renewed on each tick.
    connect(_run, &ClockAnimation::ticked, this, [this](double) {
        update();
        setAccessibleName(QString::number(shown()));
    });
    setValue(value);
}

void SparksCount::setValue(qint64 value) {
    // Read before the target and the clock change, so a new value in the middle of a run continues
    // from the number on screen. If a run from 100 to 200 shows 150 when 300 arrives, the next one
    // goes from 150 to 300.
    _from = double(shown());
    _to = value;
    setAccessibleName(QString::number(value));
    _run->start();
    updateGeometry();
}

// Fast at first, slow at the end: halfway through the time the curve is at 0.875, so a run from 0
// to 200 already shows 175.
qint64 SparksCount::shown() const {
    const double t = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(_run->progress());
    return qint64(std::llround(_from + (double(_to) - _from) * t));
}

// Measured on the target, not the number shown, so the layout does not shift with every tick.
QSize SparksCount::sizeHint() const {
    const QFontMetricsF metrics(countFont(_textSize));
    return QSize(int(std::ceil(metrics.horizontalAdvance(QString::number(_to)) + 2)),
                 int(std::ceil(_textSize)));
}

void SparksCount::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(countFont(_textSize));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QString::number(shown()));
}

SparksHero::SparksHero(qint64 balance, const QString& caption, QWidget* extra, QWidget* parent)
    : QWidget(parent)
    , _count(new SparksCount(balance, 40))
    , _shine(new SparksShine(this))
    , _sheen(new QWidget(this)) {
    setObjectName(QStringLiteral("sparks_hero"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    _spark = new GlowSpark(*_shine, this);
    // The hero repaints as well because the glow around the spark is painted by the hero, beyond
    // the spark's own bounds.
    connect(_shine, &SparksShine::ticked, this, qOverload<>(&QWidget::update));
    line->addWidget(_spark, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(_count);
    auto* captionLabel = new QLabel(caption);
    captionLabel->setObjectName(QStringLiteral("sparks_hero_caption"));
    captionLabel->setWordWrap(true);
    captionLabel->setFont(appFont(13));
    captionLabel->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217); background: transparent;"));
    texts->addWidget(captionLabel);
    line->addLayout(texts, 1);
    column->addLayout(line);
    if (extra) {
        column->addSpacing(16);
        column->addWidget(extra);
    }
    auto* shadow = new CastShadow(*this, 18, {});
    followPalette(shadow, [shadow] { shadow->setShadows({BoxShadow{faded(AppColors::primary(), 0.35), {0, 8}, 24}}); });
    // The sheen covers the whole panel, so clicks must pass through it to reach `extra`. It is a
    // plain widget whose painting is done in `eventFilter`.
    _sheen->setAttribute(Qt::WA_TransparentForMouseEvents);
    _sheen->installEventFilter(this);
    connect(_shine, &SparksShine::ticked, this, [this] { _sheen->update(); });
    // The contents were added after the sheen and would otherwise lie above it.
    _sheen->raise();
}

// An unchanged balance does not restart the count, so a wallet rebuilt for another reason leaves
// the number still.
void SparksHero::setBalance(qint64 balance) {
    if (balance != _count->value())
        _count->setValue(balance);
}

double SparksHero::phase() const {
    return _shine->phase();
}

void SparksHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sheen is in no layout and has to follow the panel's size by hand.
    _sheen->setGeometry(rect());
    _sheen->raise();
}

void SparksHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, AppColors::primaryDark());
    fill.setColorAt(0.5, AppColors::primary());
    fill.setColorAt(1, AppColors::secondary());
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    p.fillPath(shape, fill);
    // Whole blur steps keep the shadow painter's cache to a handful of masks.
    const double pulse = glowPulse(phase());
    // The radius of 26 is half the spark's 52, which makes the shadow's shape a circle. The blur
    // goes from 12 at pulse 0 through 19 at 0.5 to 26 at 1.
    paintBoxShadows(
        p, QRectF(_spark->geometry()), 26,
        {BoxShadow{faded(AppColors::primaryLight(), 0.25 + 0.3 * pulse), {}, std::round(12 + 14 * pulse)}});
}

// Handles only the sheen's paint event and returns true to end it there; everything else goes on
// as usual.
bool SparksHero::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _sheen || event->type() != QEvent::Paint)
        return QWidget::eventFilter(watched, event);
    QPainter p(_sheen);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = _sheen->rect();
    // Runs from one width left to one width right. On a 400 wide panel the band's middle is at
    // -200 at phase 0, at 200 halfway and at 600 at phase 1. The band is outside the panel at both
    // ends, so the restart is not seen.
    const double shift = box.width() * (2 * phase() - 1);
    QLinearGradient sheen(QPointF(box.left() + shift, 0), QPointF(box.right() + shift, 0));
    sheen.setColorAt(0.35, QColor(255, 255, 255, 0));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 41));
    sheen.setColorAt(0.65, QColor(255, 255, 255, 0));
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    p.fillPath(shape, sheen);
    return true;
}

SparksSection::SparksSection(const QString& title, Icon icon, QWidget* parent)
    : QWidget(parent)
    , _title(title)
    , _icon(icon) {
    setObjectName(QStringLiteral("sparks_section"));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is an 18 icon, a gap of 8 and the title; the height is 22 of space above, the 20 line
// and 10 below. `paintEvent` uses the same numbers, so they must change together.
QSize SparksSection::sizeHint() const {
    QFont font = appFont(15);
    font.setWeight(QFont::Bold);
    return QSize(int(26 + QFontMetricsF(font).horizontalAdvance(_title)), 22 + 20 + 10);
}

// Whatever is not a `PeopleIcon` is taken as a `SparksIcon`; `std::get` throws for any other kind.
void paintSparksIconOf(QPainter& painter, const SparksSection::Icon& icon, const QRectF& box,
                       const QColor& color) {
    if (const auto* people = std::get_if<PeopleIcon>(&icon))
        paintPeopleIcon(painter, *people, box, color);
    else
        paintSparksIcon(painter, std::get<SparksIcon>(icon), box, color);
}

void SparksSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF line(0, 22, width(), 20);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored for right-to-left: at a width of 300 the icon starts at 282 and the text ends at
    // 274, keeping the same gap of 8.
    const QRectF iconBox(rtl ? line.right() - 18 : line.left(), line.top() + 1, 18, 18);
    paintSparksIconOf(p, _icon, iconBox, AppColors::primaryLight());
    QFont font = appFont(15);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(AppColors::onSurface());
    const QRectF text = rtl ? line.adjusted(0, 0, -26, 0) : line.adjusted(26, 0, 0, 0);
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _title);
}

} // namespace belmiq
