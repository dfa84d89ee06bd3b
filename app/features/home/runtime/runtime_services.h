#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace belmiq {

class ActivityService;
class Clock;
class FriendStore;
class HomeVoice;
class MentionPatternsService;
class PresenceService;
class ProfileService;
class PushService;
class ReadStateService;
class SoundNotificationService;
class VoicePresenceService;

// What the signed-in runtime needs to know of the voice session.
struct VoiceCallState {
    bool connected = false;
    std::optional<QString> serverId = {};
    std::optional<QString> channelId = {};
    bool micEnabled = false;
    bool deafened = false;
    bool pushToTalk = false;
};

// When the mute and mentions-only levels of a server were last loaded for a user, kept for the
// whole process so that a new home screen (after a mode switch) does not load them again.
class MuteStateCache {
public:
    static MuteStateCache& instance();
    static constexpr qint64 kFreshMs = 600'000;

    // True (and noted at `nowMs`) when the levels of `key` were not loaded in the last 10 minutes.
    bool claim(const QString& key, qint64 nowMs);
    void clear() { _loadedAtMs.clear(); }

private:
    QHash<QString, qint64> _loadedAtMs;
};

// The services the runtime talks through besides the home shell's own; process() gives the app's.
struct RuntimeServices {
    ReadStateService& readState;
    MentionPatternsService& mentions;
    VoicePresenceService& voicePresence;
    ProfileService& profiles;
    PresenceService& presence;
    FriendStore& friends;
    PushService& push;
    SoundNotificationService& sounds;
    MuteStateCache& muteStates;
    Clock& clock;
    std::function<VoiceCallState()> voiceCall;
    // Game-activity detection, which runs while the user is signed in; none runs without it.
    ActivityService* activity = nullptr;

    // The call state as `voice` reports it.
    static RuntimeServices process(HomeVoice& voice);

    // The user's own status: remembered first, so that the user's own rows (members, friends,
    // profile) show it at once instead of waiting for the server's presence, then sent.
    QCoro::Task<> sendOwnStatus(const QString& status) const;
};

} // namespace belmiq
