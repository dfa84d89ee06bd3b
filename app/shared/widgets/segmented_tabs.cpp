/*
 * Draws a row of equal segments and turns clicks and arrow keys into a selection. Painting and hit
 * testing both take their boxes from segmentRect, so the segment drawn under the pointer is the
 * one that a click picks, also in a mirrored layout. User input ends in choose, which stores the
 * index, repaints and emits chosen. A change made through setSelected repaints without a signal,
 * so a slot on chosen may call it without starting a loop.
 */
#include "shared/widgets/segmented_tabs.h"

#include "core/constants/app_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace belmiq {

SegmentedTabs::SegmentedTabs(QStringList labels, int selected, int height, int segmentWidth, QWidget* parent)
    : QWidget(parent), _labels(std::move(labels)), _selected(selected), _height(height), _segmentWidth(segmentWidth) {
    setFixedHeight(height);
    // With a fixed segment width the layout must keep to the width from sizeHint; otherwise the
    // widget stretches and segmentRect divides what it gets.
    setSizePolicy(segmentWidth > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events arrive only while a button is held, and the hover fill would
    // not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_labels.join(QStringLiteral(" / ")));
}

void SegmentedTabs::setLabels(const QStringList& labels) {
    _labels = labels;
    setAccessibleName(_labels.join(QStringLiteral(" / ")));
    // sizeHint depends on the number of labels, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void SegmentedTabs::setSelected(int index) {
    if (index == _selected)
        return;
    _selected = index;
    update();
}

QSize SegmentedTabs::sizeHint() const {
    const int perSegment = _segmentWidth > 0 ? _segmentWidth : 88;
    // The 6 is the 3 px inset on both sides that segmentRect takes off: 3 labels at 88 give 270.
    return {int(_labels.size()) * perSegment + 6, _height};
}

QRect SegmentedTabs::segmentRect(int index) const {
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    // At least 1, so that an empty list does not divide by zero below.
    const int count = std::max<int>(1, int(_labels.size()));
    // Multiplying before dividing makes each right edge the next segment's left edge, with no gap
    // from rounding: an inner width of 100 with 3 labels splits at 0, 33, 66 and 100.
    const int left = inner.left() + inner.width() * index / count;
    const int right = inner.left() + inner.width() * (index + 1) / count;
    QRect box(left, inner.top(), right - left, inner.height());
    // Mirrors the box within the inner area. With inner pixels 3 to 102, a first box at 3 to 35
    // moves to 70 to 102, flush with the right edge.
    if (layoutDirection() == Qt::RightToLeft)
        box.moveLeft(inner.left() + inner.right() - box.right());
    return box;
}

int SegmentedTabs::segmentAt(const QPoint& point) const {
    for (int index = 0; index < _labels.size(); ++index)
        if (segmentRect(index).contains(point))
            return index;
    return -1;
}

void SegmentedTabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hasFocus() ? AppColors::primary() : AppColors::divider(), 1));
    painter.setBrush(AppColors::inputFill());
    // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont font = this->font();
    font.setPixelSize(13);
    for (int index = 0; index < _labels.size(); ++index) {
        const bool selected = index == _selected;
        const QRect box = segmentRect(index);
        if (selected || index == _hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(selected ? AppColors::primary() : AppColors::hover());
            painter.drawRoundedRect(box, 6, 6);
        }
        // The weight is set before the text is measured, as the heavier selected label may need
        // eliding sooner.
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(selected ? AppColors::onFill(AppColors::primary()) : AppColors::textSecondary());
        painter.drawText(box.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(_labels[index], Qt::ElideRight, box.width() - 12));
    }
}

void SegmentedTabs::mouseMoveEvent(QMouseEvent* event) {
    const int hovered = segmentAt(event->position().toPoint());
    // Moves within one segment change nothing on screen, so they cause no repaint.
    if (hovered != _hovered) {
        _hovered = hovered;
        update();
    }
}

void SegmentedTabs::leaveEvent(QEvent* event) {
    _hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedTabs::mouseReleaseEvent(QMouseEvent* event) {
    const int index = segmentAt(event->position().toPoint());
    // The release position decides: dragging off the segments before letting go gives -1 and picks
    // nothing.
    if (event->button() == Qt::LeftButton && index >= 0)
        choose(index);
}

void SegmentedTabs::keyPressEvent(QKeyEvent* event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int count = int(_labels.size());
    switch (event->key()) {
    case Qt::Key_Left:
        // Left means the next higher index when the row is mirrored. At either end the clamp gives
        // back the current index, which choose ignores.
        choose(std::clamp(_selected + (rtl ? 1 : -1), 0, count - 1));
        return;
    case Qt::Key_Right:
        choose(std::clamp(_selected + (rtl ? -1 : 1), 0, count - 1));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedTabs::choose(int index) {
    if (index == _selected || index < 0)
        return;
    // Stored before the signal, so a slot that reads selected() gets the new index.
    _selected = index;
    update();
    emit chosen(index);
}

} // namespace belmiq
