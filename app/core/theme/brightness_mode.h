#pragma once

#include "core/theme/brightness.h"

#include <QString>

#include <optional>

namespace belmiq {

// The user's brightness choice, in the order the settings list them.
enum class AppBrightnessMode { dark, light, system };

QString brightnessModeName(AppBrightnessMode mode);
// The mode of that exact name; anything else, or nothing, is dark.
AppBrightnessMode brightnessModeFromString(const std::optional<QString>& text);

struct AppBrightnessState {
    AppBrightnessMode mode = AppBrightnessMode::dark;
    Brightness platformBrightness = Brightness::dark;

    bool isLight() const {
        switch (mode) {
        case AppBrightnessMode::light: return true;
        case AppBrightnessMode::dark: return false;
        case AppBrightnessMode::system: return platformBrightness == Brightness::light;
        }
        return false;
    }
    bool operator==(const AppBrightnessState&) const = default;
};

} // namespace belmiq
