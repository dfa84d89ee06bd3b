/*
 * Turns window visibility, application focus and sleep gaps into refreshes and voice recovery.
 * start() connects visibility and focus to report(), which drops repeats before onLifecycleChanged
 * acts, while the wake detector calls onWokeFromSleep directly. Both paths ask the same
 * _resumeGate before emitting refreshDue, so a resume and a wake close together are paced jointly.
 * HomeState carries appHidden and videoRecoveryPending from the hiding to the resume.
 */
#include "features/home/services/home_lifecycle.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/app_sight.h"
#include "core/utils/platform/window_visibility.h"
#include "features/home/models/home_state.h"
#include "features/home/services/home_voice.h"

#include <QGuiApplication>
#include <utility>

namespace belmiq {

HomeLifecycle::HomeLifecycle(HomeState& state, HomeVoice& voice, Clock& clock, QObject* parent)
    : QObject(parent), _state(state), _voice(voice), _clock(clock),
      _wakeDetector(std::chrono::seconds(5), std::chrono::seconds(30), clock) {
    connect(&_wakeDetector, &WakeDetector::onWake, this, &HomeLifecycle::onWokeFromSleep);
}

// Nobody is left to say the window went out of sight.
HomeLifecycle::~HomeLifecycle() {
    AppSight::instance().setInSight(true);
}

void HomeLifecycle::start(QWidget* view) {
    _wakeDetector.start();
    _visibility = std::make_unique<WindowVisibility>(view);
    connect(_visibility.get(), &WindowVisibility::outOfSightChanged, this,
            [this](bool outOfSight) { report(outOfSight ? AppLifecycle::hidden : AppLifecycle::resumed); });
    // Hidden and suspended states reach the visibility first; in sight, the focus decides.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!_visibility->isOutOfSight())
            report(state == Qt::ApplicationInactive ? AppLifecycle::inactive : AppLifecycle::resumed);
    });
    // The connections above hear only later signals, so a window already out of sight is reported
    // by hand.
    if (_visibility->isOutOfSight())
        report(AppLifecycle::hidden);
}

void HomeLifecycle::report(AppLifecycle lifecycle) {
    // The new value is stored before the handler runs. When a minimised window returns, the first
    // resumed report replaces hidden and is handled; the second finds resumed already stored and
    // is dropped.
    if (std::exchange(_reported, lifecycle) != lifecycle)
        onLifecycleChanged(lifecycle);
}

void HomeLifecycle::onLifecycleChanged(AppLifecycle lifecycle) {
    switch (lifecycle) {
    case AppLifecycle::hidden:
    case AppLifecycle::paused:
        // A sleep while hidden is left to the resume, so nothing needs to tick meanwhile.
        _wakeDetector.stop();
        AppSight::instance().setInSight(false);
        _resumeGate.hidden(_clock.monotonicMs());
        _state.update([](HomeStateData& data) {
            data.appHidden = true;
            data.videoRecoveryPending = true;
        });
        return;
    // Losing the focus leaves the wake detector and the sight flag alone and only marks the videos
    // for recovery at the next resume.
    case AppLifecycle::inactive:
        _state.update([](HomeStateData& data) { data.videoRecoveryPending = true; });
        return;
    case AppLifecycle::resumed:
        break;
    case AppLifecycle::detached:
        return;
    }
    // Must be cleared for wakes to count again: onWokeFromSleep ignores them while appHidden is
    // set.
    _state.update([](HomeStateData& data) { data.appHidden = false; });
    _wakeDetector.start();
    _voice.resyncAfterResume(QStringLiteral("resume"));
    if (_resumeGate.visible(_clock.monotonicMs()))
        emit refreshDue();
    // After the refresh: a view's round that it did already is not run again.
    AppSight::instance().setInSight(true);
    if (_state.data().videoRecoveryPending) {
        _state.update([](HomeStateData& data) { data.videoRecoveryPending = false; });
        _voice.recoverVideosAfterResume();
    }
}

void HomeLifecycle::onWokeFromSleep(std::chrono::milliseconds gap) {
    // The hidden test comes first, so a wake noticed while hidden never reaches the gate. When the
    // gate refuses, the voice resync is skipped as well, whereas a resume resyncs whatever the
    // gate says.
    if (_state.data().appHidden || !_resumeGate.wake(_clock.monotonicMs()))
        return;
    debugPrint(QStringLiteral("[resume] the app was away for %1s, refreshing")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(gap).count()));
    emit refreshDue();
    _voice.resyncAfterResume(QStringLiteral("wake"));
}

} // namespace belmiq
