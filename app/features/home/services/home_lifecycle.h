#pragma once

#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/wake_detector.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace belmiq {

class Clock;
class HomeState;
class HomeVoice;
class WindowVisibility;

enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

// Follows the app's visibility and the machine's sleep for the home screen: a resume after
// at least 5 s hidden, or a sleep noticed while visible, asks for one refresh per 15 s at most.
// It tells AppSight whether the window is in sight, which the views' rounds wait for.
class HomeLifecycle : public QObject {
    Q_OBJECT
public:
    HomeLifecycle(HomeState& state, HomeVoice& voice, Clock& clock, QObject* parent = nullptr);
    ~HomeLifecycle() override;

    // Starts the wake detector and follows the application's state and whether the window
    // holding `view` is in sight: closed to the tray, minimised or covered counts as hidden.
    void start(QWidget* view);
    void onLifecycleChanged(AppLifecycle state);
    void onWokeFromSleep(std::chrono::milliseconds gap);

signals:
    // The shell should reload what it shows.
    void refreshDue();

private:
    // Each change once: the window coming back and the application turning active both
    // say resumed.
    void report(AppLifecycle lifecycle);

    HomeState& _state;
    HomeVoice& _voice;
    Clock& _clock;
    ResumeRefreshGate _resumeGate;
    WakeDetector _wakeDetector;
    std::unique_ptr<WindowVisibility> _visibility;
    AppLifecycle _reported = AppLifecycle::resumed;
};

} // namespace belmiq
