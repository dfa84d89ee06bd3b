#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>

namespace belmiq::testing {

// Presses keys on an X server as a real keyboard would (XTest), for any window that has the
// focus. The X libraries are loaded at run time, so no Xlib header reaches the includer.
class XTestKeyboard {
public:
    explicit XTestKeyboard(const QByteArray& displayName);
    ~XTestKeyboard();

    bool ready() const { return _display != nullptr; }
    // `keysym`: an X key symbol (0x20 space, 0x61 a, ...).
    bool key(unsigned long keysym, bool down);
    // The X key symbol a key's name means, as a key sequence writes it ("F8", "A", "Space",
    // "Return"); 0 for none.
    unsigned long keysymOf(const QString& keyName) const;
    // The keycode of the server's keyboard that carries `keysym` (what its key events name);
    // 0 for none.
    unsigned int keycodeOf(unsigned long keysym) const;

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    using StringToKeysym = unsigned long (*)(const char*);
    using FakeKeyEvent = int (*)(void*, unsigned int, int, unsigned long);
    using Flush = int (*)(void*);

    QLibrary _x11;
    QLibrary _xtest;
    OpenDisplay _open = nullptr;
    CloseDisplay _close = nullptr;
    KeysymToKeycode _keycode = nullptr;
    StringToKeysym _keysym = nullptr;
    FakeKeyEvent _fake = nullptr;
    Flush _flush = nullptr;
    void* _display = nullptr;
};

} // namespace belmiq::testing
