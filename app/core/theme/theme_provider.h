#pragma once

#include "core/theme/brightness_notifier.h"
#include "core/theme/theme_notifier.h"
#include "core/theme/theme_palette.h"

#include <QObject>

#include <memory>

#include <qcoro/qcorotask.h>

namespace belmiq {

class PlatformBrightness;

// The app-wide theme state: the theme choice, the brightness state and the
// palette they select. Whenever that palette changes (and at restore()) it becomes the one
// AppColors reads and the application's style, so every view repaints; views
// that keep colours of their own refresh on paletteChanged.
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    // The application's provider, following the desktop's light/dark setting.
    static ThemeProvider& instance();
    static void setInstance(ThemeProvider* provider); // tests; nullptr restores the application's

    ThemeProvider(AppThemeConfig theme, AppBrightnessMode mode, PlatformBrightness& platform,
                  QObject* parent = nullptr);

    ThemeNotifier& theme() { return _theme; }
    BrightnessNotifier& brightness() { return _brightness; }
    const ThemePalette& palette() const { return _palette; }

    // Start-up: takes the stored choices without storing them again and styles
    // the application with their palette.
    void restore(const AppThemeConfig& theme, AppBrightnessMode mode);

signals:
    void paletteChanged(const ThemePalette& palette);

private:
    void refreshPalette();
    void apply();

    ThemeNotifier _theme;
    BrightnessNotifier _brightness;
    ThemePalette _palette;
};

// Start-up: reads "app_theme" and "app_brightness" into the provider, whose
// palette then styles the application.
QCoro::Task<> loadThemePreference();

} // namespace belmiq
