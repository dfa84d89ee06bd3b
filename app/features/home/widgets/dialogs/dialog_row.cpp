/*
 * Paints a whole dialog row by itself, in layers: background, icon, title, description and
 * trailing mark. The setters store a value and ask for a repaint, and paintEvent works out all
 * positions anew from the row's size and layout direction. The title is the button's own text, and
 * the enabled state decides whether the row reacts and highlights.
 */
#include "features/home/widgets/dialogs/dialog_row.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace belmiq {

namespace {

constexpr int kIconSize = 20;
constexpr int kPad = 12;

QFont boldFont(qreal size) {
    QFont font = appFont(size);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

DialogRow::DialogRow(const QString& key, DialogIcon icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , _icon(icon) {
    setObjectName(key);
    setText(title);
    setAccessibleName(title);
    // Makes Qt repaint the row when the pointer enters or leaves, which the highlight depends on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setActive(true);
}

void DialogRow::setIconColor(const QColor& color) {
    _iconColor = color;
    update();
}

void DialogRow::setTitleColor(const QColor& color) {
    _titleColor = color;
    update();
}

void DialogRow::setDescription(const QString& description) {
    _description = description;
    setAccessibleDescription(description);
    // The description adds to the height in sizeHint, so the layout has to ask again.
    updateGeometry();
    update();
}

void DialogRow::setTrailing(Trailing trailing) {
    _trailing = trailing;
    update();
}

void DialogRow::setActive(bool active) {
    setEnabled(active);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Also disables the row; a later setActive(true) would make it clickable again while the tint
// stays.
void DialogRow::setNoticeTint(const QColor& tint) {
    _tint = tint;
    setActive(false);
}

// With a title 19 high and a description 15 high the row is 19 + 17 + 20 = 56; without the
// description 39 is raised to the minimum of 44.
QSize DialogRow::sizeHint() const {
    const int title = QFontMetrics(boldFont(14)).height();
    const int below = _description.isEmpty() ? 0 : QFontMetrics(appFont(12)).height() + 2;
    return {320, std::max(44, title + below + 2 * 10)};
}

void DialogRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A tint takes the place of the hover, focus and pressed highlight.
    if (_tint) {
        p.setPen(Qt::NoPen);
        p.setBrush(*_tint);
        p.drawRoundedRect(box, 8, 8);
    } else if (isEnabled() && (underMouse() || hasFocus() || isDown())) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::onSurfaceAlpha(isDown() ? 0.1 : 0.06));
        p.drawRoundedRect(box, 8, 8);
    }
    const bool rtl = isRightToLeft();
    const int iconX = rtl ? width() - kPad - kIconSize : kPad;
    paintDialogIcon(p, _icon, QRectF(iconX, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                    _iconColor.value_or(AppColors::onSurface()));
    const int trailingWidth = _trailing == Trailing::none ? 0 : 28;
    // Left to right, the text starts at 12 + 20 + 12 = 44 and ends 12 before the edge, or 40 with
    // a mark. A row 320 wide with a mark leaves 236 for it.
    QRect text = rect().adjusted(kPad + kIconSize + kPad, 8, -kPad - trailingWidth, -8);
    if (rtl)
        text = rect().adjusted(kPad + trailingWidth, 8, -(kPad + kIconSize + kPad), -8);
    const QFont titleFont = boldFont(14);
    const QFont descriptionFont = appFont(12);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int descriptionHeight = _description.isEmpty() ? 0 : QFontMetrics(descriptionFont).height() + 2;
    // Centres title and description as one block; descriptionHeight already holds the gap of 2.
    int y = text.top() + (text.height() - titleHeight - descriptionHeight) / 2;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p.setFont(titleFont);
    p.setPen(_titleColor.value_or(AppColors::onSurface()));
    // Text too long for the width is cut with an ellipsis, so it does not run under the mark.
    p.drawText(QRect(text.left(), y, text.width(), titleHeight), align,
               QFontMetrics(titleFont).elidedText(this->text(), Qt::ElideRight, text.width()));
    if (!_description.isEmpty()) {
        y += titleHeight + 2;
        p.setFont(descriptionFont);
        p.setPen(AppColors::textSecondary());
        p.drawText(QRect(text.left(), y, text.width(), descriptionHeight), align,
                   QFontMetrics(descriptionFont).elidedText(_description, Qt::ElideRight, text.width()));
    }
    if (_trailing == Trailing::none)
        return;
    // The mark takes 18 of the 28 reserved pixels, which leaves 10 between it and the text.
    const QRectF mark(rtl ? kPad : width() - kPad - 18, (height() - 18) / 2.0, 18, 18);
    if (_trailing == Trailing::busy) {
        p.setPen(QPen(AppColors::primary(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, and negative spans run clockwise: from the
        // top, three quarters round to the left side.
        p.drawArc(mark.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
        return;
    }
    paintDialogIcon(p, _trailing == Trailing::refresh ? DialogIcon::refresh : DialogIcon::lock, mark,
                    AppColors::textSecondary());
}

} // namespace belmiq
