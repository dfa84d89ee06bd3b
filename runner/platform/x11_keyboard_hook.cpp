#include "runner/platform/x11_keyboard_hook.h"

#include "runner/platform/virtual_key_map.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace belmiq::runner {

namespace {

bool selectRawKeys(Display* display, int* opcode) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", opcode, &event, &error))
        return false;
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    return true;
}

} // namespace

X11KeyboardHook::X11KeyboardHook(QByteArray displayName)
    : _displayName(std::move(displayName)) {}

X11KeyboardHook::~X11KeyboardHook() {
    uninstall();
}

bool X11KeyboardHook::install(KeyHandler onKey) {
    _onKey = std::move(onKey);
    if (_connection)
        return true;
    auto connection = std::make_unique<X11Connection>(_displayName);
    if (!*connection || !selectRawKeys(connection->display(), &_inputOpcode))
        return false;
    _connection = std::move(connection);
    _notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(_connection->display()), QSocketNotifier::Read);
    QObject::connect(_notifier.get(), &QSocketNotifier::activated, _notifier.get(), [this] { readEvents(); });
    return true;
}

void X11KeyboardHook::uninstall() {
    // Uninstalling may happen inside the notifier's own signal: it goes later.
    if (_notifier) {
        _notifier->setEnabled(false);
        _notifier.release()->deleteLater();
    }
    _connection.reset();
}

void X11KeyboardHook::readEvents() {
    Display* display = _connection->display();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != _inputOpcode || !XGetEventData(display, cookie))
            continue;
        const bool press = cookie->evtype == XI_RawKeyPress;
        const bool release = cookie->evtype == XI_RawKeyRelease;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const KeySym symbol = (press || release)
                                  ? XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0)
                                  : NoSymbol;
        XFreeEventData(display, cookie);
        if (const auto virtualKey = virtualKeyFromKeysym(symbol); virtualKey && _onKey)
            _onKey(*virtualKey, press);
        // The handler may have removed the hook.
        if (!_connection)
            return;
    }
}

std::unique_ptr<KeyboardHook> KeyboardHook::createSystem() {
    return std::make_unique<X11KeyboardHook>();
}

} // namespace belmiq::runner
