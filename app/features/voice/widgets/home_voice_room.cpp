/*
 * Gathers what a voice room view shows and does into a VoiceChannelInputs value, for a community
 * channel or a direct-message call, and keeps the view fed with fresh ones. A factory creates the
 * view and gives feedVoiceRoom a lambda that builds the inputs; the session's change signal, and
 * for a channel its presence, then schedules a rebuild. State is copied into the inputs, while the
 * callbacks that act on the session hold a QPointer and look it up when called. Share callbacks
 * attach their dialogs on first use, and the full-screen viewer tells the session when watching
 * starts and ends.
 */
#include "features/voice/widgets/home_voice_room.h"

#include "core/utils/spawn.h"
#include "features/voice/bot_voice_identity.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/share/screen_select_dialog.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_quality_dialog.h"
#include "features/voice/widgets/share/screen_share_survey_dialog.h"
#include "features/voice/widgets/share/screen_share_volume_dialog.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/media_stream_native.h"

#include <QApplication>
#include <QPointer>

namespace belmiq {

// A member's camera as the room received it: the engine knows the picture by the remote stream
// "<participant sid>|<track sid>" of the connection it came on. The user's own camera waits for
// the session to publish one (none is captured yet).
std::shared_ptr<rtcweave::MediaStreamNative> voiceRoomCameraStream(const RoomClient* room,
                                                                   const RoomParticipant& participant) {
    // The identity is compared before any track lookup, so the user's own tile gets no stream even
    // when a camera publication exists for it.
    if (!room || participant.identity == room->localParticipant().identity)
        return nullptr;
    const RoomTrackPublication* camera = participant.track(RoomTrackSource::camera);
    // A muted camera counts as no camera, so the caller gets null instead of a stream without a
    // moving picture.
    if (!camera || camera->muted)
        return nullptr;
    // The publication only describes the camera; the track itself may not have arrived from the
    // connection yet, and then there is nothing to draw.
    const rtcweave::TrackPtr track = room->remoteTrack(participant.identity, camera->sid);
    if (!track)
        return nullptr;
    auto stream = std::make_shared<rtcweave::MediaStreamNative>();
    // With participant sid "PA1" and track sid "TR7" the id becomes "PA1|TR7". The owner tag goes
    // with it because the id is looked up on the connection the track came on.
    stream->id = participant.sid + u'|' + camera->sid;
    stream->ownerTag = track->peerConnectionId;
    stream->videoTracks = {track};
    return stream;
}

namespace {

// Declared ahead because homeVoiceRoomInputs calls both before their definitions further down.
void fillSessionInputs(VoiceChannelInputs& in, VoiceSession& session);
void fillShareInputs(VoiceChannelInputs& in, VoiceSession& session, bool ours);

// Takes a snapshot: each call reads the session and presence again and returns a new value, so
// nothing in an earlier result changes. Session state that belongs to one channel is filtered
// through `ours`; the user's own flags and rights are not.
VoiceChannelInputs homeVoiceRoomInputs(const HomeVoiceRoomSources& s, const Channel& channel) {
    VoiceSession& session = s.session;
    VoiceChannelInputs in;
    in.channel = channel.toJson();
    // The user can look at this channel while the session is in another one or in none. Without
    // this test the other channel's members and connection state would show here.
    const bool ours = session.channelId() == channel.id;
    const HomeVoiceFlags flags = session.flags();
    // A join in progress is matched by the channel being joined rather than by `ours`, so only the
    // room the user is entering shows as connecting.
    in.isConnecting = session.isJoining() && flags.joiningChannelId == channel.id;
    in.isConnected = session.isConnected() && ours;
    in.isReconnecting = session.isReconnecting() && ours;
    in.audioPlaybackBlocked = ours && session.audioPlaybackBlocked();
    // For a channel the session is not in, the members, qualities and local identity keep their
    // defaults, and the presence below is what tells who is there.
    if (ours) {
        in.participants = session.participants();
        in.connectionQualities = session.connectionQualities();
        if (const RoomClient* room = session.room())
            in.localIdentity = room->localParticipant().identity;
    }
    // The presence is a QPointer that may have become null since the last build, so it is tested
    // on each call. A channel without an entry leaves the presence fields at their defaults.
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
                // An entry that is not an object, or lacks the key, yields a null Json, which
                // fails the is_string tests below and is skipped. If a user id occurs twice with a
                // usable URL, the later entry replaces the earlier one.
                const Json id = entry.is_object() ? entry.value("user_id", Json()) : Json();
                const Json url = entry.is_object() ? entry.value("avatar_url", Json()) : Json();
                if (id.is_string() && url.is_string() && !url.get<std::string>().empty())
                    in.avatarUrls.insert(jsonToQString(id), jsonToQString(url));
            }
        }
    fillSessionInputs(in, session);
    in.identityToUserId = session.voicePresenceIdentityToUserId();
    // The names have to be in place before fillShareInputs runs at the end, because the callback
    // that opens a share copies them from `in` at that moment.
    if (s.displayNames)
        in.displayNames = s.displayNames();
    in.currentUserId = s.currentUserId;
    in.canDisconnectMembers = session.canDisconnectMembers();
    in.canMuteMembers = session.canMuteMembers();
    in.canDeafenMembers = session.canDeafenMembers();
    in.serverMuted = session.serverMuted();
    in.serverDeafened = session.serverDeafened();
    // The join callback keeps its own copy of the channel, since `in` and the `channel` reference
    // are gone by the time the button is pressed.
    const Json channelJson = in.channel;
    // The callbacks are stored in the view and may be called long after this function returns. A
    // QPointer turns null when the session is destroyed, so a late click then does nothing.
    QPointer<VoiceSession> live(&session);
    in.onJoin = [live, channelJson] {
        if (live)
            live->connectVoice(channelJson);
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
    fillShareInputs(in, session, ours);
    return in;
}

// The session's share with the dialogs it asks: the source picker (to start and to change the
// source) and the quality dialog, set the first time the room reaches it.
ScreenShareSession& shareWithDialogs(VoiceSession& session) {
    // The source picker doubles as the mark that all the hooks below are set: they are installed
    // together, once for each share session. A new hook belongs after this test, or it would be
    // set again on each use.
    ScreenShareSession& share = ScreenShareSession::of(session);
    if (share.hasSourcePicker())
        return share;
    // This lambda is a coroutine, so it captures nothing and takes `saved` by value: parameters
    // are copied into the coroutine's frame and outlive the co_await, while captures would live in
    // the lambda object.
    share.setSourcePicker([](ScreenShareOptions saved) -> QCoro::Task<std::optional<ScreenShareSelection>> {
        const rtcweave::DesktopCaptureCapabilities capabilities =
            co_await rtcweave::DesktopCaptureProbe::capabilities();
        ScreenSelectConfig config;
        config.options = saved;
        config.windowCursorSupported = capabilities.wgcWindow;
        // The active window is read after the capability probe has finished, so the dialog opens
        // over the window that is active then. An empty result means nothing was chosen.
        std::optional<ScreenShareSelection> chosen =
            co_await ScreenSelectDialog::pick(QApplication::activeWindow(), config);
        co_return chosen;
    });
    share.setEndedHook([](qint64 durationMs, const Json& metrics) {
        ScreenShareSurveyDialog::askAfterShare(durationMs, QApplication::activeWindow(), metrics);
    });
    share.setChangeDialogs(
        [](ScreenShareOptions saved, std::optional<QString> current,
           bool isWindow) -> QCoro::Task<std::optional<ScreenShareSelection>> {
            const rtcweave::DesktopCaptureCapabilities capabilities =
                co_await rtcweave::DesktopCaptureProbe::capabilities();
            ScreenSelectConfig config;
            config.options = saved;
            // Unlike the first pick, a change opens the dialog in manage mode and tells it the
            // current source and whether that is a window, so it can start from what is being
            // shared.
            config.mode = ScreenSelectMode::manage;
            config.currentSourceId = current;
            config.initialIsWindow = isWindow;
            config.windowCursorSupported = capabilities.wgcWindow;
            std::optional<ScreenShareSelection> chosen =
                co_await ScreenSelectDialog::pick(QApplication::activeWindow(), config);
            co_return chosen;
        },
        [](ScreenShareOptions saved, bool cursorSupported) {
            return ScreenShareQualityDialog::ask(QApplication::activeWindow(), saved,
                                                 ScreenShareQualityOffer{true, cursorSupported, true});
        });
    return share;
}

// The volume of other members' share sound, applied live as the slider moves.
void openShareVolume(VoiceSession& session, QWidget* over) {
    // The dialog stays open across turns of the event loop, and its callback runs on each change
    // of the slider, so the session is checked again each time. The slider's starting value is
    // read once, when the dialog opens.
    QPointer<VoiceSession> live(&session);
    spawn(ScreenShareVolumeDialog::openOver(
              over,
              [live](double volume) {
                  if (live)
                      spawn(live->setScreenShareVolume(volume), live, QStringLiteral("setting the share volume"));
              },
              session.screenShareVolume()),
          &session, QStringLiteral("the share volume dialog"));
}

// The room's screen shares: the share button's picker and toggle, the shares' pictures and the
// full-screen viewer of one.
void fillShareInputs(VoiceChannelInputs& in, VoiceSession& session, bool ours) {
    // The share session is asked only when the session is in this channel, so a share running
    // elsewhere does not mark this room's button as active.
    in.screenSharing = ours && ScreenShareSession::of(session).sharing();
    QPointer<VoiceSession> live(&session);
    // Set whether or not a share is running. The dialogs are attached inside the callback, at the
    // first press, and not while inputs are being built.
    in.onToggleScreenShare = [live] {
        if (live)
            spawn(shareWithDialogs(*live).toggle(), live, QStringLiteral("toggling the screen share"));
    };
    // Without a share of the user's own here, both change callbacks stay empty. They appear or
    // vanish with the next rebuild of the inputs.
    if (in.screenSharing) {
        in.onChangeScreenShareSource = [live] {
            if (live)
                spawn(shareWithDialogs(*live).changeSource(), live, QStringLiteral("changing the shared source"));
        };
        in.onChangeScreenShareQuality = [live] {
            if (live)
                spawn(shareWithDialogs(*live).changeQuality(), live, QStringLiteral("changing the share's quality"));
        };
    }
    // The identity is ignored because the session keeps one share volume for all sharers.
    in.onShareVolume = [live](const QString&) {
        if (live)
            openShareVolume(*live, QApplication::activeWindow());
    };
    // Captures a copy of the names, so the viewer's title comes from the inputs that were current
    // when this callback was made.
    in.onOpenShare = [live, names = in.displayNames](const QString& identity) {
        if (live)
            openScreenShareFullscreen(*live, identity, names);
    };
    // A member row's "watch" line opens the same viewer as the share's own tile.
    in.onOpenStream = [open = in.onOpenShare](const RoomParticipant& sharer) { open(sharer.identity); };
    // The room is looked up at call time and not captured, since the session can leave it while
    // the view still holds these callbacks. No session or no room gives a null stream.
    in.shareStream = [live](const QString& identity, const QString& trackSid) {
        const RoomClient* room = live ? live->room() : nullptr;
        return room ? ScreenShareSession::shareStream(*room, identity, trackSid, &ScreenShareSession::of(*live))
                    : nullptr;
    };
    // The report tells the room at which size a received share is shown. The user's own share is
    // not received from the room, so it gets an empty report, as does a call without a room.
    in.shareShownReport = [live](const QString& identity, const QString& trackSid) {
        RoomClient* room = live ? live->room() : nullptr;
        return room && identity != room->localParticipant().identity ? room->shownSizeReport(trackSid)
                                                                     : VideoShownReport();
    };
}

// What every voice room takes from the session alone: the user's own flags and rights, the
// volumes, the cameras and the actions on the session.
void fillSessionInputs(VoiceChannelInputs& in, VoiceSession& session) {
    // Works for a channel and for a call alike, so it applies no channel filter: a channel the
    // session is not in still shows the user's own microphone, deafen and volume settings.
    const HomeVoiceFlags flags = session.flags();
    in.connectAttempt = session.joinAttempt();
    in.maxConnectAttempts = VoiceSession::kJoinAttempts;
    in.micEnabled = flags.micEnabled;
    in.deafened = flags.deafened;
    in.cameraEnabled = flags.cameraEnabled;
    in.pttEnabled = flags.pushToTalk;
    in.pttActive = flags.pttActive;
    in.pttMuted = flags.pttMuted;
    in.userVolumes = session.userVolumes();
    in.canSpeak = session.canSpeak();
    in.canUseCamera = session.canUseCamera();
    in.canStream = session.canStream();

    QPointer<VoiceSession> live(&session);
    in.cameraStream = [live](const RoomParticipant& participant) {
        return live ? voiceRoomCameraStream(live->room(), participant) : nullptr;
    };
    // Wraps a plain action in the null test on the session, so the one-line callbacks below need
    // not repeat it. `call` is copied into the stored function and must not hold references to
    // locals.
    const auto calling = [live](auto call) {
        return [live, call] {
            if (live)
                call(*live);
        };
    };
    in.onLeave = calling([](VoiceSession& v) { v.leaveVoiceByUser(); });
    in.onToggleMic = calling([](VoiceSession& v) { v.toggleMicByUser(); });
    in.onToggleDeafen = calling([](VoiceSession& v) { v.toggleDeafenByUser(); });
    in.onToggleCamera = calling([](VoiceSession& v) { v.toggleCameraByUser(); });
    in.onSelectCamera = [live](const QString& deviceId) {
        if (live)
            spawn(live->switchCameraDevice(deviceId), live, QStringLiteral("switching the camera"));
    };
    in.onResumeAudio = calling([](VoiceSession& v) {
        spawn(v.resumeAudioPlayback(), &v, QStringLiteral("resuming the room's audio"));
    });
    // The participant's identity goes along with the user id because the two can differ: one names
    // the person, the other the entry in the room.
    in.onUserVolumeChanged = [live](const QString& userId, double volume,
                                    const RoomParticipant& participant) {
        if (live)
            live->setUserVolume(userId, volume, participant.identity);
    };
}

// Builds the view again with fresh inputs once per turn of the event loop after any change,
// never inside the session's own step. Returns the refresh, for the view's other sources.
std::function<void()> feedVoiceRoom(VoiceChannelView* view, VoiceSession& session,
                                    std::function<VoiceChannelInputs()> inputs) {
    // The flag is shared by all copies of `refresh` and the queued call. If the session changes
    // five times in one turn, the first change queues a rebuild and the other four return at once,
    // so the view is set once.
    auto due = std::make_shared<bool>(false);
    auto refresh = [view, inputs, due] {
        if (*due)
            return;
        *due = true;
        // The queued call has the view as its context, so Qt drops it if the view is destroyed
        // first. The flag is cleared before the inputs are built: a change raised during setInputs
        // then queues another rebuild instead of being lost.
        QMetaObject::invokeMethod(
            view,
            [view, inputs, due] {
                *due = false;
                view->setInputs(inputs());
            },
            Qt::QueuedConnection);
    };
    // The view as context ends this connection together with the view. The first inputs are set
    // directly below, so the room is filled before the event loop runs again.
    QObject::connect(&session, &VoiceSession::changed, view, refresh);
    view->setInputs(inputs());
    return refresh;
}

} // namespace

void openScreenShareFullscreen(VoiceSession& session, const QString& identity, const TextMap& displayNames) {
    RoomClient* room = session.room();
    if (!room)
        return;
    // The user's own share is looked up on the local participant, any other among the remote ones.
    // An unknown identity, or a member without a share, ends here without opening a window.
    const bool own = identity == room->localParticipant().identity;
    const RoomParticipant* sharer = own ? &room->localParticipant() : room->remoteParticipant(identity);
    const RoomTrackPublication* share = sharer ? sharer->track(RoomTrackSource::screenShare) : nullptr;
    if (!share)
        return;
    // The title is the first that exists of the given name, the bot fallback, the member's own
    // name and the identity. For an identity "u5" with no entry, no bot name and an empty member
    // name, the title is "u5".
    QString title = displayNames.value(identity);
    if (title.isEmpty())
        title = botFallbackName(identity).value_or(sharer->name.isEmpty() ? identity : sharer->name);
    // For the user's own share the viewer gets no room, only the stream.
    ScreenShareFullscreen* viewer = ScreenShareFullscreen::open(
        own ? nullptr : room, identity, share->sid, title,
        ScreenShareSession::shareStream(*room, identity, share->sid, &ScreenShareSession::of(session)));
    // Share sound plays while the user watches.
    session.setViewingScreenShare(true);
    QPointer<VoiceSession> live(&session);
    // The viewing flag is tied to the viewer's destruction, so it is cleared however the window
    // comes to be closed, as long as it is deleted.
    QObject::connect(viewer, &QObject::destroyed, &session, [live] {
        if (live)
            live->setViewingScreenShare(false);
    });
    // Opens the volume dialog over the widget the viewer passes, where the room's own callback
    // uses the active window.
    viewer->onVolume = [live](QWidget* over) {
        if (live)
            openShareVolume(*live, over);
    };
}

QWidget* makeHomeVoiceRoom(const HomeVoiceRoomSources& sources, const Channel& channel, QWidget* chatToggle) {
    auto* view = new VoiceChannelView(chatToggle);
    // The lambda copies the sources and the channel, so the view stays on this channel for its
    // whole life and another channel needs a new view. The session inside the sources is still a
    // reference and has to outlive the view's refreshes.
    const auto refresh = feedVoiceRoom(view, sources.session,
                                       [sources, channel] { return homeVoiceRoomInputs(sources, channel); });
    // Presence changes use the same refresh as session changes, so both arriving in one turn still
    // cause a single rebuild.
    if (sources.presence)
        QObject::connect(sources.presence, &ChannelVoicePresence::presenceChanged, view, refresh);
    // A share the channel column asked to watch before joining opens as the room's own tile would.
    QObject::connect(&sources.session, &VoiceSession::watchShareReady, view, [sources, channel](const QString& identity) {
        // Fresh inputs are built just to get the callback, so the viewer's title uses the names
        // known now and not those of the last refresh.
        const VoiceChannelInputs in = homeVoiceRoomInputs(sources, channel);
        if (in.onOpenShare)
            in.onOpenShare(identity);
    });
    return view;
}

// Starts from empty inputs and sets only what a call needs. fillShareInputs is not called, so the
// share callbacks and the sharing flag keep their defaults, as do presence and the member actions.
VoiceChannelInputs dmCallRoomInputs(VoiceSession& session, const DmCallRoomSources& call) {
    VoiceChannelInputs in;
    // The view expects a channel, so the call is dressed as one. The prefix keeps its id apart
    // from real channels: conversation "42" becomes "dm:42".
    in.channel = {{"id", ("dm:" + call.conversationId).toStdString()},
                  {"name", call.title.toStdString()},
                  {"type", "voice"}};
    in.showHeader = false;
    // The call is the session's whole purpose while the panel shows: its flags as they are.
    in.isConnecting = session.isJoining();
    // There is no channel comparison here, so the caller must show this room only while the
    // session's call is this conversation's.
    in.isConnected = session.isConnected();
    in.isReconnecting = session.isReconnecting();
    in.audioPlaybackBlocked = session.audioPlaybackBlocked();
    in.participants = session.participants();
    in.connectionQualities = session.connectionQualities();
    if (const RoomClient* room = session.room())
        in.localIdentity = room->localParticipant().identity;
    fillSessionInputs(in, session);
    in.avatarUrls = call.avatarUrls;
    in.displayNames = call.displayNames;
    in.currentUserId = call.currentUserId;
    // Call members never moderate each other, and nothing of a server applies.
    in.onJoin = call.onStartCall;
    return in;
}

QWidget* makeDmCallRoom(VoiceSession& session, const DmCallRoomSources& call) {
    auto* view = new VoiceChannelView(nullptr);
    // Gives each call room a name of its own, such as "dm-call-42" for conversation "42".
    view->setObjectName(QStringLiteral("dm-call-") + call.conversationId);
    // The returned refresh is dropped because the session is the only source that changes. The
    // title, names and avatars are copied from `call`, so new ones need a new room.
    feedVoiceRoom(view, session, [&session, call] { return dmCallRoomInputs(session, call); });
    return view;
}

} // namespace belmiq
