#pragma once

#include "core/theme/theme_config.h"

#include <QString>

#include <optional>

namespace belmiq {

// The window, tray and launcher icons follow the theme: one of five presets.
class AppIcon {
public:
    // A built-in theme's own name; for a custom theme the built-in theme whose
    // dark primary is nearest in hue to the custom primary.
    static QString presetIdFor(const AppThemeConfig& config);

    // Swaps the running window and tray icons; failures are only logged.
    static void applyLive(const AppThemeConfig& config);

    // Commits the launcher icon; an error text when that failed.
    static std::optional<QString> commit(const AppThemeConfig& config);
};

} // namespace belmiq
