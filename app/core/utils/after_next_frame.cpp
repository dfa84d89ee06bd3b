#include "core/utils/after_next_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <coroutine>

namespace belmiq {

namespace {

// Watches one widget for the next frame of its window and reports once: true after it,
// false when the widget is gone. A frame is the window's backing-store update (the
// UpdateRequest its top-level handles), so a widget covered by opaque children counts too.
class FrameWatcher : public QObject {
public:
    // Held by the application, so a watcher whose report is still queued when the event loop
    // ends goes with the application instead of being left behind.
    FrameWatcher(QWidget* widget, std::function<void(bool)> done)
        : QObject(QCoreApplication::instance()), _widget(widget), _done(std::move(done)) {
        if (!widget || !widget->isVisible()) {
            QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
            return;
        }
        _window = widget->window();
        _window->installEventFilter(this);
        // A QPointer still holds the widget while its destroyed() signal runs.
        connect(widget, &QObject::destroyed, this, [this] {
            _widget = nullptr;
            finish();
        });
        widget->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _window && event->type() == QEvent::UpdateRequest && !_framed) {
            _framed = true;
            // Reported once the window has painted and flushed.
            QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void finish() {
        if (!_done)
            return;
        if (_window)
            _window->removeEventFilter(this);
        auto done = std::exchange(_done, nullptr);
        deleteLater();
        done(!_widget.isNull());
    }

    QPointer<QWidget> _widget;
    QPointer<QWidget> _window;
    std::function<void(bool)> _done;
    bool _framed = false;
};

struct NextFrame {
    QWidget* widget;
    bool painted = false;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        new FrameWatcher(widget, [this, waiting](bool alive) {
            painted = alive;
            waiting.resume();
        });
    }
    bool await_resume() const noexcept { return painted; }
};

} // namespace

void afterNextFrame(QWidget* widget, std::function<void()> fn) {
    new FrameWatcher(widget, [fn = std::move(fn)](bool alive) {
        if (alive)
            fn();
    });
}

QCoro::Task<bool> nextFrame(QWidget* widget) {
    co_return co_await NextFrame{widget};
}

} // namespace belmiq
