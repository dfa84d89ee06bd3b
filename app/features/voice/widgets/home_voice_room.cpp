#include "features/voice/widgets/home_voice_room.h"

#include "core/utils/spawn.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/share/screen_select_dialog.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "rtcweave/desktop_capture_probe.h"

#include <QApplication>
#include <QPointer>

namespace belmiq {

namespace {

VoiceChannelInputs homeVoiceRoomInputs(const HomeVoiceRoomSources& s, const Channel& channel) {
    VoiceSession& session = s.session;
    VoiceChannelInputs in;
    in.channel = channel.toJson();
    const bool ours = session.channelId() == channel.id;
    const HomeVoiceFlags flags = session.flags();
    in.isConnecting = session.isJoining() && flags.joiningChannelId == channel.id;
    in.isConnected = session.isConnected() && ours;
    in.isReconnecting = session.isReconnecting() && ours;
    in.audioPlaybackBlocked = ours && session.audioPlaybackBlocked();
    in.connectAttempt = session.joinAttempt();
    in.maxConnectAttempts = VoiceSession::kJoinAttempts;
    if (ours) {
        in.participants = session.participants();
        in.connectionQualities = session.connectionQualities();
        if (const RoomClient* room = session.room())
            in.localIdentity = room->localParticipant().identity;
    }
    if (s.presence)
        if (const auto it = s.presence->presence().constFind(channel.id);
            it != s.presence->presence().cend()) {
            in.presence = *it;
            const VoicePresenceFlags presence = voicePresenceFlags(*it);
            in.presenceDeafened = presence.deafened;
            in.presenceMicEnabled = presence.micEnabled;
            in.presencePttActive = presence.pttActive;
            in.presenceServerMuted = presence.serverMuted;
            in.presenceServerDeafened = presence.serverDeafened;
            for (const Json& entry : *it) {
                const Json id = entry.is_object() ? entry.value("user_id", Json()) : Json();
                const Json url = entry.is_object() ? entry.value("avatar_url", Json()) : Json();
                if (id.is_string() && url.is_string() && !url.get<std::string>().empty())
                    in.avatarUrls.insert(jsonToQString(id), jsonToQString(url));
            }
        }
    in.micEnabled = flags.micEnabled;
    in.deafened = flags.deafened;
    in.cameraEnabled = flags.cameraEnabled;
    in.pttEnabled = flags.pushToTalk;
    in.pttActive = flags.pttActive;
    in.pttMuted = flags.pttMuted;
    in.userVolumes = session.userVolumes();
    in.identityToUserId = session.voicePresenceIdentityToUserId();
    if (s.displayNames)
        in.displayNames = s.displayNames();
    in.currentUserId = s.currentUserId;
    in.canDisconnectMembers = session.canDisconnectMembers();
    in.canMuteMembers = session.canMuteMembers();
    in.canDeafenMembers = session.canDeafenMembers();
    in.serverMuted = session.serverMuted();
    in.serverDeafened = session.serverDeafened();
    in.canSpeak = session.canSpeak();
    in.canUseCamera = session.canUseCamera();
    in.canStream = session.canStream();

    QPointer<VoiceSession> live(&session);
    const Json channelJson = in.channel;
    const auto calling = [live](auto call) {
        return [live, call] {
            if (live)
                call(*live);
        };
    };
    in.onJoin = calling([channelJson](VoiceSession& v) { v.connectVoice(channelJson); });
    in.onLeave = calling([](VoiceSession& v) { v.leaveVoiceByUser(); });
    in.onToggleMic = calling([](VoiceSession& v) { v.toggleMicByUser(); });
    in.onToggleDeafen = calling([](VoiceSession& v) { v.toggleDeafenByUser(); });
    in.screenSharing = ours && ScreenShareSession::of(session).sharing();
    in.onToggleScreenShare = calling([](VoiceSession& v) {
        ScreenShareSession& share = ScreenShareSession::of(v);
        if (!share.hasSourcePicker())
            share.setSourcePicker(
                [](ScreenShareOptions saved) -> QCoro::Task<std::optional<ScreenShareSelection>> {
                    const rtcweave::DesktopCaptureCapabilities capabilities =
                        co_await rtcweave::DesktopCaptureProbe::capabilities();
                    ScreenSelectConfig config;
                    config.options = saved;
                    config.windowCursorSupported = capabilities.wgcWindow;
                    // This engine lists screens only, so the picker opens on them.
                    config.initialIsWindow = false;
                    std::optional<ScreenShareSelection> chosen =
                        co_await ScreenSelectDialog::pick(QApplication::activeWindow(), config);
                    co_return chosen;
                });
        spawn(share.toggle(), &share, QStringLiteral("toggling the screen share"));
    });
    in.onOpenShare = [live, names = in.displayNames](const QString& identity) {
        RoomClient* room = live ? live->room() : nullptr;
        if (!room)
            return;
        const bool own = identity == room->localParticipant().identity;
        const RoomParticipant* sharer = own ? &room->localParticipant() : room->remoteParticipant(identity);
        const RoomTrackPublication* share = sharer ? sharer->track(RoomTrackSource::screenShare) : nullptr;
        if (!share)
            return;
        const QString title = names.value(identity, sharer->name.isEmpty() ? identity : sharer->name);
        ScreenShareFullscreen::open(
            own ? nullptr : room, identity, share->sid, title,
            ScreenShareSession::shareStream(*room, identity, share->sid, &ScreenShareSession::of(*live)));
    };
    in.shareStream = [live](const QString& identity, const QString& trackSid) {
        const RoomClient* room = live ? live->room() : nullptr;
        return room ? ScreenShareSession::shareStream(*room, identity, trackSid,
                                                      &ScreenShareSession::of(*live))
                    : nullptr;
    };
    in.onResumeAudio = calling([](VoiceSession& v) {
        spawn(v.resumeAudioPlayback(), &v, QStringLiteral("resuming the room's audio"));
    });
    in.onUserVolumeChanged = [live](const QString& userId, double volume,
                                    const RoomParticipant& participant) {
        if (live)
            live->setUserVolume(userId, volume, participant.identity);
    };
    in.onDisconnectMember = [live](const QString& userId) {
        if (live)
            spawn(live->voiceDisconnectMember(userId), live, QStringLiteral("disconnecting a voice member"));
    };
    in.onServerMuteMember = [live](const QString& userId, bool on) {
        if (live)
            spawn(live->voiceServerMuteMember(userId, on), live,
                  QStringLiteral("server-muting a voice member"));
    };
    in.onServerDeafenMember = [live](const QString& userId, bool on) {
        if (live)
            spawn(live->voiceServerDeafenMember(userId, on), live,
                  QStringLiteral("server-deafening a voice member"));
    };
    return in;
}

} // namespace

QWidget* makeHomeVoiceRoom(const HomeVoiceRoomSources& sources, const Channel& channel, QWidget* chatToggle) {
    auto* view = new VoiceChannelView(chatToggle);
    auto due = std::make_shared<bool>(false);
    const auto refresh = [view, sources, channel, due] {
        if (*due)
            return;
        *due = true;
        // One rebuild per turn of the event loop, never inside the session's own step.
        QMetaObject::invokeMethod(
            view,
            [view, sources, channel, due] {
                *due = false;
                view->setInputs(homeVoiceRoomInputs(sources, channel));
            },
            Qt::QueuedConnection);
    };
    QObject::connect(&sources.session, &VoiceSession::changed, view, refresh);
    if (sources.presence)
        QObject::connect(sources.presence, &ChannelVoicePresence::presenceChanged, view, refresh);
    view->setInputs(homeVoiceRoomInputs(sources, channel));
    return view;
}

} // namespace belmiq
