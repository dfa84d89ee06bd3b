#include "runner/platform/keyboard_hook.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace belmiq::runner {

namespace {

// The system calls a low-level hook without a context pointer: one hook per process.
KeyboardHook::KeyHandler lowLevelKeyHandler;

LRESULT CALLBACK lowLevelKeyboardProc(int code, WPARAM message, LPARAM data) {
    if (code >= 0 && data && lowLevelKeyHandler) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const int virtualKey = int(key->vkCode);
        // The system limits how long this may take: the handler runs after it returns.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [virtualKey, down] {
                if (lowLevelKeyHandler)
                    lowLevelKeyHandler(virtualKey, down);
            },
            Qt::QueuedConnection);
    }
    // Never swallow a key: the focused program sees every one.
    return CallNextHookEx(nullptr, code, message, data);
}

class LowLevelKeyboardHook final : public KeyboardHook {
public:
    ~LowLevelKeyboardHook() override { uninstall(); }

    bool install(KeyHandler onKey) override {
        lowLevelKeyHandler = std::move(onKey);
        if (!_hook)
            _hook = SetWindowsHookExW(WH_KEYBOARD_LL, lowLevelKeyboardProc, GetModuleHandleW(nullptr), 0);
        return _hook != nullptr;
    }

    void uninstall() override {
        if (_hook)
            UnhookWindowsHookEx(_hook);
        _hook = nullptr;
        lowLevelKeyHandler = nullptr;
    }

    bool isInstalled() const override { return _hook != nullptr; }

private:
    HHOOK _hook = nullptr;
};

} // namespace

std::unique_ptr<KeyboardHook> KeyboardHook::createSystem() {
    return std::make_unique<LowLevelKeyboardHook>();
}

} // namespace belmiq::runner
