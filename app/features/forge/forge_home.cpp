/*
 * Fills two factory slots of the shared SettingsSeams, so that settings code can create the
 * forge's widgets without naming their classes; a factory makes a new widget on each call.
 */
#include "features/forge/forge_home.h"

#include "features/forge/screens/spark_forge_screen.h"
#include "features/forge/widgets/animated_avatar_note.h"
#include "features/settings/settings_seams.h"

namespace belmiq {

void installForgeScreens() {
    SettingsSeams& seams = SettingsSeams::instance();
    seams.forgeTab = [](std::function<void()> openSparks) {
        return new SparkForgeScreen(std::move(openSparks));
    };
    seams.animatedAvatarNote = [](std::optional<QString> avatarUrl) {
        return new AnimatedAvatarNote(std::move(avatarUrl));
    };
}

} // namespace belmiq
