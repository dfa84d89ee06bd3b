/*
 * Watches the events of the whole application and calls the given callback for pointer, wheel,
 * touch, tablet and key input. The filter is installed on construction and removed on destruction.
 */
#include "features/home/runtime/user_activity_filter.h"

#include <QCoreApplication>
#include <QEvent>

namespace belmiq {

UserActivityFilter::UserActivityFilter(std::function<void()> onActivity, QObject* parent)
    : QObject(parent), _onActivity(std::move(onActivity)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

UserActivityFilter::~UserActivityFilter() {
    // The application object may already be gone at shutdown, hence the check.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool UserActivityFilter::isActivity(int eventType) {
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::KeyPress:
        return true;
    default:
        return false;
    }
}

bool UserActivityFilter::eventFilter(QObject* watched, QEvent* event) {
    // An event may pass once per object on its way up; noting activity is cheap.
    if (isActivity(event->type()))
        _onActivity();
    // Passes the event on: returning true here would swallow the input for the whole application.
    return QObject::eventFilter(watched, event);
}

} // namespace belmiq
