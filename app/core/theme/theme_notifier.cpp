#include "core/theme/theme_notifier.h"

#include "core/branding/app_icon.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"

namespace belmiq {

namespace {
constexpr qint64 kAccentSyncDelayMs = 2000;
}

ThemeNotifier::ThemeNotifier(AppThemeConfig initial, QObject* parent)
    : QObject(parent), _state(std::move(initial)) {}

void ThemeNotifier::setTheme(const AppThemeConfig& config) {
    restore(config);
    AppIcon::applyLive(config);
    scheduleAccentSync(config);
    Preferences::instance().setString(QStringLiteral("app_theme"), config.encode());
}

void ThemeNotifier::restore(const AppThemeConfig& config) {
    _state = config;
    emit changed(_state);
}

void ThemeNotifier::scheduleAccentSync(const AppThemeConfig& config) {
    if (_accentTimer >= 0)
        Clock::instance().cancel(_accentTimer);
    // The timer belongs to this notifier, so it ends with it.
    const ThemePalette dark = config.resolve(false);
    _accentTimer = Clock::instance().singleShot(kAccentSyncDelayMs, this, [this, dark] {
        _accentTimer = -1;
        emit accentSyncRequested(dark.primary, dark.secondary);
    });
}

} // namespace belmiq
