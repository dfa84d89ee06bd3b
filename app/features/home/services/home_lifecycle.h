#pragma once

#include "core/utils/platform/resume_refresh_gate.h"
#include "core/utils/wake_detector.h"

#include <QObject>

#include <chrono>

namespace belmiq {

class Clock;
class HomeState;
class HomeVoice;

enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

// Follows the app's visibility and the machine's sleep for the home screen: a resume after
// at least 5 s hidden, or a sleep noticed while visible, asks for one refresh per 15 s at most.
class HomeLifecycle : public QObject {
    Q_OBJECT
public:
    HomeLifecycle(HomeState& state, HomeVoice& voice, Clock& clock, QObject* parent = nullptr);

    // Starts the wake detector and follows the application's state.
    void start();
    void onLifecycleChanged(AppLifecycle state);
    void onWokeFromSleep(std::chrono::milliseconds gap);

signals:
    // The shell should reload what it shows.
    void refreshDue();

private:
    HomeState& _state;
    HomeVoice& _voice;
    Clock& _clock;
    ResumeRefreshGate _resumeGate;
    WakeDetector _wakeDetector;
};

} // namespace belmiq
