#pragma once

#include "runner/platform/keyboard_hook.h"

#include <QtGlobal>

namespace belmiq::testing {

// A system keyboard hook whose keys the test presses.
class ScriptedKeyboardHook final : public runner::KeyboardHook {
public:
    bool install(KeyHandler handler) override {
        onKey = std::move(handler);
        installed = true;
        return true;
    }
    void uninstall() override {
        installed = false;
        onKey = nullptr;
    }
    bool isInstalled() const override { return installed; }

    void key(int vk, bool down) {
        if (onKey)
            onKey(vk, down);
    }

    KeyHandler onKey;
    bool installed = false;
};

// The physical code of a key of the keyboard page by its usage id.
constexpr qint64 keyboardUsage(int usage) {
    return (qint64(7) << 16) | usage;
}

} // namespace belmiq::testing
