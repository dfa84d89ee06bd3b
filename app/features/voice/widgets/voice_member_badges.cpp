#include "features/voice/widgets/voice_member_badges.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/room_participant.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/voice_action_row.h"
#include "shared/widgets/drag_safe_tooltip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr QRgb kVolumeOrange = 0xFFFFA726;

} // namespace

namespace voice_badges {

int litBars(RoomConnectionQuality quality) {
    switch (quality) {
    case RoomConnectionQuality::excellent:
        return 3;
    case RoomConnectionQuality::good:
        return 2;
    case RoomConnectionQuality::poor:
        return 1;
    case RoomConnectionQuality::lost:
        return 0;
    case RoomConnectionQuality::unknown:
        break;
    }
    return -1;
}

QColor qualityColour(RoomConnectionQuality quality) {
    switch (quality) {
    case RoomConnectionQuality::excellent:
        return QColor::fromRgba(0xFF10B981);
    case RoomConnectionQuality::good:
        return QColor::fromRgba(0xFFF59E0B);
    case RoomConnectionQuality::poor:
        return QColor::fromRgba(0xFFEF4444);
    default:
        return AppColors::textSecondary();
    }
}

QList<QRectF> qualityBars(const QRectF& box) {
    const double s = box.width();
    QList<QRectF> bars;
    // Three slots of a bar and its two margins (0.3 s each), centred in the square.
    const double left = box.left() + (s - 0.9 * s) / 2;
    for (int i = 0; i < 3; ++i) {
        const double h = s * (0.4 + 0.3 * i);
        bars << QRectF(left + i * 0.3 * s + s / 20, box.bottom() - h, s / 5, h);
    }
    return bars;
}

void paintQualityBadge(QPainter& p, const QRectF& box, RoomConnectionQuality quality) {
    const int lit = litBars(quality);
    if (lit < 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor on = AppColors::statusText(qualityColour(quality));
    QColor off = on;
    off.setAlphaF(on.alphaF() * 0.25);
    const double radius = 0.3 * box.width() / 5;
    const QList<QRectF> bars = qualityBars(box);
    for (int i = 0; i < bars.size(); ++i) {
        p.setBrush(i < lit ? on : off);
        p.drawRoundedRect(bars[i], radius, radius);
    }
    if (quality == RoomConnectionQuality::lost) {
        const double side = 0.7 * box.width();
        paintVoiceGlyph(p, VoiceGlyph::cross,
                        QRectF(box.center().x() - side / 2, box.bottom() - side, side, side),
                        AppColors::textSecondaryHigh());
    }
    p.restore();
}

int volumePercent(double volume) {
    return int(std::lround(volume * 100));
}

VoiceGlyph volumeGlyph(double volume) {
    return volume < 0.025 ? VoiceGlyph::volumeOff : VoiceGlyph::volumeLow;
}

QFont volumeBadgeFont(const QFont& base, double iconSize) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(std::max(1, int(std::lround(0.85 * iconSize))));
    return font;
}

QSizeF volumeBadgeSize(const QFont& base, double volume, double iconSize) {
    const QFontMetricsF metrics(volumeBadgeFont(base, iconSize));
    const QString text = QString::number(volumePercent(volume)) + u'%';
    return {iconSize + 2 + metrics.horizontalAdvance(text), std::max(iconSize, metrics.height())};
}

void paintVolumeBadge(QPainter& p, const QPointF& topLeft, double volume, double iconSize) {
    if (!volumeBadgeShown(volume))
        return;
    p.save();
    const QColor orange = QColor::fromRgba(kVolumeOrange);
    const QSizeF size = volumeBadgeSize(p.font(), volume, iconSize);
    paintVoiceGlyph(p, volumeGlyph(volume),
                    QRectF(topLeft.x(), topLeft.y() + (size.height() - iconSize) / 2, iconSize, iconSize),
                    orange);
    p.setFont(volumeBadgeFont(p.font(), iconSize));
    p.setPen(orange);
    p.drawText(QRectF(topLeft.x() + iconSize + 2, topLeft.y(), size.width() - iconSize - 2, size.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QString::number(volumePercent(volume)) + u'%');
    p.restore();
}

void paintSpeakingGlow(QPainter& p, const QRectF& circle, const QColor& colour, double alpha, double spread,
                       double blur) {
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 6; ++ring) {
        QColor glow = colour;
        glow.setAlphaF(std::clamp(alpha * (1 - ring / 6.0) / 3, 0.0, 1.0));
        const double grow = spread + blur * ring / 6.0;
        p.setPen(QPen(glow, blur / 6.0 + 0.5));
        p.drawEllipse(circle.adjusted(-grow, -grow, grow, grow));
    }
    p.restore();
}

namespace {

QFont memberLineFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(11);
    return font;
}

} // namespace

QSizeF memberLineSize(const QFont& base, const QString& label) {
    const QFontMetricsF metrics(memberLineFont(base));
    return {12 + 4 + metrics.horizontalAdvance(label), std::max(12.0, metrics.height())};
}

QRectF paintMemberLine(QPainter& p, const QPointF& topLeft, VoiceGlyph icon, const QString& label,
                       const QColor& colour, bool underline, double maxWidth) {
    p.save();
    QFont font = memberLineFont(p.font());
    font.setUnderline(underline);
    p.setFont(font);
    const QSizeF full = memberLineSize(p.font(), label);
    const double width = std::min(full.width(), maxWidth);
    paintVoiceGlyph(p, icon, QRectF(topLeft.x(), topLeft.y() + (full.height() - 12) / 2, 12, 12), colour);
    p.setPen(colour);
    const QRectF text(topLeft.x() + 16, topLeft.y(), std::max(0.0, width - 16), full.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(label, Qt::ElideRight, int(text.width())));
    p.restore();
    return {topLeft, QSizeF(width, full.height())};
}

} // namespace voice_badges

ConnectionQualityBadge::ConnectionQualityBadge(RoomConnectionQuality quality, double size, QWidget* parent)
    : QWidget(parent)
    , _quality(quality)
    , _size(size) {
    setObjectName(QStringLiteral("connection_quality_badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConnectionQualityBadge::setQuality(RoomConnectionQuality quality) {
    if (quality == _quality)
        return;
    _quality = quality;
    updateGeometry();
    update();
}

QSize ConnectionQualityBadge::sizeHint() const {
    if (voice_badges::litBars(_quality) < 0)
        return {0, 0};
    const int side = int(std::ceil(_size));
    return {side, side};
}

void ConnectionQualityBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    voice_badges::paintQualityBadge(p, QRectF(0, 0, _size, _size), _quality);
}

UserVolumeBadge::UserVolumeBadge(double volume, double iconSize, QWidget* parent)
    : QWidget(parent)
    , _volume(-1)
    , _iconSize(iconSize) {
    setObjectName(QStringLiteral("user_volume_badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVolume(volume);
}

void UserVolumeBadge::setVolume(double volume) {
    _volume = volume;
    setToolTip(voice_badges::volumeBadgeShown(volume)
                   ? l10n::trArgs(
                         QStringLiteral("user_volume_badge_tooltip"),
                         {{QStringLiteral("percent"), QString::number(voice_badges::volumePercent(volume))}})
                   : QString());
    updateGeometry();
    update();
}

QString UserVolumeBadge::percentText() const {
    if (!voice_badges::volumeBadgeShown(_volume))
        return {};
    return QString::number(voice_badges::volumePercent(_volume)) + u'%';
}

QSize UserVolumeBadge::sizeHint() const {
    if (!voice_badges::volumeBadgeShown(_volume))
        return {0, 0};
    return voice_badges::volumeBadgeSize(font(), _volume, _iconSize).toSize() + QSize(1, 0);
}

void UserVolumeBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    voice_badges::paintVolumeBadge(p, QPointF(0, 0), _volume, _iconSize);
}

VoiceMemberGestures::VoiceMemberGestures(QWidget* child, std::function<void()> onWatch,
                                         std::function<void()> onMenu, bool narrow)
    : QObject(child)
    , _child(child) {
    child->installEventFilter(this);
    setActions(std::move(onWatch), std::move(onMenu), narrow);
}

void VoiceMemberGestures::setActions(std::function<void()> onWatch, std::function<void()> onMenu,
                                     bool narrow) {
    // The drawn modes set the actions again at every step of their animation: a long press under
    // way goes on, and opens the menu as it is when it fires, unless there is no menu any more.
    if (!onMenu)
        cancelLongPress();
    const bool watches = bool(onWatch);
    _tap = watches ? std::move(onWatch) : narrow ? onMenu : std::function<void()>();
    _menu = std::move(onMenu);
    if (_tap)
        _child->setCursor(Qt::PointingHandCursor);
    else
        _child->unsetCursor();
    if (const QString tip = watches ? l10n::tr(QStringLiteral("watch_stream")) : QString();
        tip != _child->toolTip())
        _child->setToolTip(tip);
    if (watches && !_tooltipGuard)
        _tooltipGuard = new DragSafeTooltip(_child);
}

VoiceMemberGestures::~VoiceMemberGestures() {
    cancelLongPress();
}

void VoiceMemberGestures::cancelLongPress() {
    if (_longPress)
        Clock::instance().cancel(_longPress);
    _longPress = 0;
}

bool VoiceMemberGestures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _child || (!_tap && !_menu))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && _menu) {
            // The action may end the wrapped view, and this with it.
            const auto menu = _menu;
            menu();
            return true;
        }
        if (mouse->button() == Qt::LeftButton) {
            _longPressFired = false;
            cancelLongPress();
            if (_menu)
                _longPress = Clock::instance().singleShot(kLongPressMs, this, [this] {
                    _longPress = 0;
                    _longPressFired = true;
                    const auto menu = _menu;
                    menu();
                });
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        cancelLongPress();
        const bool tap = !_longPressFired && _tap && _child->rect().contains(mouse->position().toPoint());
        _longPressFired = false;
        if (tap) {
            const auto action = _tap;
            action();
        }
        return true;
    }
    case QEvent::Hide:
        cancelLongPress();
        break;
    default:
        break;
    }
    return false;
}

} // namespace belmiq
