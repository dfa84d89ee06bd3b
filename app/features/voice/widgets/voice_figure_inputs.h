#pragma once

#include "features/voice/widgets/voice_channel_inputs.h"

#include <QSet>
#include <memory>

namespace rtcweave {
class MediaStreamNative;
}

namespace belmiq {

// What the drawn views of a room (waves, bubbles) are handed by the room body.
struct VoiceFigureInputs {
    // Local participant first.
    QList<RoomParticipant> participants;
    QString localIdentity;
    bool pttActive = false;
    std::optional<VoiceFlagMap> presencePttActive;
    QHash<QString, QString> avatarUrls;
    std::optional<QHash<QString, QString>> hats;
    QHash<QString, QString> displayNames;
    // Participants whose microphone the room reports as on.
    QSet<QString> micOn;
    QSet<QString> sharingIds;
    // Participants whose camera is on, and the stream that draws one (none in the background).
    QSet<QString> cameras;
    std::function<std::shared_ptr<rtcweave::MediaStreamNative>(const RoomParticipant&)> cameraStream;
    // Participants with a member menu (remote ones with a user id).
    QSet<QString> withMenu;
    bool narrow = false;
    std::function<void(const RoomParticipant&)> onWatch;
    std::function<void(const RoomParticipant&)> onMenu;

    bool isLocal(const RoomParticipant& p) const { return p.identity == localIdentity; }
    // The push-to-talk key held: the user's own, or a member's from the presence.
    bool forced(const RoomParticipant& p) const {
        return isLocal(p) ? pttActive : presencePttActive && presencePttActive->value(p.identity, false);
    }
    QString nameOf(const RoomParticipant& p) const {
        const QString shown = displayNames.value(p.identity);
        return !shown.isEmpty() ? shown : !p.name.isEmpty() ? p.name : p.identity;
    }
    std::optional<QString> avatarOf(const QString& identity) const {
        const QString url = avatarUrls.value(identity);
        return url.isEmpty() ? std::nullopt : std::optional(url);
    }
    std::optional<QString> hatOf(const QString& identity) const {
        const QString hat = hats ? hats->value(identity) : QString();
        return hat.isEmpty() ? std::nullopt : std::optional(hat);
    }
    // A sharer's watch action, and everyone's but the user's own menu; none where not given.
    std::function<void()> watchActionFor(const RoomParticipant& p) const {
        if (!sharingIds.contains(p.identity) || !onWatch)
            return {};
        return [f = onWatch, p] { f(p); };
    }
    std::function<void()> menuActionFor(const RoomParticipant& p) const {
        if (isLocal(p) || !withMenu.contains(p.identity) || !onMenu)
            return {};
        return [f = onMenu, p] { f(p); };
    }
};

} // namespace belmiq
