/*
 * Picks a share sheet anchor that is never empty, falling back from the view's rectangle to a
 * small square.
 */
#include "core/utils/platform/share_origin.h"

#include <QWidget>

namespace belmiq {

QRectF sharePositionOrigin(const QWidget* view) {
    // WA_PendingResizeEvent is set while Qt still owes the view a resize event, so its geometry
    // may not be settled yet.
    if (view && view->isVisible() && view->width() > 0 && view->height() > 0 &&
        !view->testAttribute(Qt::WA_PendingResizeEvent))
        return QRectF(view->mapToGlobal(QPoint(0, 0)), QSizeF(view->size()));
    const QWidget* window = view ? view->window() : nullptr;
    const QSizeF windowSize = window && !window->size().isEmpty() ? QSizeF(window->size()) : QSizeF(2, 2);
    const QPointF centre(windowSize.width() / 2, windowSize.height() / 2);
    return QRectF(centre - QPointF(0.5, 0.5), QSizeF(1, 1));
}

} // namespace belmiq
