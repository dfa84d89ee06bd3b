/*
 * Flows items into rows in a single pass, arrange(), that serves both measuring and placing.
 * heightForWidth() runs it without touching the items and setGeometry() runs it to move them, so
 * the height reported matches the rows made. The layout owns its items until takeAt() hands one
 * over.
 */
#include "shared/widgets/wrap_layout.h"

#include <algorithm>

namespace belmiq {

WrapLayout::WrapLayout(int spacing, int overhang, QWidget* parent)
    : QLayout(parent)
    , _gap(spacing)
    , _overhang(overhang) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->sizeHint());
    // With an overhang of 10 the vertical share is 10 * 2 / 5 = 4, so a 100 x 40 item asks for 80
    // x 32.
    return size.isEmpty() ? size : size - QSize(2 * _overhang, 2 * (_overhang * 2 / 5));
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& area, bool apply) const {
    // Sideways the glow room reaches past the edges; above and below it keeps most of it.
    const int vertical = _overhang * 2 / 5;
    const QRect rect = area.adjusted(-_overhang, -vertical, _overhang, vertical);
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    for (QLayoutItem* item : _items) {
        // A hidden widget takes no room, nor a gap.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, so one wider than the area leaves no empty row
        // above it. QRect::right() is left + width - 1, hence the + 1.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + _gap;
            lineHeight = 0;
        }
        if (apply) {
            const int left = rtl ? rect.right() + 1 - (x - rect.x()) - hint.width() : x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + _gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // With no visible item the subtraction would go below zero.
    return std::max(0, y + lineHeight - rect.y() - 2 * vertical);
}

} // namespace belmiq
