#pragma once

#include "runner/platform/keyboard_hook.h"
#include "runner/platform/x11_connection.h"

#include <QSocketNotifier>

namespace belmiq::runner {

// Raw key events of the X server's master keyboards (XInput 2), which reach every client
// that asks, whichever window has the focus, and take nothing from the focused one.
class X11KeyboardHook final : public KeyboardHook {
public:
    // `displayName` empty means $DISPLAY.
    explicit X11KeyboardHook(QByteArray displayName = {});
    ~X11KeyboardHook() override;

    bool install(KeyHandler onKey) override;
    void uninstall() override;
    bool isInstalled() const override { return _connection != nullptr; }

private:
    void readEvents();

    QByteArray _displayName;
    KeyHandler _onKey;
    std::unique_ptr<X11Connection> _connection;
    std::unique_ptr<QSocketNotifier> _notifier;
    int _inputOpcode = 0;
};

} // namespace belmiq::runner
