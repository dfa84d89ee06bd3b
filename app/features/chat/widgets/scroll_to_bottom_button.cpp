/*
 * Draws a round arrow button with a count badge at its top right corner. setNewBelowCount() keeps
 * the count and the accessible name in step and asks for a repaint, and paintEvent() draws from
 * that count and the hover and pressed states. Clicks are left to QAbstractButton.
 */
#include "features/chat/widgets/scroll_to_bottom_button.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_fonts.h"
#include "shared/widgets/chat_icons.h"

#include <QEnterEvent>
#include <QPainter>

namespace belmiq {

ScrollToBottomButton::ScrollToBottomButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("scroll_to_bottom"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kDiameter + 8, kDiameter + 8); // room for the badge
    // Sets the first accessible name. The name is still empty here, so the early return does not
    // apply even for an unchanged count.
    setNewBelowCount(0);
}

// Empty below 1, which means no badge. 99 stays "99" and 100 becomes "99+", while the accessible
// name carries the full number.
QString ScrollToBottomButton::badgeText(int count) {
    if (count < 1)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void ScrollToBottomButton::setNewBelowCount(int count) {
    const QString name = count < 1 ? l10n::tr(QStringLiteral("scroll_to_bottom"))
                                   : l10n::trArgs(QStringLiteral("new_messages"),
                                                  {{QStringLiteral("count"), QString::number(count)}});
    // The chat view sets the count at every change of its rows, mostly to what it was.
    if (count == _count && name == accessibleName())
        return;
    _count = count;
    setAccessibleName(name);
    update();
}

void ScrollToBottomButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ScrollToBottomButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ScrollToBottomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Starting at 7.5 leaves the strip above the disc for the badge, which overlaps the disc's
    // upper edge.
    const QRectF disc(0.5, 7.5, kDiameter, kDiameter);
    QColor shadow(0, 0, 0, 60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(disc.translated(0, 2));
    painter.setBrush(_hovered || isDown() ? AppColors::cardBackground().lighter(115) : AppColors::cardBackground());
    painter.setPen(QPen(AppColors::divider(), 1));
    painter.drawEllipse(disc);
    paintChatIcon(painter, ChatIcon::arrowDown, disc.adjusted(13, 13, -13, -13), AppColors::onSurface());

    const QString badge = badgeText(_count);
    if (badge.isEmpty())
        return;
    QFont font = appFont(10);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    // The minimum equals the pill's height of 18, so a short number sits in a circle. Text 6 wide
    // gives 18, text 20 wide gives 30, and the pill grows leftwards from the right edge.
    const int badgeWidth = std::max(18, QFontMetrics(font).horizontalAdvance(badge) + 10);
    const QRectF pill(width() - badgeWidth - 0.5, 0.5, badgeWidth, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::dangerFill());
    painter.drawRoundedRect(pill, 9, 9);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, badge);
}

} // namespace belmiq
