/*
 * Paints the tiles of the reward collection: locked hats in faded grey with a lock, and weapons in
 * colour with a ring and check mark when worn. Both cards fix their data at construction and
 * recompute the tile layout on every paint, so they follow a resize. The grey picture is made by
 * drawing into an image and replacing each pixel by its brightness, a step the quest trophies use
 * too.
 */
#include "features/rewards/widgets/reward_card.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "features/rewards/widgets/reward_paint.h"
#include "shared/hats/hat_glyph.h"
#include "shared/rewards/reward_texts.h"
#include "shared/weapons/weapon_catalog.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace belmiq {

// Returns a grey copy and keeps each pixel's alpha. The source stays untouched even if it already
// has the target format, since scanLine() detaches the shared data before writing.
QImage greyscaleImage(const QImage& image) {
    // The loop reads pixels as QRgb, which needs this 32-bit layout; its channels are not
    // multiplied by alpha.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 1, so the result stays within 0 to 255. Pure red, for example,
            // gives 0.2126 * 255 = 54.2, rounded to 54.
            const int l = int(std::lround(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p)));
            line[x] = qRgba(l, l, l, qAlpha(p));
        }
    }
    return grey;
}

void paintGreyHatGlyph(QPainter& painter, const QRectF& box, const QString& hatRef, qreal opacity) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels to stay sharp: a box of 48 at a ratio of 1.5 gives 72 by 72. The
    // minimum of 1 by 1 avoids a null image, which cannot be painted on.
    QImage glyph(QSizeF(box.size() * dpr).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    glyph.setDevicePixelRatio(dpr);
    glyph.fill(Qt::transparent);
    {
        QPainter inner(&glyph);
        paintHatGlyph(inner, QRectF(QPointF(0, 0), box.size()), hatRef);
    }
    painter.save();
    // Multiplies with the opacity already set, so 0.35 on a painter at 0.5 gives 0.175.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(box.topLeft(), greyscaleImage(glyph));
    painter.restore();
}

LockedRewardCard::LockedRewardCard(QString hatRef, QString name, QString rarity, QString how, QWidget* parent)
    : QWidget(parent)
    , _ref(std::move(hatRef))
    , _name(std::move(name))
    , _rarity(std::move(rarity)) {
    // Uses the member, since hatRef has been moved from by now. The how text goes into the tooltip
    // only and is not kept.
    setObjectName(QStringLiteral("locked_reward_") + _ref);
    setToolTip(rewardTooltip(_name, _rarity, how));
    setAccessibleName(_name);
}

void LockedRewardCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRewardTileFrame(painter, QRectF(rect()), rewardTileSurface(), rewardTileBorder());
    const RewardTileLayout layout = RewardTileLayout::of(QRectF(rect()), 6, 48);
    paintGreyHatGlyph(painter, layout.glyph, _ref, 0.35);
    QColor rarity = rewardRarityColor(_rarity);
    rarity.setAlphaF(0.45);
    paintRewardTileTexts(painter, layout, _name, rewardTileMuted(), rewardRarityLabel(_rarity), rarity);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The lock sits 7 units from the top and from the trailing edge: at a width of 100 it starts
    // at x = 81, or at 7 in a right-to-left layout.
    paintLockIcon(painter, QRectF(rtl ? 7 : width() - 7 - 12, 7, 12, 12), rewardTileMuted());
}

WeaponCard::WeaponCard(const Weapon& weapon, bool worn, const std::optional<QString>& reason,
                       std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , _weapon(weapon)
    , _worn(worn)
    , _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("weapon_card_") + weapon.id);
    setCursor(Qt::PointingHandCursor);
    setToolTip(rewardTooltip(weaponDisplayName(weapon), hatRarityName(weapon.rarity), reason));
    setAccessibleName(weaponDisplayName(weapon));
}

void WeaponCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRewardTileFrame(painter, QRectF(rect()), AppColors::deepBackground(), AppColors::divider());
    const RewardTileLayout layout = RewardTileLayout::of(QRectF(rect()), 4, 52);
    const int side = int(layout.glyph.width());
    // In a very small tile the glyph area can shrink to nothing; the art is then skipped and the
    // texts are still painted.
    if (side > 0) {
        const qreal dpr = devicePixelRatioF();
        const QImage art = weaponArt(_weapon, side, dpr);
        // The image's size is in device pixels, so dividing by the ratio gives its size on the
        // tile. Art of 96 by 60 at a ratio of 2 takes 48 by 30 and is centred without being
        // stretched.
        const QSizeF shown = QSizeF(art.size()) / dpr;
        painter.drawImage(
            QRectF(layout.glyph.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), art);
    }
    const QString rarity = hatRarityName(_weapon.rarity);
    paintRewardTileTexts(painter, layout, weaponDisplayName(_weapon), AppColors::onSurface(),
                         l10n::tr(QStringLiteral("reward_rarity_") + rarity), rewardRarityColor(rarity));
    if (_worn) {
        painter.setPen(QPen(AppColors::primary(), 2));
        painter.setBrush(Qt::NoBrush);
        // The ring's pen is 2 wide, so an inset of 1 keeps its outer edge on the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF badge(rtl ? 4 : width() - 4 - 18, 4, 18, 18);
        paintRewardCheckBadge(painter, badge, AppColors::primary());
    }
}

void WeaponCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

} // namespace belmiq
