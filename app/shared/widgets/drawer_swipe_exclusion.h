#pragma once

#include <QObject>

class QWidget;

namespace belmiq {

// Marks an area whose own sideways dragging (panning a map) must not open the home shell's
// drawers. A pointer that goes down inside it, away from the window's 20 px edge strips, is
// claimed until it goes up or is cancelled; the drawer swipe ignores claimed pointers. The area
// still receives every event.
//
// The shell looks at the claim when the pointer goes up: its application-wide filter sees both
// the press and the release before this area's filter does, so the claim made at the press is
// still held then.
class DrawerSwipeExclusion : public QObject {
    Q_OBJECT
public:
    static constexpr double kEdgeStrip = 20;

    // Watches `area`'s own presses, parented to it.
    explicit DrawerSwipeExclusion(QWidget& area);

    // Whether an exclusion area holds the pointer.
    static bool claims(int pointerId);
    // Whether a press at `windowX` in a window `windowWidth` wide is the area's, not the edge's.
    static bool claimsPressAt(double windowX, double windowWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace belmiq
