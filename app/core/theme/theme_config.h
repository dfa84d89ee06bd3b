#pragma once

#include "core/theme/app_theme_type.h"
#include "core/theme/theme_palette.h"

#include <QColor>
#include <QString>

#include <optional>

namespace belmiq {

// The user's theme choice: a built-in theme, or the two colours of a custom one.
class AppThemeConfig {
public:
    static AppThemeConfig builtIn(AppThemeType preset);
    static AppThemeConfig custom(const QColor& primary, const QColor& secondary);

    const std::optional<AppThemeType>& preset() const { return _preset; }
    const std::optional<QColor>& customPrimary() const { return _customPrimary; }
    const std::optional<QColor>& customSecondary() const { return _customSecondary; }

    ThemePalette resolve(bool light = false) const;

    // The "app_theme" preference form: a theme name, or "custom:AARRGGBB:AARRGGBB".
    QString encode() const;
    // Anything malformed or unknown gives the black theme.
    static AppThemeConfig decode(const std::optional<QString>& text);

    bool operator==(const AppThemeConfig&) const = default;

private:
    AppThemeConfig() = default;

    std::optional<AppThemeType> _preset;
    std::optional<QColor> _customPrimary;
    std::optional<QColor> _customSecondary;
};

} // namespace belmiq
