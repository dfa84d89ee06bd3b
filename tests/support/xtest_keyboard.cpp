/*
 * Looks up Xlib and XTest functions at run time and sends faked key events over a display
 * connection of its own. The connection is opened only once all six lookups succeeded, so a
 * non-null _display also means the function pointers can be called. A name becomes a key symbol,
 * then a keycode, and 0 marks a failure at either step.
 */
#include "tests/support/xtest_keyboard.h"

namespace belmiq::testing {

XTestKeyboard::XTestKeyboard(const QByteArray& displayName)
    : _x11(QStringLiteral("X11"), 6)
    , _xtest(QStringLiteral("Xtst"), 6) {
    _open = reinterpret_cast<OpenDisplay>(_x11.resolve("XOpenDisplay"));
    _close = reinterpret_cast<CloseDisplay>(_x11.resolve("XCloseDisplay"));
    _keycode = reinterpret_cast<KeysymToKeycode>(_x11.resolve("XKeysymToKeycode"));
    _keysym = reinterpret_cast<StringToKeysym>(_x11.resolve("XStringToKeysym"));
    _flush = reinterpret_cast<Flush>(_x11.resolve("XFlush"));
    _fake = reinterpret_cast<FakeKeyEvent>(_xtest.resolve("XTestFakeKeyEvent"));
    if (_open && _close && _keycode && _keysym && _flush && _fake)
        _display = _open(displayName.constData());
}

XTestKeyboard::~XTestKeyboard() {
    if (_display)
        _close(_display);
}

bool XTestKeyboard::key(unsigned long keysym, bool down) {
    const unsigned int code = keycodeOf(keysym);
    if (code == 0)
        return false;
    // A key sent down stays down on the server until a second call releases it.
    _fake(_display, code, down ? 1 : 0, 0);
    // Xlib buffers requests, so without the flush the event could wait here until some later call.
    _flush(_display);
    return true;
}

unsigned long XTestKeyboard::keysymOf(const QString& keyName) const {
    if (!_display)
        return 0;
    // X names most keys as Qt does ("F8", "Return"), a few in lower case ("space").
    for (const QString& name : {keyName, keyName.toLower()})
        if (const unsigned long keysym = _keysym(name.toLatin1().constData()))
            return keysym;
    return 0;
}

unsigned int XTestKeyboard::keycodeOf(unsigned long keysym) const {
    return _display && keysym ? _keycode(_display, keysym) : 0;
}

} // namespace belmiq::testing
