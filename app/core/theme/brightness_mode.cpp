/*
 * Converts brightness modes to names and back. Reading compares the text with each mode's own
 * name, so both directions share one set of strings; case counts, so "Light" gives dark.
 */
#include "core/theme/brightness_mode.h"

namespace belmiq {

QString brightnessModeName(AppBrightnessMode mode) {
    switch (mode) {
    case AppBrightnessMode::dark: return QStringLiteral("dark");
    case AppBrightnessMode::light: return QStringLiteral("light");
    case AppBrightnessMode::system: return QStringLiteral("system");
    }
    return {};
}

AppBrightnessMode brightnessModeFromString(const std::optional<QString>& text) {
    for (AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light, AppBrightnessMode::system}) {
        if (text && *text == brightnessModeName(mode))
            return mode;
    }
    return AppBrightnessMode::dark;
}

} // namespace belmiq
