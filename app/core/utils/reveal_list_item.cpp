/*
 * Brings a list item that may not have a widget yet into view, in passes paced by frames. Each
 * pass waits for a frame, checks that the view and the item are still there and asks for the
 * item's widget. While there is none, the scroll bar jumps one viewport height toward the item;
 * once there is one, centre() animates to it and the search ends. The scroll area can vanish
 * during a wait, so it is held in a QPointer and tested again after each frame.
 */
#include "core/utils/reveal_list_item.h"

#include "core/utils/after_next_frame.h"
#include "core/utils/clock.h"
#include "core/utils/completion.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr int maximumPasses = 400;
constexpr int maximumStalls = 10;
constexpr int revealMs = 300;
constexpr int frameMs = 16;

QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// Animates the scroll bar so that `item` sits in the middle of the viewport. Steps on the
// app's clock at about display rate, so the animation's time can be moved by hand.
QCoro::Task<> centre(QPointer<QAbstractScrollArea> area, QWidget* item) {
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* viewport = area->viewport();
    const int top = viewport->mapFromGlobal(item->mapToGlobal(QPoint(0, 0))).y();
    // With the bar at 200, an item 100 high whose top is 500 below the viewport's top, and a
    // viewport 400 high, this gives 200 + 500 - 150 = 550. Near the ends of the list the clamp
    // below wins and the item stays off centre.
    const double wanted = bar->value() + top - (viewport->height() - item->height()) * 0.5;
    const int target = std::clamp(int(std::lround(wanted)), bar->minimum(), bar->maximum());
    const int start = bar->value();
    if (target == start)
        co_return;
    Clock* clock = &Clock::instance();
    const qint64 began = clock->monotonicMs();
    const QEasingCurve curve = easeInOut();
    Completion done;
    // The timer ends with the scroll bar; the wait must end then too.
    const auto barGone = QObject::connect(bar, &QObject::destroyed, [done]() mutable { done.complete(); });
    const int timer = clock->periodic(frameMs, bar, [bar, start, target, began, curve, clock, done]() mutable {
        // Progress follows elapsed time, not the number of ticks, so a late tick jumps ahead
        // instead of prolonging the animation: at 150 ms it is 0.5, half the distance on this
        // symmetric curve.
        const double progress = std::min(1.0, double(clock->monotonicMs() - began) / revealMs);
        bar->setValue(start + int(std::lround((target - start) * curve.valueForProgress(progress))));
        if (progress >= 1.0)
            done.complete();
    });
    co_await done.wait();
    clock->cancel(timer);
    QObject::disconnect(barGone);
}

} // namespace

QCoro::Task<bool> revealListItem(RevealListTarget target) {
    const QPointer<QAbstractScrollArea> area = target.scrollArea;
    int stalls = 0;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        co_await nextFrame(area ? area->viewport() : nullptr);
        if (target.isGone() || !area)
            co_return false;
        const int index = target.targetIndex();
        if (index < 0)
            co_return false;
        if (QWidget* item = target.built(index)) {
            co_await centre(area, item);
            co_return true;
        }

        int highestBuilt = -1;
        const int count = target.itemCount();
        for (int i = 0; i < count; ++i)
            if (target.built(i))
                highestBuilt = i;
        QScrollBar* bar = area->verticalScrollBar();
        const int extent = area->viewport()->height();
        // The target is not built at this point, so a higher built index means the view is past
        // it: with 30 built and 5 wanted, the list scrolls back.
        const bool forward = highestBuilt < 0 || highestBuilt < index;
        const int offset = std::clamp(bar->value() + (forward ? extent : -extent), bar->minimum(), bar->maximum());
        if (offset != bar->value()) {
            bar->setValue(offset);
            // Only unmoved passes in a row count, which gives a list at the end of its range some
            // frames to build items or grow.
            stalls = 0;
        } else if (++stalls > maximumStalls) {
            co_return false;
        }
    }
    co_return false;
}

} // namespace belmiq
