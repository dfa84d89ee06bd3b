#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace belmiq {

// Runs `fn` once the next frame of the widget's window is painted (on the next event-loop turn when the widget
// is hidden and will not paint); dropped when the widget is destroyed first.
void afterNextFrame(QWidget* widget, std::function<void()> fn);

// The same as an awaitable: true after the next frame, false when the widget is null or died.
QCoro::Task<bool> nextFrame(QWidget* widget);

} // namespace belmiq
