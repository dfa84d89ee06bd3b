/*
 * Shows banners in three widgets: one alone, one faded behind a child widget, and one in a chip
 * that can be tapped. Each owns a BannerClock whose tick asks for a repaint, and painting hands a
 * time to paintBanner. Visibility, hovering and selection decide when a clock runs; a stopped one
 * rests on a fixed still time. The backdrop looks up its user's banner in the worn-banner record
 * at each paint, while the other two get theirs when they are built.
 */
#include "shared/banners/banner_view.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/color_math.h"
#include "core/utils/clock.h"
#include "shared/banners/banner_painter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace belmiq {

namespace {

constexpr qint64 kBannerFrameMs = 16;
constexpr int kChipWidth = 100;
constexpr QSize kChipBanner(88, 48);
constexpr int kChipPadding = 6;

QPainterPath bannerRoundedBox(const QRectF& box, double radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// The least white veil (in steps of 0.05, at most 0.6) that keeps both text colours at 4.5:1
// over the banner at 0.55 on every ground of the light palette.
double leastLightVeil(const QColor& banner) {
    const QList<QColor> texts = {AppColors::onSurface(), AppColors::onSurface70()};
    const QList<QColor> grounds = {AppColors::panelBackground(), AppColors::cardBackground(), AppColors::background()};
    // The 1e-9 keeps rounding from letting 0.6 in as a step, so the veils tried are 0 to 0.55; 0.6
    // is returned untested when none of them passes.
    for (int step = 0; step * 0.05 < 0.6 - 1e-9; ++step) {
        const double a = step * 0.05;
        const QColor veiled = blendOver(withAlpha(Qt::white, a), banner);
        bool readable = true;
        for (const QColor& ground : grounds) {
            const QColor under = blendOver(withAlpha(veiled, 0.55), opaque(ground));
            for (const QColor& text : texts)
                readable = readable && contrastRatio(blendOver(text, under), under) >= 4.5;
        }
        if (readable)
            return a;
    }
    return 0.6;
}

} // namespace

double bannerStillTime(const std::optional<QString>& bannerId) {
    const BannerItem* item = bannerById(bannerId);
    return item && item->effect == BannerEffect::storm ? 0.12 : 0.9;
}

BannerClock::BannerClock(double stillTime, QObject* parent)
    : QObject(parent), _stillTime(stillTime), _time(stillTime) {}

// The timer's callback captures this, so a running timer has to be cancelled before the clock
// goes.
BannerClock::~BannerClock() {
    setRunning(false);
}

// A running clock uses the new value as its offset from the next tick on. A stopped one moves
// there at once but emits nothing, so a repaint is up to the caller.
void BannerClock::setStillTime(double stillTime) {
    _stillTime = stillTime;
    if (!isRunning())
        _time = stillTime;
}

void BannerClock::setRunning(bool running) {
    if (running == isRunning())
        return;
    if (!running) {
        Clock::instance().cancel(_timer);
        _timer = 0;
        // The last tick after this makes listeners repaint the resting pose.
        _time = _stillTime;
        emit ticked();
        return;
    }
    _startedMs = Clock::instance().monotonicMs();
    _timer = Clock::instance().periodic(kBannerFrameMs, this, [this] {
        // Elapsed time is measured, not counted in ticks, so late ticks do not slow the motion. It
        // goes on from the still time to avoid a jump: 500 ms after a start at 0.9 it is 1.4.
        _time = _stillTime + double(Clock::instance().monotonicMs() - _startedMs) / 1000.0;
        emit ticked();
    });
}

BannerView::BannerView(const QString& bannerId, bool animate, double wind, double borderRadius, QWidget* parent)
    : QWidget(parent), _item(bannerById(bannerId)), _animate(animate), _wind(wind), _borderRadius(borderRadius),
      _clock(new BannerClock(bannerStillTime(bannerId), this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("banner_") + bannerId);
    // An id outside the catalogue leaves a widget of no size with no repaint connection, and
    // syncClock keeps its clock stopped.
    if (!_item) {
        setFixedSize(0, 0);
        return;
    }
    setAccessibleName(bannerDisplayName(*_item));
    connect(_clock, &BannerClock::ticked, this, qOverload<>(&QWidget::update));
}

void BannerView::setAnimate(bool animate) {
    _animate = animate;
    syncClock();
}

// While the widget is hidden, setAnimate only records the wish; showEvent calls this again once
// isVisible() is true.
void BannerView::syncClock() {
    _clock->setRunning(_item && _animate && isVisible());
}

void BannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncClock();
}

void BannerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    syncClock();
}

void BannerView::paintEvent(QPaintEvent*) {
    if (!_item)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_borderRadius > 0)
        painter.setClipPath(bannerRoundedBox(rect(), _borderRadius));
    paintBanner(painter, rect(), *_item, _clock->time(), _wind);
}

// In the dark palette a light banner gets 35% black and a dark one nothing. In the light palette
// it is the dark banner that gets a veil, the white one found by leastLightVeil, or nothing if
// that is 0.
std::optional<QColor> bannerVeil(const BannerItem& item) {
    if (!AppColors::isLight())
        return item.isLight() ? std::optional<QColor>(withAlpha(Qt::black, 0.35)) : std::nullopt;
    if (item.isLight())
        return std::nullopt;
    // Per palette (the grounds and the text colours the search reads) and banner.
    static QHash<QString, double> veils;
    // The names include alpha because the search depends on it. Another palette leads to another
    // key, so results need no clearing when the palette changes.
    const QString key = QStringList{AppColors::panelBackground().name(QColor::HexArgb),
                                    AppColors::cardBackground().name(QColor::HexArgb),
                                    AppColors::background().name(QColor::HexArgb),
                                    AppColors::onSurface().name(QColor::HexArgb),
                                    AppColors::onSurface70().name(QColor::HexArgb), item.id}
                            .join(QLatin1Char('/'));
    auto found = veils.find(key);
    if (found == veils.end())
        found = veils.insert(key, leastLightVeil(item.color));
    return *found > 0 ? std::optional<QColor>(withAlpha(Qt::white, *found)) : std::nullopt;
}

BannerBackdrop::BannerBackdrop(const std::optional<QString>& userId, QWidget* child, double borderRadius,
                               double strength, QWidget* parent)
    : QWidget(parent), _userId(userId), _borderRadius(borderRadius), _strength(strength),
      _clock(new BannerClock(0.9, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    connect(_clock, &BannerClock::ticked, this, qOverload<>(&QWidget::update));
    // A banner can become known after the widget is built; the repaint makes shownBanner look it
    // up again.
    connect(&bannerChanges(), &BannerChanges::changed, this, [this] {
        if (_userId)
            update();
    });
}

void BannerBackdrop::setUserId(const std::optional<QString>& userId) {
    if (userId == _userId)
        return;
    _userId = userId;
    // The still time goes in before the start because the clock runs on from it. If the new user
    // has no banner, the clock stops even in mid-hover.
    if (const BannerItem* item = shownBanner(); item && _hovering)
        _clock->setStillTime(bannerStillTime(item->id));
    _clock->setRunning(_hovering && shownBanner());
    update();
}

const BannerItem* BannerBackdrop::shownBanner() const {
    return _userId ? bannerById(bannerOf(_userId)) : nullptr;
}

void BannerBackdrop::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovering = true;
    if (const BannerItem* item = shownBanner()) {
        _clock->setStillTime(bannerStillTime(item->id));
        _clock->setRunning(true);
    }
}

void BannerBackdrop::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovering = false;
    _clock->setRunning(false);
}

void paintBannerBackdrop(QPainter& painter, const QRectF& box, const BannerItem& item, double time,
                         double borderRadius, double strength, bool rightToLeft) {
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A separate layer is needed because DestinationIn scales the alpha of what is already drawn;
    // on the target itself it would fade the content behind the banner too. The layer takes the
    // device's pixel ratio to stay sharp on dense screens.
    QImage layer(QSize(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    const QRectF area(QPointF(0, 0), box.size());
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath rounded = bannerRoundedBox(area, borderRadius);
        layerPainter.setClipPath(rounded);
        paintBanner(layerPainter, area, item, time, 0.6);
        if (const auto veil = bannerVeil(item))
            layerPainter.fillPath(rounded, *veil);
        // The fade from the leading edge to the trailing one.
        QLinearGradient fade(rightToLeft ? area.width() : 0, 0, rightToLeft ? 0 : area.width(), 0);
        // Only the alpha of the white counts. With a strength of 0.6 the banner keeps 0.6 at the
        // leading edge, 0.3 at 45% of the width and nothing at the trailing edge.
        fade.setColorAt(0, withAlpha(Qt::white, strength));
        fade.setColorAt(0.45, withAlpha(Qt::white, strength / 2));
        fade.setColorAt(1, withAlpha(Qt::white, 0));
        layerPainter.setClipping(false);
        layerPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layerPainter.fillRect(area, fade);
    }
    painter.drawImage(box.topLeft(), layer);
}

void BannerBackdrop::paintEvent(QPaintEvent*) {
    const BannerItem* item = shownBanner();
    if (!item)
        return;
    QPainter painter(this);
    // Without hovering the time comes from the banner itself, since the clock's still time is
    // updated only on hover and may belong to another banner.
    paintBannerBackdrop(painter, rect(), *item, _hovering ? _clock->time() : bannerStillTime(item->id),
                        _borderRadius, _strength, layoutDirection() == Qt::RightToLeft);
}

namespace {

// The name line under a chip's banner. The app font is sized in points, so its pixel size is
// unknown (-1): the metrics give the height.
int chipNameHeight() {
    return int(std::ceil(QFontMetricsF(appFont(12)).height() * 1.15));
}

} // namespace

BannerChip::BannerChip(const BannerItem& item, bool selected, std::function<void()> onTap, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent), _item(item), _selected(selected), _onTap(std::move(onTap)),
      _clock(new BannerClock(bannerStillTime(item.id), this)) {
    setObjectName(QStringLiteral("banner_chip_") + item.id);
    setAccessibleName(bannerDisplayName(item));
    setAttribute(Qt::WA_Hover);
    setFixedWidth(kChipWidth);
    if (_onTap)
        setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    const int nameHeight = chipNameHeight();
    // The banner and the name are painted, not laid out, so the top margin keeps their room free:
    // 6 + 48 + 4 plus the name's height. Without a trailing widget the margins alone give the chip
    // its height.
    layout->setContentsMargins(kChipPadding, kChipPadding + kChipBanner.height() + 4 + nameHeight, kChipPadding,
                               kChipPadding);
    if (trailing)
        layout->addWidget(trailing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    connect(_clock, &BannerClock::ticked, this, qOverload<>(&QWidget::update));
}

// Hovering moves a chip of any tier, since the cloth itself waves; otherwise only a selected chip
// of the animated tier runs.
void BannerChip::syncClock() {
    _clock->setRunning(isVisible() && (_hovering || (_selected && _item.tier == BannerTier::animated)));
}

void BannerChip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncClock();
}

void BannerChip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    syncClock();
}

void BannerChip::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    _hovering = true;
    syncClock();
    // Starting the clock emits no tick, and a selected animated chip is already running, so the
    // hover colour needs its own repaint.
    update();
}

void BannerChip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    _hovering = false;
    syncClock();
    update();
}

void BannerChip::mouseReleaseEvent(QMouseEvent* event) {
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void BannerChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double borderWidth = _selected ? 2 : 1;
    // Inset by half the pen so that the whole stroke stays inside the widget: 1 px for the
    // selected border of 2.
    const QRectF tile = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(QPen(_selected ? AppColors::primary() : AppColors::divider(), borderWidth));
    painter.setBrush(_hovering ? AppColors::hover() : AppColors::deepBackground());
    painter.drawRoundedRect(tile, 11, 11);

    const QRectF bannerBox(QPointF((width() - kChipBanner.width()) / 2.0, kChipPadding), QSizeF(kChipBanner));
    painter.save();
    painter.setClipPath(bannerRoundedBox(bannerBox, 5));
    paintBanner(painter, bannerBox, _item, _clock->time(), 1.0);
    painter.restore();

    const QFont font = appFont(12);
    painter.setFont(font);
    painter.setPen(AppColors::onSurface());
    const QRectF nameBox(kChipPadding, bannerBox.bottom() + 4, width() - 2 * kChipPadding, chipNameHeight());
    painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(bannerDisplayName(_item), Qt::ElideRight, int(nameBox.width())));
}

} // namespace belmiq
