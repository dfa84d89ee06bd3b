/*
 * Keeps the user's shown status sent to the server and switches an idle user to "away" and back.
 * One periodic timer on the runtime's clock runs the idle check and then sends whatever status is
 * shown, while input reported between ticks can end an automatic away at once. Both paths write
 * the status and the away mark together in the shared home state before sending.
 */
#include "features/home/runtime/status_heartbeat.h"

#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/home/models/home_state.h"
#include "features/home/runtime/runtime_services.h"

namespace belmiq {

StatusHeartbeat::StatusHeartbeat(HomeState& state, RuntimeServices& runtime, QObject* parent)
    : QObject(parent), _state(state), _runtime(runtime), _lastActivityAtMs(runtime.clock.monotonicMs()) {}

bool StatusHeartbeat::inActiveCall(const VoiceCallState& voice) {
    return voice.connected && !voice.deafened && (voice.micEnabled || voice.pushToTalk);
}

void StatusHeartbeat::start() {
    stop();
    // The idle check comes first, so the status read below is already the one it decided on. An
    // "offline" user sends nothing at a tick.
    _timer = _runtime.clock.periodic(kTickMs, this, [this] {
        checkIdleStatus();
        const QString status = _state.data().currentStatus;
        if (status != u"offline")
            send(status);
    });
}

void StatusHeartbeat::stop() {
    _runtime.clock.cancel(std::exchange(_timer, 0));
}

void StatusHeartbeat::checkIdleStatus() {
    const HomeStateData& data = _state.data();
    if (!inActiveCall(_runtime.voiceCall())) {
        // Just a chosen "online" goes away by itself. The comparison is strict: 300000 ms without
        // input still counts as online.
        if (data.chosenStatus == u"online" && !data.autoAway &&
            _runtime.clock.monotonicMs() - _lastActivityAtMs > kIdleMs) {
            setCurrentStatus(QStringLiteral("away"), true);
            send(QStringLiteral("away"));
        }
    } else if (data.autoAway) {
        // Copied before the update, because `data` refers to the state that setCurrentStatus()
        // changes.
        const QString chosen = data.chosenStatus;
        setCurrentStatus(chosen, false);
        send(chosen);
    }
}

void StatusHeartbeat::onUserActivity() {
    const qint64 now = _runtime.clock.monotonicMs();
    // Whole seconds are compared: input 1999 ms after the last noted one gives 1 and is dropped,
    // 2000 ms gives 2 and is noted. During an automatic away no input is dropped, so the first one
    // ends it.
    if ((now - _lastActivityAtMs) / 1000 < kActivityNoteSeconds && !_state.data().autoAway)
        return;
    _lastActivityAtMs = now;
    if (!_state.data().autoAway)
        return;
    const QString chosen = _state.data().chosenStatus;
    setCurrentStatus(chosen, false);
    send(chosen);
}

void StatusHeartbeat::setCurrentStatus(const QString& status, bool autoAway) {
    _state.update([&](HomeStateData& data) {
        data.autoAway = autoAway;
        data.currentStatus = status;
    });
    emit currentStatusChanged();
}

void StatusHeartbeat::send(const QString& status) {
    spawn(_runtime.sendOwnStatus(status), this, QStringLiteral("sending the status"));
}

} // namespace belmiq
