#pragma once

#include <QObject>

namespace belmiq {

enum class AppMode { core, rivovur };

// The app mode: the core service, or one self-hosted server used on its own.
// `current()` changes at once on enter/exit; listeners of `notifiedModeChanged`
// learn of a switch only when `notifySwitched` says it is complete.
class AppModeController : public QObject {
    Q_OBJECT
public:
    static AppModeController& instance();

    static AppMode current();
    static bool isRivovur() { return current() == AppMode::rivovur; }
    static AppMode notifiedMode();
    static bool hideRailToggle();
    static bool showsRailToggle();

    // Reads the stored mode and the rail-toggle choice, then notifies.
    static void restore();
    static void restoreHideRailToggle();
    static void enterRivovur();
    static void exitToCore();
    static AppMode notifySwitched();
    static void setHideRailToggle(bool hide);

signals:
    void notifiedModeChanged(belmiq::AppMode mode);
    void hideRailToggleChanged(bool hidden);

private:
    AppModeController() = default;
    void setNotified(AppMode mode);
    void setHidden(bool hidden);

    AppMode _current = AppMode::core;
    AppMode _notified = AppMode::core;
    bool _hideRailToggle = false;
};

} // namespace belmiq
