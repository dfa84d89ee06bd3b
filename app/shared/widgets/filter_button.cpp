/*
 * Draws a text pill that sizes itself to its label and count. sizeHint() and paintEvent() measure
 * with the same fonts and countText(), so a change to one must be matched in the other or the text
 * no longer fits.
 */
#include "shared/widgets/filter_button.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"

#include <QPainter>

namespace belmiq {

namespace {

QFont countFont() {
    return appFont(11);
}

} // namespace

FilterButton::FilterButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint when the pointer enters or leaves, which the hover fill below depends on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FilterButton::setSelected(bool selected) {
    if (selected == _selected)
        return;
    _selected = selected;
    // The bold label of a selected pill can be wider, so the size changes along with the look.
    updateGeometry();
    update();
}

void FilterButton::setCount(std::optional<int> count) {
    _count = count;
    updateGeometry();
    update();
}

QFont FilterButton::labelFont() const {
    QFont font = appFont(14);
    font.setWeight(_selected ? QFont::Bold : QFont::Normal);
    return font;
}

QString FilterButton::countText() const {
    // None, 0 and negative counts all give an empty string, which both callers take as no count.
    return _count && *_count > 0 ? QString::number(*_count) : QString();
}

QSize FilterButton::sizeHint() const {
    const QFontMetrics label(labelFont());
    int width = label.horizontalAdvance(text());
    if (const QString count = countText(); !count.isEmpty())
        width += kCountGap + QFontMetrics(countFont()).horizontalAdvance(count);
    // A label 40 wide and 17 high with a count 10 wide gives 40 + 6 + 10 + 24 = 80 by 17 + 12 =
    // 29.
    return {width + 2 * kPadX, label.height() + 2 * kPadY};
}

void FilterButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse() && isEnabled();
    if (_selected || hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::onSurfaceAlpha(_selected ? 0.1 : 0.05));
        painter.drawRoundedRect(QRectF(rect()), kCorner, kCorner);
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::primary(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
    }
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const QRect text(kPadX, 0, metrics.horizontalAdvance(this->text()), height());
    painter.setFont(font);
    painter.setPen(_selected ? AppColors::pick(Qt::white, QColor(0xFF1E1F22)) : AppColors::textSecondary());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
    if (const QString count = countText(); !count.isEmpty()) {
        painter.setFont(countFont());
        painter.setPen(_selected ? AppColors::textSecondary() : AppColors::textTertiary());
        // QRect::right() is the last pixel inside, hence the + 1: a label 40 wide ends at 51 and
        // its count starts at 58.
        painter.drawText(QRect(text.right() + 1 + kCountGap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, count);
    }
}

} // namespace belmiq
