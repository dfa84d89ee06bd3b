#pragma once

#include "core/utils/json.h"
#include "features/channels/services/channel_voice_presence.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace belmiq {

// What the home screen lends the voice session while it is shown.
struct HomeVoiceHooks {
    // The user's own avatar, the fallback of the room's.
    std::function<std::optional<QString>()> ownAvatarUrl;
    // Something the views show of the session changed.
    std::function<void()> changed;
    // A moderator moved the user to this voice channel: load it and join it.
    std::function<void(const QString& channelId)> moveRequested;
    // The session connected, ended or switched push-to-talk: the system-wide keys follow it.
    std::function<void()> hotKeysDue;
};

// The session's flags the channel column and its control panel show.
struct HomeVoiceFlags {
    bool connecting = false;
    bool reconnecting = false;
    bool micEnabled = true;
    bool deafened = false;
    bool pushToTalk = false;
    bool pttActive = false;
    bool pttMuted = false;
    bool cameraEnabled = false;
    std::optional<QString> avatarUrl;
    // The channel being joined while a join runs.
    std::optional<QString> joiningChannelId;
};

// What the home shell asks of the app's one voice session.
class HomeVoice {
public:
    virtual ~HomeVoice() = default;

    // Until a voice session is attached: never connected, joining does nothing.
    static HomeVoice& idle();

    // The home screen that shows the session; every step of a join checks that it still lives.
    virtual void attachView(QObject*, HomeVoiceHooks) {}
    virtual bool isConnected() const = 0;
    virtual bool isJoining() const = 0;
    // Joining, connected, reconnecting or waiting to join a lost room again.
    virtual bool inCall() const { return isJoining() || isConnected(); }
    // The channel the session is connected to, as its JSON map; none when not connected.
    virtual std::optional<Json> connectedChannel() const = 0;
    // `channel`: the voice channel as its JSON map.
    virtual void connectVoice(const Json& channel) = 0;
    // Ends the session on the screen's other ways out (signing out, the screen going).
    virtual void disconnectVoice() = 0;
    // The user's own leave (the leave button).
    virtual void leaveVoiceByUser() { disconnectVoice(); }
    // The panel's microphone and deafen buttons.
    virtual void toggleMicByUser() {}
    virtual void toggleDeafenByUser() {}
    // The push-to-talk key went down (again, while held) or came up.
    virtual void activatePtt() {}
    virtual void deactivatePtt() {}
    // `reason`: "resume" or "wake".
    virtual void resyncAfterResume(const QString& reason) = 0;
    virtual void recoverVideosAfterResume() = 0;
    virtual HomeVoiceFlags flags() const { return {}; }
    // The live room's participants, the user first.
    virtual QList<VoiceRoomMember> roomMembers() const { return {}; }
    // The user ids of the session channel's voice presence, by room identity.
    virtual void setVoicePresenceIdentityToUserId(const TextMap&) {}
    // The channel column's watch action on a member's share, before the channel is joined: once
    // the room receives that member's share (within a while), its viewer opens.
    virtual void requestWatchAfterJoin(const QString&) {}
};

} // namespace belmiq
