/*
 * Lays items out in one row of equal columns with a common height. columnWidth and columnLefts do
 * the arithmetic in fractions, rowHeight finds the tallest item at that width, and setGeometry
 * rounds the results to whole pixels.
 */
#include "features/people/widgets/equal_height_row.h"

#include <QWidget>
#include <cmath>

namespace belmiq {

EqualHeightRow::EqualHeightRow(qreal gap, qreal minHeight, QWidget* parent)
    : QLayout(parent)
    , _gap(gap)
    , _minHeight(minHeight) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns the items it was given, so those not taken out are deleted here.
EqualHeightRow::~EqualHeightRow() {
    qDeleteAll(_items);
}

// Width 1000 with 3 items and gap 20 gives (1000 - 40) / 3 = 320, with left edges at 0, 340 and
// 680. Gaps wider than the row give 0, not a negative width.
qreal EqualHeightRow::columnWidth(qreal width, int count, qreal gap) {
    if (count <= 0)
        return 0;
    return std::max<qreal>(0, (width - (count - 1) * gap) / count);
}

QList<qreal> EqualHeightRow::columnLefts(qreal width, int count, qreal gap) {
    const qreal column = columnWidth(width, count, gap);
    QList<qreal> lefts;
    for (int i = 0; i < count; ++i)
        lefts.append(i * (column + gap));
    return lefts;
}

void EqualHeightRow::setGap(qreal gap) {
    if (gap == _gap)
        return;
    _gap = gap;
    invalidate();
}

void EqualHeightRow::setMinHeight(qreal minHeight) {
    if (minHeight == _minHeight)
        return;
    _minHeight = minHeight;
    invalidate();
}

void EqualHeightRow::addItem(QLayoutItem* item) {
    _items.append(item);
    invalidate();
}

// The caller owns the returned item. An index out of range gives null, as Qt expects of a layout.
QLayoutItem* EqualHeightRow::takeAt(int index) {
    if (index < 0 || index >= _items.size())
        return nullptr;
    QLayoutItem* item = _items.takeAt(index);
    invalidate();
    return item;
}

int EqualHeightRow::rowHeight(qreal column) const {
    qreal height = _minHeight;
    // Rounding down measures wrapped text at the narrowest width setGeometry can give it, so the
    // height suffices.
    const int width = int(std::floor(column));
    for (QLayoutItem* item : _items)
        height = std::max<qreal>(height, item->hasHeightForWidth() ? item->heightForWidth(width)
                                                                   : item->sizeHint().height());
    return int(std::ceil(height));
}

// Every column gets the widest hint: hints of 100 and 150 with gap 20 ask for 2 * 150 + 20 = 320.
QSize EqualHeightRow::sizeHint() const {
    int width = 0;
    for (QLayoutItem* item : _items)
        width = std::max(width, item->sizeHint().width());
    const int count = int(_items.size());
    const int total = count * width + int(std::max(0, count - 1) * _gap);
    return {total, heightForWidth(total)};
}

QSize EqualHeightRow::minimumSize() const {
    return {0, int(std::ceil(_minHeight))};
}

int EqualHeightRow::heightForWidth(int width) const {
    return rowHeight(columnWidth(width, int(_items.size()), _gap));
}

void EqualHeightRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    ++_placements;
    const int count = int(_items.size());
    const qreal column = columnWidth(rect.width(), count, _gap);
    const int height = rowHeight(column);
    const QList<qreal> lefts = columnLefts(rect.width(), count, _gap);
    for (int i = 0; i < count; ++i) {
        QLayoutItem* item = _items[i];
        // Both edges are rounded, not the width, so errors do not add up. Width 1000, 3 items and
        // gap 10 give widths 327, 326 and 327, ending exactly at 1000.
        const int left = int(std::round(lefts[i]));
        const int right = int(std::round(lefts[i] + column));
        const bool fills = item->widget()
                               ? bool(item->widget()->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag)
                               : bool(item->expandingDirections() & Qt::Vertical);
        int itemHeight = height;
        // An item that cannot grow keeps its own height, capped at the row's.
        if (!fills)
            itemHeight = std::min(height, item->hasHeightForWidth() ? item->heightForWidth(right - left)
                                                                    : item->sizeHint().height());
        item->setGeometry(QRect(rect.left() + left, rect.top(), right - left, itemHeight));
    }
}

} // namespace belmiq
