#pragma once

#include "core/utils/observable_value.h"

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// When the user is busy (in a call, typing) and what they just did (sent a message, joined a
// voice room), for the reward celebrations that wait for a quiet moment. The composers and the
// voice session write it; process-wide.
class RewardMoments : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTypingMs = 4000;

    static RewardMoments& instance();

    static ObservableValue<bool>& inCall();
    static ObservableValue<bool>& typing();
    static bool isQuiet();
    // "call", "typing" or none.
    static std::optional<QString> busyReason();
    // Done as soon as the user is quiet (at once when they are).
    static QCoro::Task<> whenQuiet();

    // A keystroke in a composer: typing until 4 s after the last one.
    static void noteTyping();
    static void composerClosed();
    static void noteMessageSent();
    static void noteVoiceJoined();
    // The voice session's state after each change: in a call while `active` (joining,
    // connected, rejoining); a join is noted when `connected` turns on.
    static void noteVoiceState(bool active, bool connected);

signals:
    // "message" or "voice".
    void action(const QString& what);

private:
    RewardMoments();

    ObservableValue<bool> _inCall{false};
    ObservableValue<bool> _typing{false};
    int _typingTimer = 0;
    bool _voiceConnected = false;
};

} // namespace belmiq
