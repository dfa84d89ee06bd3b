/*
 * Keeps one set of claimed pointer ids for all watched areas: the event filter adds ids on a press
 * and removes them on release or cancel, and claims() reads them.
 */
#include "shared/widgets/drawer_swipe_exclusion.h"

#include <QPointerEvent>
#include <QSet>
#include <QWidget>

namespace belmiq {

namespace {

QSet<int>& claimedPointers() {
    static QSet<int> claimed;
    return claimed;
}

} // namespace

DrawerSwipeExclusion::DrawerSwipeExclusion(QWidget& area) : QObject(&area) {
    area.installEventFilter(this);
}

bool DrawerSwipeExclusion::claims(int pointerId) {
    return claimedPointers().contains(pointerId);
}

bool DrawerSwipeExclusion::claimsPressAt(double windowX, double windowWidth) {
    // Both bounds belong to the area: in a window 400 wide, 20 to 380 is claimed and 19 is not. A
    // window narrower than 40 claims nothing.
    return windowX >= kEdgeStrip && windowX <= windowWidth - kEdgeStrip;
}

bool DrawerSwipeExclusion::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin: {
        const auto* pointer = static_cast<QPointerEvent*>(event);
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        for (const QEventPoint& point : pointer->points()) {
            // The strips are measured from the window's edges, not the area's, hence the mapping
            // through global coordinates.
            const double x = window->mapFromGlobal(point.globalPosition()).x();
            if (claimsPressAt(x, window->width()))
                claimedPointers().insert(point.id());
        }
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Removing an id that was never claimed does nothing, so presses in the edge strips need
        // no check.
        for (const QEventPoint& point : static_cast<QPointerEvent*>(event)->points())
            claimedPointers().remove(point.id());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace belmiq
