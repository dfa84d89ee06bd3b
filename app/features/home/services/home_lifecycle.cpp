#include "features/home/services/home_lifecycle.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "features/home/models/home_state.h"
#include "features/home/services/home_voice.h"

#include <QGuiApplication>

namespace belmiq {

namespace {

AppLifecycle lifecycleOf(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycle::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycle::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycle::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycle::paused;
    }
    return AppLifecycle::detached;
}

} // namespace

HomeLifecycle::HomeLifecycle(HomeState& state, HomeVoice& voice, Clock& clock, QObject* parent)
    : QObject(parent), _state(state), _voice(voice), _clock(clock),
      _wakeDetector(std::chrono::seconds(5), std::chrono::seconds(30), clock) {
    connect(&_wakeDetector, &WakeDetector::onWake, this, &HomeLifecycle::onWokeFromSleep);
}

void HomeLifecycle::start() {
    _wakeDetector.start();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { onLifecycleChanged(lifecycleOf(state)); });
}

void HomeLifecycle::onLifecycleChanged(AppLifecycle lifecycle) {
    switch (lifecycle) {
    case AppLifecycle::hidden:
    case AppLifecycle::paused:
        _resumeGate.hidden(_clock.monotonicMs());
        _state.update([](HomeStateData& data) {
            data.appHidden = true;
            data.videoRecoveryPending = true;
        });
        return;
    case AppLifecycle::inactive:
        _state.update([](HomeStateData& data) { data.videoRecoveryPending = true; });
        return;
    case AppLifecycle::resumed:
        break;
    case AppLifecycle::detached:
        return;
    }
    _state.update([](HomeStateData& data) { data.appHidden = false; });
    _voice.resyncAfterResume(QStringLiteral("resume"));
    if (_resumeGate.visible(_clock.monotonicMs()))
        emit refreshDue();
    if (_state.data().videoRecoveryPending) {
        _state.update([](HomeStateData& data) { data.videoRecoveryPending = false; });
        _voice.recoverVideosAfterResume();
    }
}

void HomeLifecycle::onWokeFromSleep(std::chrono::milliseconds gap) {
    if (_state.data().appHidden || !_resumeGate.wake(_clock.monotonicMs()))
        return;
    debugPrint(QStringLiteral("[resume] the app was away for %1s, refreshing")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(gap).count()));
    emit refreshDue();
    _voice.resyncAfterResume(QStringLiteral("wake"));
}

} // namespace belmiq
