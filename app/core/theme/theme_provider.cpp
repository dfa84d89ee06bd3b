#include "core/theme/theme_provider.h"

#include "core/branding/app_icon.h"
#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/platform_brightness.h"
#include "core/utils/preferences.h"

#include <QPointer>

namespace belmiq {

namespace {

QPointer<ThemeProvider>& installedProvider() {
    static QPointer<ThemeProvider> provider;
    return provider;
}

} // namespace

ThemeProvider& ThemeProvider::instance() {
    if (!installedProvider()) {
        static auto* platform = new SystemPlatformBrightness;
        static auto* application =
            new ThemeProvider(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark, *platform);
        installedProvider() = application;
    }
    return *installedProvider();
}

void ThemeProvider::setInstance(ThemeProvider* provider) {
    installedProvider() = provider;
}

ThemeProvider::ThemeProvider(AppThemeConfig theme, AppBrightnessMode mode, PlatformBrightness& platform,
                             QObject* parent)
    : QObject(parent), _theme(std::move(theme)), _brightness(mode, platform) {
    _palette = _theme.state().resolve(_brightness.state().isLight());
    connect(&_theme, &ThemeNotifier::changed, this, &ThemeProvider::refreshPalette);
    connect(&_brightness, &BrightnessNotifier::changed, this, &ThemeProvider::refreshPalette);
}

void ThemeProvider::restore(const AppThemeConfig& theme, AppBrightnessMode mode) {
    _brightness.restore(mode);
    _theme.restore(theme);
    // Even an unchanged palette styles the application from here on.
    apply();
}

void ThemeProvider::refreshPalette() {
    const ThemePalette palette = _theme.state().resolve(_brightness.state().isLight());
    if (palette == _palette)
        return;
    _palette = palette;
    apply();
    emit paletteChanged(_palette);
}

void ThemeProvider::apply() {
    AppColors::setPalette(_palette);
    applyAppTheme(buildAppTheme(_palette));
}

QCoro::Task<> loadThemePreference() {
    Preferences& preferences = Preferences::instance();
    const AppThemeConfig theme = AppThemeConfig::decode(preferences.getString(QStringLiteral("app_theme")));
    const AppBrightnessMode mode = brightnessModeFromString(preferences.getString(QStringLiteral("app_brightness")));
    ThemeProvider::instance().restore(theme, mode);
    AppIcon::commit(theme);
    co_return;
}

} // namespace belmiq
