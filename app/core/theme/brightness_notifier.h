#pragma once

#include "core/theme/brightness_mode.h"

#include <QObject>

namespace belmiq {

class PlatformBrightness;

// Holds the brightness choice together with the platform's current setting.
class BrightnessNotifier : public QObject {
    Q_OBJECT
public:
    BrightnessNotifier(AppBrightnessMode initial, PlatformBrightness& platform, QObject* parent = nullptr);

    const AppBrightnessState& state() const { return _state; }

    // Applies the mode and stores "app_brightness".
    void setMode(AppBrightnessMode mode);
    // Start-up: takes the stored mode without storing it again.
    void restore(AppBrightnessMode mode);
    void didChangePlatformBrightness();

signals:
    void changed(const AppBrightnessState& state);

private:
    void update(const AppBrightnessState& state);

    PlatformBrightness& _platform;
    AppBrightnessState _state;
};

} // namespace belmiq
