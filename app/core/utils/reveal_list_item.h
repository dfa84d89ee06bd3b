#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace belmiq {

// What revealListItem needs of a lazily built vertical list.
struct RevealListTarget {
    std::function<bool()> isGone;             // the view that asked is no longer shown
    std::function<QWidget*(int index)> built; // the item's widget when it is built now, else null
    QAbstractScrollArea* scrollArea = nullptr;
    std::function<int()> targetIndex;         // -1 when the item is not in the list
    std::function<int()> itemCount;
};

// Scrolls until the target item is built, then animates it to the middle of the viewport
// (300 ms, ease in and out). True when revealed; false when the view went, the item left the
// list, the list stopped moving for 11 passes or 400 passes were not enough.
QCoro::Task<bool> revealListItem(RevealListTarget target);

} // namespace belmiq
