#pragma once

#include <functional>
#include <memory>

namespace belmiq {

// The one way into the emoji settings: the home screen registers the action that opens them
// while it runs, and the picker's add button calls open().
class EmojiSettingsLauncher {
public:
    using Opener = std::shared_ptr<const std::function<void()>>;

    static void registerOpener(Opener opener);
    // Clears the opener only when it is still `opener`.
    static void unregister(const Opener& opener);
    // An opener is registered and the app is not in self-hosted mode.
    static bool canOpen();
    static void open();
};

} // namespace belmiq
