#pragma once

#include "core/theme/theme_config.h"

#include <QObject>

namespace belmiq {

// Holds the user's theme choice: applies, persists and propagates it.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ThemeNotifier(AppThemeConfig initial, QObject* parent = nullptr);

    const AppThemeConfig& state() const { return _state; }

    // Notifies listeners, swaps the window and tray icons, schedules the accent
    // sync and stores "app_theme".
    void setTheme(const AppThemeConfig& config);
    // Start-up: takes the stored choice without storing it again.
    void restore(const AppThemeConfig& config);

signals:
    void changed(const AppThemeConfig& config);
    // Two seconds after the last choice: the accents (of the dark variant) for the
    // profile, which keeps them in step with the server.
    void accentSyncRequested(const QColor& primary, const QColor& secondary);

private:
    void scheduleAccentSync(const AppThemeConfig& config);

    AppThemeConfig _state;
    int _accentTimer = -1;
};

} // namespace belmiq
