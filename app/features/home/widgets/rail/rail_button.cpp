/*
 * Paints a button whose fill blends two eased amounts, hover and selection, and whose look, fixed
 * at construction, decides its icon, name and tooltip. Clicks and the focus ring come from
 * RailItem. Changing the selection only moves the tween's target; the repaints it triggers carry
 * the fill there.
 */
#include "features/home/widgets/rail/rail_button.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/color_math.h"

#include <QPainter>

namespace belmiq {

namespace {
const QColor kRailButtonDarkInk(0xFF1E1F22);
const QColor kRailButtonGreen(0xFF4CAF50);
} // namespace

RailButton::RailButton(Look look, QWidget* parent) : RailItem(parent), _look(look), _selected(this, 0) {
    const bool add = look == Look::addServer;
    setObjectName(add ? QStringLiteral("rail_add_server") : QStringLiteral("rail_discover"));
    setToolTip(l10n::tr(add ? QStringLiteral("add_server") : QStringLiteral("discover_servers")));
    setAccessibleName(toolTip());
    // The gap belongs to the widget, so the layout needs no spacing, and a click in the gap still
    // counts as one on the button.
    setFixedHeight(kSide + kGapBelow);
}

void RailButton::setSelected(bool selected) {
    _selected.setTarget(selected ? 1.0 : 0.0);
}

QRectF RailButton::buttonRect() const {
    return {(width() - kSide) / 2.0, 0, qreal(kSide), qreal(kSide)};
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = buttonRect();
    // Hover tints the resting fill by at most 18 percent; selection then blends from that tint
    // towards the full accent.
    const QColor resting = lerpColor(AppColors::cardBackground(), AppColors::primary(), 0.18 * hoverAmount());
    painter.setPen(Qt::NoPen);
    painter.setBrush(lerpColor(resting, AppColors::primary(), _selected.value()));
    painter.drawRoundedRect(box, 12, 12);
    const QRectF icon(box.center() - QPointF(12, 12), QSizeF(24, 24));
    if (_look == Look::addServer) {
        paintHomeIcon(painter, HomeIcon::add, icon, AppColors::statusText(kRailButtonGreen));
    } else {
        // The selection is read from the target, not the eased value, so the ink switches at once
        // while the fill is still moving.
        const QColor ink = AppColors::isLight() && !isSelected() ? kRailButtonDarkInk : QColor(Qt::white);
        paintHomeIcon(painter, HomeIcon::explore, icon, ink);
    }
    paintFocusRing(painter, box, 12);
}

} // namespace belmiq
