/*
 * Maps a theme to one of the preset icon ids and hands that id to the icon functions. Both
 * applyLive and commit resolve the id through presetIdFor, so the running icons and the launcher
 * icon cannot disagree for the same config.
 */
#include "core/branding/app_icon.h"

#include "core/branding/app_icon_io.h"
#include "core/theme/hsl_color.h"

#include <cmath>
#include <limits>

namespace belmiq {

QString AppIcon::presetIdFor(const AppThemeConfig& config) {
    if (config.preset())
        return appThemeTypeName(*config.preset());
    // Reached only without a preset, so customPrimary must hold a value here; it is dereferenced
    // unchecked.
    const double hue = HslColor::fromColor(*config.customPrimary()).hue;
    AppThemeType nearest = AppThemeType::black;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (AppThemeType type : kAppThemeTypes) {
        double distance = std::abs(hue - HslColor::fromColor(paletteFor(type).primary).hue);
        // Hue is a circle: 350 and 10 differ by 340 on paper, but 360 - 340 gives the real
        // distance, 20.
        if (distance > 180.0)
            distance = 360.0 - distance;
        // The strict comparison keeps the earlier theme in kAppThemeTypes on a tie.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = type;
        }
    }
    return appThemeTypeName(nearest);
}

void AppIcon::applyLive(const AppThemeConfig& config) {
    applyRuntimeIcon(presetIdFor(config));
}

std::optional<QString> AppIcon::commit(const AppThemeConfig& config) {
    return commitLauncherIcon(presetIdFor(config));
}

} // namespace belmiq
