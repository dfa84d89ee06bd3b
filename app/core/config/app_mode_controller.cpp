/*
 * Keeps the app mode and the rail-toggle choice in one shared object and mirrors both in the
 * preferences. A switch has two steps: enterRivovur or exitToCore changes and stores the current
 * mode, then notifySwitched copies it to the notified mode and signals. Code that asks current
 * between the two already sees the new mode, while listeners still hold the old one.
 */
#include "core/config/app_mode_controller.h"

#include "core/utils/preferences.h"

namespace belmiq {

namespace {

const QString kAppModeKey = QStringLiteral("app_mode");
const QString kHideRailToggleKey = QStringLiteral("app_mode_hide_rail_toggle");
const QString kRivovur = QStringLiteral("rivovur");

} // namespace

AppModeController& AppModeController::instance() {
    static AppModeController controller;
    return controller;
}

AppMode AppModeController::current() {
    return instance()._current;
}

AppMode AppModeController::notifiedMode() {
    return instance()._notified;
}

bool AppModeController::hideRailToggle() {
    return instance()._hideRailToggle;
}

bool AppModeController::showsRailToggle() {
    // The hide choice takes effect only in core mode.
    return isRivovur() || !hideRailToggle();
}

void AppModeController::restore() {
    auto& self = instance();
    // An absent or unknown stored value reads as core, which is why exitToCore can simply remove
    // the key.
    self._current = Preferences::instance().getString(kAppModeKey) == kRivovur ? AppMode::rivovur : AppMode::core;
    restoreHideRailToggle();
    // Comes last so that listeners find the rail-toggle choice already restored. Nothing is
    // emitted if the mode equals the one last notified.
    self.setNotified(self._current);
}

void AppModeController::restoreHideRailToggle() {
    instance().setHidden(Preferences::instance().getBool(kHideRailToggleKey).value_or(false));
}

void AppModeController::enterRivovur() {
    instance()._current = AppMode::rivovur;
    Preferences::instance().setString(kAppModeKey, kRivovur);
}

void AppModeController::exitToCore() {
    instance()._current = AppMode::core;
    Preferences::instance().remove(kAppModeKey);
}

AppMode AppModeController::notifySwitched() {
    auto& self = instance();
    self.setNotified(self._current);
    return self._current;
}

void AppModeController::setHideRailToggle(bool hide) {
    instance().setHidden(hide);
    if (hide)
        Preferences::instance().setBool(kHideRailToggleKey, true);
    else
        Preferences::instance().remove(kHideRailToggleKey);
}

void AppModeController::setNotified(AppMode mode) {
    if (_notified == mode)
        return;
    // Assigned before the signal, so a slot that reads notifiedMode gets the new value.
    _notified = mode;
    emit notifiedModeChanged(mode);
}

void AppModeController::setHidden(bool hidden) {
    if (_hideRailToggle == hidden)
        return;
    _hideRailToggle = hidden;
    emit hideRailToggleChanged(hidden);
}

} // namespace belmiq
