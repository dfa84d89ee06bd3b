#pragma once

#include <functional>
#include <memory>

namespace belmiq::runner {

// Watches every key press and release of the desktop, whichever program has the focus,
// without ever taking a key away from it. Keys are Windows virtual-key codes on every
// platform, so the stored push-to-talk bindings mean the same key everywhere.
class KeyboardHook {
public:
    // Called on the UI thread; auto-repeated presses arrive as further presses.
    using KeyHandler = std::function<void(int virtualKey, bool down)>;

    virtual ~KeyboardHook() = default;

    // Starts watching; false when the system refused (a later call may try again).
    virtual bool install(KeyHandler onKey) = 0;
    virtual void uninstall() = 0;
    virtual bool isInstalled() const = 0;

    static std::unique_ptr<KeyboardHook> createSystem();
};

} // namespace belmiq::runner
