/*
 * Tracks whether the window around a view is out of sight and signals each change. Events of the
 * view and its window, the host's covered signal and the application state all lead to update(),
 * which computes the answer afresh and emits only when it differs. follow() moves the filter and
 * the connection along when the view lands in another window.
 */
#include "core/utils/platform/window_visibility.h"

#include "engine/app_host.h"

#include <QEvent>
#include <QGuiApplication>

#include <utility>

namespace belmiq {

namespace {

bool applicationOutOfSight() {
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

bool windowOutOfSight(const QWidget& window) {
    if (!window.isVisible() || window.isMinimized())
        return true;
    const auto* host = qobject_cast<const engine::AppHost*>(&window);
    return host && host->isCovered();
}

} // namespace

WindowVisibility::WindowVisibility(QWidget* view, QObject* parent) : QObject(parent), _view(view) {
    view->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &WindowVisibility::update);
    follow(view->window());
    // Set directly rather than through update(), so construction emits nothing and the first state
    // is read with isOutOfSight().
    _outOfSight = computeOutOfSight();
}

bool WindowVisibility::computeOutOfSight() {
    // Stays true from the first show on: a window not shown yet is in sight, the same window
    // hidden later is not. A destroyed window clears the QPointer and then counts as out of sight
    // too.
    if (_window && _window->isVisible())
        _shownOnce = true;
    return applicationOutOfSight() || (_shownOnce && (!_window || windowOutOfSight(*_window)));
}

void WindowVisibility::follow(QWidget* window) {
    if (window == _window)
        return;
    // The view keeps its filter even when it was its own window, since its ParentChange event is
    // what reveals the next move.
    if (_window && _window != _view)
        _window->removeEventFilter(this);
    disconnect(std::exchange(_covered, {}));
    _window = window;
    if (!window)
        return;
    if (window != _view)
        window->installEventFilter(this);
    if (auto* host = qobject_cast<engine::AppHost*>(window))
        _covered = connect(host, &engine::AppHost::coveredChanged, this, &WindowVisibility::update);
}

bool WindowVisibility::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // The window must be brought up to date first, because update() judges by _window.
        if (watched == _view)
            follow(_view->window());
        if (watched == _view || watched == _window)
            update();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowVisibility::update() {
    const bool outOfSight = computeOutOfSight();
    if (std::exchange(_outOfSight, outOfSight) != outOfSight)
        emit outOfSightChanged(outOfSight);
}

} // namespace belmiq
