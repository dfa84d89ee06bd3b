#pragma once

#include <QObject>
#include <QString>

namespace belmiq {

class HomeState;
struct RuntimeServices;
struct VoiceCallState;

// Sends the shown status every 30 s and turns an idle "online" user "away": after more than
// 300 s without input outside an active call, checked at each tick; the next input or a tick
// that finds an active call brings the chosen status back.
class StatusHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 30'000;
    static constexpr qint64 kIdleMs = 300'000;
    static constexpr qint64 kActivityNoteSeconds = 2;

    StatusHeartbeat(HomeState& state, RuntimeServices& runtime, QObject* parent = nullptr);

    // Restarts the status timer; activity counts from now.
    void start();
    void stop();
    void checkIdleStatus();
    // Pointer or keyboard input.
    void onUserActivity();

    // Connected, not deafened, and the microphone on or push-to-talk mode on.
    static bool inActiveCall(const VoiceCallState& voice);

signals:
    // The shown status changed; the sound mute follows it.
    void currentStatusChanged();

private:
    void setCurrentStatus(const QString& status, bool autoAway);
    void send(const QString& status);

    HomeState& _state;
    RuntimeServices& _runtime;
    qint64 _lastActivityAtMs = 0;
    int _timer = 0;
};

} // namespace belmiq
