/*
 * Sends synthetic key presses and releases to an X11 display through Xlib and XTest functions
 * looked up at run time. The constructor opens the display only once all five functions have
 * resolved, so the destructor and key() need to test nothing but _display before they call through
 * the pointers.
 */
#include "tests/runner/xtest_keyboard.h"

namespace belmiq::testing {

XTestKeyboard::XTestKeyboard(const QByteArray& displayName)
    : _x11(QStringLiteral("X11"), 6)
    , _xtest(QStringLiteral("Xtst"), 6) {
    _open = reinterpret_cast<OpenDisplay>(_x11.resolve("XOpenDisplay"));
    _close = reinterpret_cast<CloseDisplay>(_x11.resolve("XCloseDisplay"));
    _keycode = reinterpret_cast<KeysymToKeycode>(_x11.resolve("XKeysymToKeycode"));
    _flush = reinterpret_cast<Flush>(_x11.resolve("XFlush"));
    _fake = reinterpret_cast<FakeKeyEvent>(_xtest.resolve("XTestFakeKeyEvent"));
    if (_open && _close && _keycode && _flush && _fake)
        _display = _open(displayName.constData());
}

XTestKeyboard::~XTestKeyboard() {
    if (_display)
        _close(_display);
}

bool XTestKeyboard::key(unsigned long keysym, bool down) {
    if (!_display)
        return false;
    const unsigned int code = _keycode(_display, keysym);
    // Code 0 means the keysym sits on no key of the current keyboard mapping.
    if (code == 0)
        return false;
    _fake(_display, code, down ? 1 : 0, 0);
    // Xlib buffers requests on the client side; without the flush the event could wait there after
    // key() returned true.
    _flush(_display);
    return true;
}

} // namespace belmiq::testing
