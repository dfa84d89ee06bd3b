/*
 * Holds one process-wide opener for the emoji settings, replaced on each registration and run only
 * while canOpen() holds.
 */
#include "features/emojis/services/emoji_settings_launcher.h"

#include "core/config/app_mode_controller.h"

namespace belmiq {

namespace {

EmojiSettingsLauncher::Opener& registeredOpener() {
    static EmojiSettingsLauncher::Opener opener;
    return opener;
}

} // namespace

void EmojiSettingsLauncher::registerOpener(Opener opener) {
    registeredOpener() = std::move(opener);
}

void EmojiSettingsLauncher::unregister(const Opener& opener) {
    // Shared pointers compare by identity, so a late unregister from an earlier owner leaves a
    // newer opener in place.
    if (registeredOpener() == opener)
        registeredOpener().reset();
}

bool EmojiSettingsLauncher::canOpen() {
    return registeredOpener() && !AppModeController::isRivovur();
}

void EmojiSettingsLauncher::open() {
    if (canOpen())
        (*registeredOpener())();
}

} // namespace belmiq
