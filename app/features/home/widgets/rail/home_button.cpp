/*
 * Draws a rail entry by hand: pill, logo, focus ring, badge and bottom divider. setState() only
 * sets targets for the two tweens and stores the badge text; paintEvent() reads their current
 * values.
 */
#include "features/home/widgets/rail/home_button.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "features/home/utils/rail_badges.h"
#include "features/home/widgets/rail/rail_badge_painter.h"
#include "shared/branding/app_logo.h"

#include <QPainter>

#include <algorithm>

namespace belmiq {

namespace {
constexpr double kDimmedLogo = 0.55;
}

HomeButton::HomeButton(QWidget* parent)
    : RailItem(parent), _pill(this, 0), _logoOpacity(this, kDimmedLogo), _logo(new AppLogo(kLogoSide, std::nullopt, this)) {
    setObjectName(QStringLiteral("rail_home_button"));
    setFixedHeight(kHeight);
    setToolTip(l10n::tr(QStringLiteral("home")));
    setAccessibleName(toolTip());
    _logo->hide(); // painted by the button, so that its opacity can ease
}

void HomeButton::setState(bool homeViewShown, bool showHome, qint64 dmUnreadTotal) {
    _pill.setTarget(homeViewShown ? 40 : selectionPillHeight(false, dmUnreadTotal > 0));
    _logoOpacity.setTarget(homeViewShown ? 1.0 : kDimmedLogo);
    const std::optional<QString> badge = homeBadgeText(dmUnreadTotal, showHome);
    // The badge has no tween, so a change needs its own repaint; an equal text skips it.
    if (badge != _badge) {
        _badge = badge;
        update();
    }
}

QRectF HomeButton::logoRect() const {
    // Centred in the row: the top is (64 - 48) / 2 = 8, and the left depends on the current width.
    return {(width() - kLogoSide) / 2.0, (kHeight - kLogoSide) / 2.0, qreal(kLogoSide), qreal(kLogoSide)};
}

void HomeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPill(painter, _pill.value());
    const QRectF logo = logoRect();
    painter.save();
    // Full hover lifts the dimmed logo from 0.55 to 0.75; at 1.0 the sum is capped. The
    // surrounding save and restore keep this opacity off the ring and badge.
    painter.setOpacity(std::min(1.0, _logoOpacity.value() + 0.2 * hoverAmount()));
    painter.drawPixmap(logo.toRect(), _logo->grab());
    painter.restore();
    paintFocusRing(painter, logo, 12);
    if (_badge) {
        const QRectF box =
            RailBadges::place(logo, RailBadges::countSize(*_badge), RailBadges::Corner::bottomEnd, isRightToLeft());
        RailBadges::paintCount(painter, box, *_badge);
    }
    painter.fillRect(QRectF(0, height() - 1, width(), 1), AppColors::dividerLight());
}

} // namespace belmiq
