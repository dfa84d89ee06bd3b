#include "runner/platform/window_coverage.h"

#include "engine/app_host.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include <xcb/xcb.h>

#include <cstdlib>

namespace belmiq::runner {

namespace {

// The X server's visibility notices of the host's window, on the toolkit's own connection:
// asking for them adds a bit to the window's event mask. Under a compositing window manager
// every window counts as unobscured, so there the host is never covered.
class X11WindowCoverage final : public WindowCoverage, public QAbstractNativeEventFilter {
public:
    X11WindowCoverage(engine::AppHost& host, xcb_connection_t* connection)
        : _host(&host), _connection(connection), _window(static_cast<xcb_window_t>(host.winId())) {
        const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(_connection, _window);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(_connection, cookie, nullptr);
        if (!attributes)
            return;
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        free(attributes);
        xcb_change_window_attributes(_connection, _window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_connection);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11WindowCoverage() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
            return false;
        const auto* notice = static_cast<const xcb_visibility_notify_event_t*>(message);
        if (notice->window == _window && _host)
            _host->setCovered(notice->state == XCB_VISIBILITY_FULLY_OBSCURED);
        return false;
    }

private:
    QPointer<engine::AppHost> _host;
    xcb_connection_t* _connection;
    xcb_window_t _window;
};

class NoWindowCoverage final : public WindowCoverage {};

} // namespace

std::unique_ptr<WindowCoverage> WindowCoverage::createSystem(engine::AppHost& host) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::make_unique<NoWindowCoverage>();
    return std::make_unique<X11WindowCoverage>(host, x11->connection());
}

} // namespace belmiq::runner
