/*
 * Draws a supporter level in two forms: a small chip painted by static functions into a painter
 * handed to them, and a pill widget that measures and paints itself. Both take their colours from
 * the level and add a glow from level 5 up. The chip's glow is constant, while the pill owns a
 * SparksShine whose ticks request repaints and whose phase sets the glow's opacity in paintEvent.
 */
#include "shared/widgets/sparks_level_badge.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "core/theme/shadow_painter.h"
#include "shared/utils/clock_animation.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

namespace {

constexpr qint64 kShineMs = 4000;

QColor alpha(QColor color, double a) {
    color.setAlphaF(a);
    return color;
}

QLinearGradient tintGradient(const QRectF& box, const QColor& color) {
    QLinearGradient gradient(box.topLeft(), box.topRight());
    gradient.setColorAt(0, alpha(color, 0.3));
    gradient.setColorAt(1, alpha(color, 0.12));
    return gradient;
}

struct BadgeMetrics {
    double padX, padY, icon, text;
};

BadgeMetrics metricsOf(bool compact) {
    return compact ? BadgeMetrics{6, 2, 12, 10} : BadgeMetrics{10, 4, 14, 12};
}

QFont badgeFont(double size) {
    QFont font = appFont(size);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

// Everything scales from a height of 16, where the glyph is 11.2 wide with 8 of padding in total:
// height 16 gives 19.2 by 16, height 20 gives 24 by 20.
QSizeF SparksLevelIcon::size(double height) {
    const double scale = height / 16;
    return {11.2 * scale + 8 * scale, height};
}

void SparksLevelIcon::paint(QPainter& painter, const QPointF& topLeft, const SparksLevel& level,
                            double height) {
    const double scale = height / 16;
    const QRectF box(topLeft, size(height));
    // Painted before the fill, so that the chip lies on top of its own glow.
    if (level.level >= 5)
        paintBoxShadows(painter, box, 8 * scale, {BoxShadow{alpha(level.color, 0.35), {}, 6}});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(alpha(level.color, 0.7), 1));
    painter.setBrush(tintGradient(box, level.color));
    // The pen is 1 wide and centred on its path, so the inset of 0.5 keeps the whole outline
    // inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8 * scale, 8 * scale);
    const double glyph = 11.2 * scale;
    paintPeopleIcon(painter, level.icon,
                    QRectF(box.center().x() - glyph / 2, box.center().y() - glyph / 2, glyph, glyph),
                    AppColors::pillText(level.color));
    painter.restore();
}

QString SparksLevelIcon::tooltip(const SparksLevel& level) {
    return l10n::trArgs(QStringLiteral("sparks_level_tooltip"), {{QStringLiteral("name"), level.name()}});
}

SparksShine::SparksShine(QObject* parent)
    : QObject(parent)
    , _run(new ClockAnimation(kShineMs, this)) {
    connect(_run, &ClockAnimation::ticked, this, [this](double progress) {
        // Listeners get the closing value of a run before the restart below.
        emit ticked(progress);
        if (progress >= 1)
            _run->start(); // endless: each run starts the next at 0
    });
    _run->start();
}

// Folds the end of a run onto its beginning, so 1 is not returned. The glow is 0.25 at both ends,
// which makes the wrap invisible.
double SparksShine::phase() const {
    const double progress = _run->progress();
    return progress >= 1 ? 0 : progress;
}

SparksLevelBadge::SparksLevelBadge(SparksLevel level, bool compact, bool onDark, QWidget* parent)
    : QWidget(parent)
    , _level(std::move(level))
    , _compact(compact)
    , _onDark(onDark) {
    // Read from the member, because the parameter has already been moved from.
    setObjectName(QStringLiteral("sparks_level_badge_") + QString::number(_level.level));
    setToolTip(_level.name());
    setAccessibleName(_level.name());
    // Below level 5 the pointer stays null: no clock runs for the badge, and paintEvent leaves out
    // the glow.
    if (_level.level >= 5) {
        _shine = new SparksShine(this);
        connect(_shine, &SparksShine::ticked, this, [this] { update(); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The absolute value turns one sine period into two equal peaks: 0.25 at phase 0, 0.45 at 0.25,
// back to 0.25 at 0.5 and 0.45 again at 0.75.
double SparksLevelBadge::glowOpacity(double phase) {
    return 0.25 + 0.2 * std::abs(std::sin(2 * M_PI * phase));
}

QSize SparksLevelBadge::sizeHint() const {
    const BadgeMetrics m = metricsOf(_compact);
    const QFontMetricsF metrics(badgeFont(m.text));
    // The 4 is the gap between glyph and name. A compact pill with a name 50 wide needs 12 + 12 +
    // 4 + 50 = 78, and 98 with the room for the glow.
    const double width = m.padX * 2 + m.icon + 4 + metrics.horizontalAdvance(_level.name());
    const double height = m.padY * 2 + std::max(m.icon, metrics.height());
    // Room for the glow around the pill.
    return QSize(int(std::ceil(width)) + 20, int(std::ceil(height)) + 20);
}

void SparksLevelBadge::paintEvent(QPaintEvent*) {
    const BadgeMetrics m = metricsOf(_compact);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes back the 10 on each side that sizeHint added for the glow; the two must change
    // together.
    const QRectF pill = QRectF(rect()).adjusted(10, 10, -10, -10);
    if (_shine)
        paintBoxShadows(painter, pill, 20,
                        {BoxShadow{alpha(_level.color, glowOpacity(_shine->phase())), {}, 10}});
    painter.setPen(QPen(alpha(_level.color, 0.7), 1));
    if (_onDark)
        painter.setBrush(QColor(0, 0, 0, int(0.45 * 255)));
    else
        painter.setBrush(tintGradient(pill, _level.color));
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    const QColor ink = _onDark ? _level.color : AppColors::pillText(_level.color);
    const QRectF glyph(pill.left() + m.padX, pill.center().y() - m.icon / 2, m.icon, m.icon);
    paintPeopleIcon(painter, _level.icon, glyph, ink);
    painter.setFont(badgeFont(m.text));
    painter.setPen(ink);
    painter.drawText(QRectF(glyph.right() + 4, pill.top(), pill.right() - glyph.right() - 4, pill.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, _level.name());
}

} // namespace belmiq
