#include "runner/platform/x11_connection.h"

#include <X11/Xlib.h>

#include <atomic>

namespace belmiq::runner {

namespace {

std::atomic<bool> x11RequestFailed{false};

int rememberX11Error(Display*, XErrorEvent*) {
    x11RequestFailed = true;
    return 0;
}

} // namespace

X11Connection::X11Connection(const QByteArray& displayName)
    : _display(XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData())) {}

X11Connection::~X11Connection() {
    if (_display)
        XCloseDisplay(_display);
}

X11ErrorTrap::X11ErrorTrap(Display* display)
    : _display(display) {
    XSync(_display, False);
    x11RequestFailed = false;
    _previous = reinterpret_cast<void (*)()>(XSetErrorHandler(rememberX11Error));
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(_display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(_previous));
}

bool X11ErrorTrap::failed() {
    XSync(_display, False);
    return x11RequestFailed.exchange(false);
}

} // namespace belmiq::runner
