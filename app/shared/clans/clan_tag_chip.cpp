/*
 * Measures, paints and wraps the clan tag chip. The size function and the paint function share the
 * same font and padding, so the text fits the box that was measured; a change to either helper
 * moves both. The widget adds only whole-pixel sizing and a tooltip that is set again on a
 * language change.
 */
#include "shared/clans/clan_tag_chip.h"

#include "core/constants/app_colors.h"
#include "core/l10n/follow_language.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/drag_safe_tooltip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace belmiq {

namespace {

constexpr double kBorder = 1;
constexpr double kLineHeight = 1.25;

QFont chipFont(double size) {
    QFont font = appFont(size);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.08 * size);
    return font;
}

// The inner space around the tag's line, inside the border.
QMarginsF chipPadding(double size) {
    // The border's width is part of the padding. At size 10 this is 5 across and 1.5 down, so the
    // chip is 12.5 + 3 = 15.5 high.
    const double across = 0.4 * size + kBorder;
    const double down = 0.05 * size + kBorder;
    return {across, down, across, down};
}

QColor primaryLightAt(double opacity) {
    QColor colour = AppColors::primaryLight();
    // Multiplies the colour's own alpha, so a theme colour that is already translucent stays
    // proportionally fainter.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace

QSizeF clanTagChipSize(const ClanTag& tag, double size) {
    const QSizeF line(QFontMetricsF(chipFont(size)).horizontalAdvance(tag.tag), kLineHeight * size);
    return line.grownBy(chipPadding(size));
}

void paintClanTagChip(QPainter& painter, const QPointF& topLeft, const ClanTag& tag, double size) {
    const QRectF box(topLeft, clanTagChipSize(tag, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(primaryLightAt(0.45), kBorder));
    painter.setBrush(primaryLightAt(0.14));
    // A pen is centred on its outline, so the box shrinks by half the border to keep the whole
    // stroke inside it.
    const double half = kBorder / 2;
    const double radius = 0.35 * size;
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), radius, radius);
    painter.setFont(chipFont(size));
    painter.setPen(AppColors::primaryLight());
    painter.drawText(box.marginsRemoved(chipPadding(size)), Qt::AlignCenter, tag.tag);
    painter.restore();
}

QString clanTagChipTooltip(const ClanTag& tag) {
    if (tag.serverName.isEmpty())
        return {};
    return l10n::trArgs(QStringLiteral("clan_tag_from"), {{QStringLiteral("server"), tag.serverName}});
}

ClanTagChip::ClanTagChip(std::optional<ClanTag> tag, double size, QWidget* parent)
    : QWidget(parent), _tag(std::move(tag)), _size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without a tag nothing is registered below, which is why the language callback may
    // dereference _tag unchecked.
    if (!_tag)
        return;
    setObjectName(QStringLiteral("clan_tag_chip"));
    new DragSafeTooltip(this);
    l10n::followLanguage(this, [this] {
        const QString tooltip = clanTagChipTooltip(*_tag);
        setToolTip(tooltip);
        setAccessibleName(tooltip.isEmpty() ? _tag->tag : tooltip);
    });
}

QSize ClanTagChip::sizeHint() const {
    if (!_tag)
        return {0, 0};
    const QSizeF box = clanTagChipSize(*_tag, _size);
    return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

void ClanTagChip::paintEvent(QPaintEvent*) {
    if (!_tag)
        return;
    QPainter painter(this);
    paintClanTagChip(painter, QPointF(0, 0), *_tag, _size);
}

} // namespace belmiq
