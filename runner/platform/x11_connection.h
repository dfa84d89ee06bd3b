#pragma once

#include <QByteArray>

#include <memory>

struct _XDisplay;

namespace belmiq::runner {

// A private connection to an X server, so the runner's requests and events never mix
// with the toolkit's own connection.
class X11Connection {
public:
    // `displayName` empty means $DISPLAY.
    explicit X11Connection(const QByteArray& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    _XDisplay* display() const { return _display; }
    explicit operator bool() const { return _display != nullptr; }

private:
    _XDisplay* _display = nullptr;
};

// Catches the X errors of the requests made while it lives (a window that vanished between
// two requests is normal), instead of the default handler ending the process.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server's answers; true when any request failed.
    bool failed();

private:
    _XDisplay* _display;
    void (*_previous)(); // the error handler it replaced, restored at the end
};

} // namespace belmiq::runner
