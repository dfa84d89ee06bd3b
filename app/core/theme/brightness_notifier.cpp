/*
 * Combines the chosen mode with the platform's setting and announces the pair when it changes.
 * Choosing, restoring and platform changes all end in update, which drops equal states; setMode
 * also stores the choice.
 */
#include "core/theme/brightness_notifier.h"

#include "core/theme/platform_brightness.h"
#include "core/utils/preferences.h"

namespace belmiq {

BrightnessNotifier::BrightnessNotifier(AppBrightnessMode initial, PlatformBrightness& platform, QObject* parent)
    : QObject(parent), _platform(platform), _state{initial, platform.brightness()} {
    connect(&_platform, &PlatformBrightness::changed, this, &BrightnessNotifier::didChangePlatformBrightness);
}

void BrightnessNotifier::setMode(AppBrightnessMode mode) {
    restore(mode);
    Preferences::instance().setString(QStringLiteral("app_brightness"), brightnessModeName(mode));
}

void BrightnessNotifier::restore(AppBrightnessMode mode) {
    update({mode, _platform.brightness()});
}

void BrightnessNotifier::didChangePlatformBrightness() {
    update({_state.mode, _platform.brightness()});
}

void BrightnessNotifier::update(const AppBrightnessState& state) {
    if (state == _state)
        return;
    // Stored before the signal, so a listener that calls state() sees the new value.
    _state = state;
    emit changed(_state);
}

} // namespace belmiq
