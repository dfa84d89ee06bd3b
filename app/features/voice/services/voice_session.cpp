/*
 * Runs a voice session from join to leave: rights, token, socket, media room and microphone, plus
 * the state the home screen shows. connectToVoiceTarget joins in stages with waits between them,
 * and the guard's epoch tells a stage whether it is still the current one. State shown by views
 * changes inside rebuild(), which then signals. A lost room goes to startAutoRejoin, which drops
 * the media but keeps the target, or to disconnect(), whose teardown clears the session and passes
 * the media to cleanupRoom. Toggles, push-to-talk, deafen and moderators all act on one published
 * microphone track.
 */
#include "features/voice/services/voice_session.h"

#include "core/analytics/analytics.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/api/shared_result.h"
#include "core/api/token_manager.h"
#include "core/api/ws_client.h"
#include "core/l10n/translations.h"
#include "core/livekit/camera_switch.h"
#include "core/livekit/reconnect_republish.h"
#include "core/livekit/reconnect_watchdog.h"
#include "core/livekit/voice_leave_beacon.h"
#include "core/livekit/voice_token_cache.h"
#include "core/ptt_debug_io.h"
#include "core/services/account_preferences_services.h"
#include "core/services/channel_service.h"
#include "core/services/dm_call_service.h"
#include "core/services/moderation_service.h"
#include "core/services/profile_service.h"
#include "core/services/settings_service.h"
#include "core/services/voice_presence_service.h"
#include "core/sound/sound_notification_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/services/kingdom_attach.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/voice_menu_user_id.h"
#include "features/voice/voice_room_snapshot.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/native_audio.h"

#include <QPointer>
#include <algorithm>

namespace belmiq {

namespace {

// Replaces the process-wide session while set. It is a plain pointer: whoever installs a session
// keeps owning it and has to set null again before destroying it.
VoiceSession* installedVoiceSession = nullptr;
// Counts cleanupRoom runs across sessions, since a cleanup may still be going when its session has
// already ended or a new one has begun.
int voiceCleanupsRunning = 0;

// The device settings a join reads, all at once.
struct VoiceJoinSettings {
    bool micEnabled = true;
    bool deafened = false;
    bool pushToTalk = false;
    double inputVolume = 1.0;
    double outputVolume = 1.0;
    double screenShareVolume = 1.0;
    QString inputProfile;
    std::optional<QString> inputDeviceId;
    std::optional<QString> outputDeviceId;
    bool muteSounds = true;
};

QCoro::Task<VoiceJoinSettings> loadVoiceJoinSettings() {
    VoiceJoinSettings settings;
    settings.micEnabled = co_await SettingsService::getVoiceMicEnabled();
    settings.deafened = co_await SettingsService::getVoiceDeafened();
    settings.pushToTalk = co_await SettingsService::getVoicePushToTalk();
    settings.inputVolume = co_await SettingsService::getVoiceInputVolume();
    settings.outputVolume = co_await SettingsService::getVoiceOutputVolume();
    settings.screenShareVolume = co_await SettingsService::getVoiceScreenShareVolume();
    settings.inputProfile = co_await SettingsService::getVoiceInputProfile();
    settings.inputDeviceId = co_await SettingsService::getVoiceInputDeviceId();
    settings.outputDeviceId = co_await SettingsService::getVoiceOutputDeviceId();
    settings.muteSounds = co_await SettingsService::getVoiceMuteSoundsEnabled();
    co_return settings;
}

QCoro::Task<QList<rtcweave::MediaDeviceInfo>> voiceAudioInputs() {
    QList<rtcweave::MediaDeviceInfo> inputs;
    try {
        const QList<rtcweave::MediaDeviceInfo> devices =
            co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
        for (const rtcweave::MediaDeviceInfo& device : devices)
            if (device.kind.value_or(QString()) == QLatin1String("audioinput"))
                inputs.append(device);
    } catch (...) {
        // No list is an empty list: the join then uses the system's input.
    }
    co_return inputs;
}

// The first matching type gives the name. The result goes into log lines, not into decisions or
// texts for the user.
QString voiceErrorType(const std::exception& error) {
    if (dynamic_cast<const RoomConnectError*>(&error))
        return QStringLiteral("RoomConnectError");
    if (dynamic_cast<const NetworkException*>(&error))
        return QStringLiteral("NetworkException");
    if (dynamic_cast<const ApiException*>(&error))
        return QStringLiteral("ApiException");
    return QStringLiteral("Exception");
}

QString voiceErrorText(std::exception_ptr error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is found. The refusal is caught first
        // because its own `text` is meant to be shown as it stands.
        std::rethrow_exception(error);
    } catch (const VoiceJoinRefused& refused) {
        return refused.text;
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}


// Thrown when the token step ends without a usable token or URL; the join's failure path shows its
// text after the error prefix.
class VoiceJoinFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Saves one voice setting; a failure is printed, not retried.
void saveVoiceSetting(QCoro::Task<bool> saving, QString failure) {
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would stay in the temporary lambda object and be gone
    // after the first wait. The other spawned lambdas in this file that run as coroutines follow
    // the same rule.
    spawn(
        [](QCoro::Task<bool> task, QString text) -> QCoro::Task<> {
            bool saved = false;
            QString why = QStringLiteral("not saved");
            try {
                saved = co_await std::move(task);
            } catch (const std::exception& error) {
                why = errorText(error);
            }
            if (!saved)
                debugPrint(text + why);
        }(std::move(saving), std::move(failure)),
        nullptr, QStringLiteral("saving a voice setting"));
}

// A volume that can't be set is printed and otherwise ignored, so an engine error in one track
// does not reach the callers, which spawn this and move on.
QCoro::Task<> setVoiceTrackGain(rtcweave::TrackPtr track, double gain, QString failure) {
    try {
        co_await rtcweave::NativeAudioManagement::setVolume(std::move(track), gain);
    } catch (const std::exception& error) {
        debugPrint(failure + errorText(error));
    }
}

QString roomStateName(RoomConnectionState state) {
    switch (state) {
    case RoomConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case RoomConnectionState::connecting:
        return QStringLiteral("connecting");
    case RoomConnectionState::connected:
        return QStringLiteral("connected");
    case RoomConnectionState::reconnecting:
        return QStringLiteral("reconnecting");
    }
    return QStringLiteral("unknown");
}

} // namespace

// The microphone created while the room connects.
struct VoiceSession::PreMic {
    // Read by the creation when it ends: a discarded microphone is released, not kept.
    std::shared_ptr<bool> discardFlag;
    // Set by whoever takes the stream, publishMicrophone or discardPreMic. Both test it first, so
    // one microphone is not published and released by two parties.
    bool taken = false;
    std::shared_ptr<SharedResult<std::shared_ptr<rtcweave::MediaStreamNative>>> result;

    // Also true when the creation failed: createVoiceMic then ends with a null stream, so a
    // settled microphone may still hold nothing.
    bool settled() const { return result && result->isDone(); }
};

namespace {

// Reports failure as a null stream instead of an exception. publishMicrophone then makes a capture
// of its own, so a failed early attempt costs time but not the microphone.
QCoro::Task<std::shared_ptr<rtcweave::MediaStreamNative>> createVoiceMic(std::shared_ptr<bool> discarded,
                                                                         QVariantMap constraints) {
    std::shared_ptr<rtcweave::MediaStreamNative> stream;
    try {
        stream = co_await rtcweave::MediaDeviceNative::instance().getUserMedia(constraints);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[voice] pre-create mic failed (") + voiceErrorType(error) +
                   QStringLiteral("): ") + errorText(error));
        co_return std::shared_ptr<rtcweave::MediaStreamNative>();
    }
    if (stream && stream->audioTracks.isEmpty()) {
        debugPrint(
            QStringLiteral("[voice] pre-create mic failed (Exception): the capture has no audio track"));
        stream.reset();
    }
    // A join that gave up meanwhile publishes nothing: what arrives late is released.
    if (*discarded && stream) {
        // The release is spawned, so whoever waits for the result gets its null at once. The flag
        // is shared with PreMic and can be set at any moment up to this check.
        spawn(releaseCapture(stream), nullptr, QStringLiteral("releasing a microphone nobody wants"));
        co_return std::shared_ptr<rtcweave::MediaStreamNative>();
    }
    co_return stream;
}

} // namespace

// The initialisers are positional: a member added to or moved in VoiceSessionServices has to be
// matched here, including the empty ones.
VoiceSessionServices VoiceSessionServices::process() {
    return {ApiConfig::instance(),
            {},
            {},
            {},
            {},
            {},
            {},
            BelmiqVoiceClient::instance(),
            [](const QString& text) { showTransientNotice(text); },
            [](SoundType type) {
                spawn(SoundNotificationService::instance().play(type), nullptr,
                      QStringLiteral("playing a voice sound"));
            },
            [](const QString& event, const Json& properties) {
                spawn(Analytics::capture(event, properties), nullptr,
                      QStringLiteral("recording a voice event"));
            },
            {}};
}

VoiceSession& VoiceSession::instance() {
    if (installedVoiceSession)
        return *installedVoiceSession;
    // Allocated once and not deleted, so its destructor does not run at program exit, when other
    // static objects may already be gone.
    static VoiceSession* process = new VoiceSession(VoiceSessionServices::process());
    return *process;
}

void VoiceSession::setInstance(VoiceSession* session) {
    installedVoiceSession = session;
}

VoiceSession::VoiceSession(VoiceSessionServices services, QObject* parent)
    : QObject(parent)
    , _s(std::move(services)) {
    // The gate sees the microphone and the session through these callbacks, which read the members
    // at the time of the call. A track published later or a changed volume is therefore picked up
    // without building the gate again.
    MicGateTrack track;
    track.present = [this] { return _micPublished && _micStream && !_micStream->audioTracks.isEmpty(); };
    track.live = [this] { return _micPublished && !_micMutedInRoom; };
    track.makeLive = [this] { return setMicrophoneEnabledWhenSettled(true); };
    // This and setEnabled reach into the first audio track without a test of their own, so they
    // need `present` to hold when they are called.
    track.setGain = [this](double gain) {
        spawn(setVoiceTrackGain(_micStream->audioTracks.first(), gain,
                                QStringLiteral("[VOICE] mic setVolume ignored: ")),
              nullptr, QStringLiteral("setting the microphone gain"));
    };
    track.setEnabled = [this](bool enabled) { _micStream->audioTracks.first()->setEnabled(enabled); };
    MicGateSession gateSession;
    gateSession.shown = [this] { return isShown(); };
    gateSession.keyHeld = [this] { return _pttActive; };
    gateSession.pushToTalk = [this] { return _pttEnabled; };
    gateSession.inputVolume = [this] { return _inputVolume; };
    _gate = std::make_unique<MicGainGate>(std::move(track), std::move(gateSession));
    // The watchdog's probe: it asks whether the media room itself says it is connected, whatever
    // _reconnecting says.
    _watchdog = std::make_unique<ReconnectWatchdog>(
        [this] { return _room && _room->state() == RoomConnectionState::connected; });
    // An injected saver takes precedence; without one the volume goes to the preference service.
    // teardown and the destructor flush the queue, so a change still waiting there is handed on
    // before the session ends.
    _volumeQueue = std::make_unique<VolumePersistQueue>([this](const QString& userId, double volume) {
        if (_s.saveUserVolume) {
            _s.saveUserVolume(userId, volume);
            return;
        }
        spawn(
            [](QString id, double value) -> QCoro::Task<> {
                co_await VoiceVolumeService::setPreference(std::move(id), value);
            }(userId, volume),
            nullptr, QStringLiteral("saving a member's volume"));
    });
}

VoiceSession::~VoiceSession() {
    // Moving the epoch on makes callbacks and coroutines that compare against the old number treat
    // themselves as outdated.
    ++_guard.epoch;
    _volumeQueue->flush();
    _watchdog->cancel();
    if (_pingTimer)
        Clock::instance().cancel(_pingTimer);
    QObject::disconnect(_voiceWsStateSub);
    QObject::disconnect(_authSub);
    // The listener goes before the room is disconnected, so the session's handlers are not called
    // for a disconnect it makes itself.
    _roomEvents.reset();
    if (_room)
        _room->disconnect();
    if (_s.presence->voiceWs() == _voiceWs.get())
        _s.presence->setVoiceWs(nullptr);
}

qint64 VoiceSession::joinBackoffMs(int attempt) {
    // The delay doubles from one second up to eight: attempt 1 shifts by 0 and gives 1000 ms,
    // attempt 2 gives 2000, attempt 3 gives 4000, and attempt 4 and later give 8000. An attempt of
    // 0 or less counts as the first because the shift is held at 0.
    const qint64 seconds = qint64(1) << std::clamp(attempt - 1, 0, 3);
    return std::clamp<qint64>(seconds, 1, 8) * 1000;
}

void VoiceSession::attachView(QObject* view, HomeVoiceHooks hooks) {
    _view = view;
    _hooks = std::move(hooks);
}

// The change is applied first, so both the signal's listeners and the view's hook read the new
// state. An empty `change` just announces what the caller has already altered. The hook is called
// only while the view it belongs to exists.
void VoiceSession::rebuild(const std::function<void()>& change) {
    if (change)
        change();
    emit changed();
    if (_view && _hooks.changed)
        _hooks.changed();
}

std::optional<Json> VoiceSession::connectedChannel() const {
    // A room being joined again stays the user's room for the views.
    if ((!_connected && !_guard.rejoining) || !_channel)
        return std::nullopt;
    return _channel;
}

HomeVoiceFlags VoiceSession::flags() const {
    HomeVoiceFlags flags;
    flags.connecting = _connecting;
    flags.reconnecting = _reconnecting;
    flags.micEnabled = _micEnabled;
    flags.deafened = _deafened;
    flags.pushToTalk = _pttEnabled;
    flags.pttActive = _pttActive;
    flags.pttMuted = _pttMuted;
    flags.cameraEnabled = _cameraEnabled;
    flags.avatarUrl = _voiceAvatarUrl;
    // The guard's joining id is passed on only during a join, so views don't mark a channel as
    // being joined at other times.
    if (_connecting)
        flags.joiningChannelId = _guard.joiningId;
    return flags;
}

QList<VoiceRoomMember> VoiceSession::roomMembers() const {
    QList<VoiceRoomMember> members;
    for (const RoomParticipant& participant : _participants) {
        VoiceRoomMember member;
        member.identity = participant.identity;
        member.name = participant.name;
        // Participants are stored as copies, so the local one is recognised by its sid; without a
        // room nobody is local.
        member.isLocal = _room && participant.sid == _room->localParticipant().sid;
        const RoomTrackPublication* mic = participant.track(RoomTrackSource::microphone);
        // A missing publication and a muted one look the same to the views: both give false. For
        // the screen share the publication alone is enough, muted or not.
        member.micPublishedUnmuted = mic && !mic->muted;
        const RoomTrackPublication* camera = participant.track(RoomTrackSource::camera);
        member.cameraPublishedUnmuted = camera && !camera->muted;
        member.screenShareReceived = participant.track(RoomTrackSource::screenShare) != nullptr;
        member.speaking = participant.speaking;
        members.append(member);
    }
    return members;
}

void VoiceSession::connectVoice(const Json& channel) {
    std::optional<QString> avatar = _hooks.ownAvatarUrl ? _hooks.ownAvatarUrl() : std::nullopt;
    spawn(connectToVoice(channel, std::move(avatar)), this, QStringLiteral("joining a voice channel"));
}

void VoiceSession::disconnectVoice() {
    spawn(disconnect(false), this, QStringLiteral("leaving the voice channel"));
}

void VoiceSession::leaveVoiceByUser() {
    spawn(leaveVoice(), this, QStringLiteral("leaving the voice channel"));
}

void VoiceSession::resyncAfterResume(const QString& reason) {
    resyncVoiceAfterResume(reason);
}

// Acts only on a mismatch: the session believes it is connected, but its room is gone or
// disconnected. A room that is connecting or reconnecting is left to finish, and a leave or rejoin
// already under way is not disturbed.
void VoiceSession::resyncVoiceAfterResume(const QString& reason) {
    if (!_target || !_connected || _guard.userLeaving || _guard.rejoining)
        return;
    if (_room && _room->state() != RoomConnectionState::disconnected)
        return;
    debugPrint(QStringLiteral("[VOICE] room is ") +
               (_room ? roomStateName(_room->state()) : QStringLiteral("gone")) + QStringLiteral(" after ") +
               reason + QStringLiteral(", rejoining"));
    spawn(startAutoRejoin(_target), this, QStringLiteral("rejoining the voice room"));
}

void VoiceSession::recoverVideosAfterResume() {
    // The views of the room are built afresh from the room as it is now.
    if (!_connected)
        return;
    // Forgetting the snapshot and forcing the update makes the views rebuild even when the room
    // has not changed during the sleep.
    _lastRoomSnapshot.reset();
    updateParticipants(true);
}

QCoro::Task<> VoiceSession::connectToVoice(Json channel, std::optional<QString> fallbackAvatar) {
    // Anything that is not an object with an id is ignored silently, before a join is begun or a
    // flag is touched.
    if (!channel.is_object() || !channel.contains("id"))
        co_return;
    auto target = std::make_shared<ChannelVoiceTarget>(std::move(channel), _s.channels, _s.endpoints);
    co_await connectToVoiceTarget(std::move(target), std::move(fallbackAvatar), false);
}

// A session whose own socket did not connect, and a call, which has none, use the community socket
// instead.
WsClient* VoiceSession::voiceWsOrGlobal() const {
    return _voiceWs ? _voiceWs.get() : _s.endpoints.communityWs();
}

void VoiceSession::sendVoiceJoin(const VoiceTarget& target, const std::optional<QString>& avatarUrl,
                                 bool deafened, bool micEnabled, const QString& userName) {
    // The time is noted for each announcement, also on reconnects. onForceDisconnect uses it to
    // recognise the server's reaction to this client's own join. The message itself goes out for
    // channels only.
    _voiceJoinSentAtMs = Clock::instance().monotonicMs();
    if (const auto* channel = dynamic_cast<const ChannelVoiceTarget*>(&target))
        _s.presence->sendVoiceJoin(avatarUrl, channel->id(), deafened, micEnabled, userName);
}

// Makes one attempt and leaves retrying to the caller. URL and token are taken by value because
// the coroutine may still be waiting when the caller's own copies are gone.
QCoro::Task<JoinHandle> VoiceSession::connectRoomOnce(VoiceAudioCapture capture, quint64 epoch, QString url,
                                                      QString token) {
    QPointer<VoiceSession> self(this);
    // Every handler checks that its room still belongs to the current epoch.
    const auto current = [self, epoch] { return self && self->_guard.epoch == epoch; };
    VoiceRoomHandlers handlers;
    handlers.audioPlaybackStatus = [self, current](bool playing) {
        if (current() && self->isShown())
            self->rebuild([&] { self->_audioPlaybackBlocked = !playing; });
    };
    handlers.connectionQuality = [self, current](const QString& identity, RoomConnectionQuality quality) {
        if (current() && self->isShown())
            self->rebuild([&] { self->_qualities.insert(identity, quality); });
    };
    handlers.participantConnected = [self, current](const RoomParticipant&) {
        if (current() && self->isShown())
            self->_s.sound(SoundType::userJoinedChannel);
    };
    handlers.participantDisconnected = [self, current](const RoomParticipant&) {
        if (current() && self->isShown())
            self->_s.sound(SoundType::userLeftChannel);
    };
    // The three connection handlers pass the epoch along instead of testing it here, since
    // onRoomDisconnected and its two neighbours do that test themselves.
    handlers.disconnected = [self, epoch](RoomDisconnectReason reason) {
        if (self)
            self->onRoomDisconnected(reason, epoch);
    };
    handlers.reconnecting = [self, epoch] {
        if (self)
            self->onRoomReconnecting(epoch);
    };
    handlers.reconnected = [self, epoch] {
        if (self)
            self->onRoomReconnected(epoch);
    };
    // Other sources are ignored here: a new microphone or camera reaches the views through the
    // room's general update.
    handlers.trackPublished = [self, current](const QString&, const RoomTrackPublication& track) {
        if (!current() || !self->isShown() || track.source != RoomTrackSource::screenShare)
            return;
        self->_s.sound(SoundType::streamStarted);
        self->rebuild();
    };
    handlers.trackUnpublished = [self, current](const QString&, const RoomTrackPublication& track) {
        if (current() && self->isShown() && track.source == RoomTrackSource::screenShare)
            self->rebuild();
    };
    co_return co_await _s.client.connectRoom(kAudioBitrate, std::move(capture), std::move(handlers), url,
                                             token);
}

// For a room that connected after its join had become outdated. The listener goes first, so the
// disconnect does not come back as an event, and deleteLater frees the room from the event loop
// instead of from within a call that may involve it.
void VoiceSession::disposeOrphanHandle(JoinHandle handle) {
    handle.listener.reset();
    if (handle.room) {
        handle.room->disconnect();
        handle.room.release()->deleteLater();
    }
}

// May be called for a null, used or already discarded microphone and then does nothing, which lets
// the join's exits call it without knowing how far the microphone got.
void VoiceSession::discardPreMic(const std::shared_ptr<PreMic>& preMic) {
    if (!preMic || preMic->taken)
        return;
    preMic->taken = true;
    *preMic->discardFlag = true;
    // One that has arrived is released now; one still pending releases itself when it arrives.
    if (preMic->settled())
        spawn(
            [](std::shared_ptr<PreMic> pre) -> QCoro::Task<> {
                std::shared_ptr<rtcweave::MediaStreamNative> stream =
                    co_await SharedResult<std::shared_ptr<rtcweave::MediaStreamNative>>::wait(pre->result);
                co_await releaseCapture(std::move(stream));
            }(preMic),
            nullptr, QStringLiteral("releasing an unused microphone"));
}

// Returns true when the track is out, and false when the session or its room changed during a
// wait; a failed capture or publication throws. Callers that get true apply the gate, because this
// method does not open or close it beyond the push-to-talk case.
QCoro::Task<bool> VoiceSession::publishMicrophone(std::shared_ptr<PreMic> preMic, VoiceAudioCapture capture) {
    QPointer<VoiceSession> self(this);
    std::shared_ptr<rtcweave::MediaStreamNative> stream;
    // A microphone that is still pending is not waited for here. It is passed over and a new
    // capture is made, so callers that want to use it must let it settle first.
    if (preMic && preMic->settled() && !preMic->taken) {
        preMic->taken = true;
        stream = co_await SharedResult<std::shared_ptr<rtcweave::MediaStreamNative>>::wait(preMic->result);
    }
    if (!stream) {
        // No microphone made in advance: capture one now.
        stream = co_await rtcweave::MediaDeviceNative::instance().getUserMedia(capture.constraints());
        if (!stream || stream->audioTracks.isEmpty())
            throw std::runtime_error("the capture has no audio track");
    }
    // Getting the stream may have taken a while. No one else knows this capture yet, so it has to
    // be released here or the device would stay open.
    if (!self || !_room) {
        spawn(releaseCapture(stream), nullptr, QStringLiteral("releasing an unused microphone"));
        co_return false;
    }
    // A push-to-talk microphone goes out closed: its sound would reach the room as soon as the
    // connection carries it, before the publication's answer lets the gate close it.
    if (_pttEnabled)
        stream->audioTracks.first()->setEnabled(false);
    // The raw pointer is compared after the wait to tell whether the session still has the same
    // room. The guarded pointer beside it covers the case where that room was deleted and a new
    // one sits at the same address.
    RoomClient* room = _room.get();
    QPointer<RoomClient> roomAlive(room);
    co_await room->publishTrack(stream->audioTracks.first(), stream, RoomTrackSource::microphone,
                                QStringLiteral("microphone"));
    if (!self || !roomAlive || _room.get() != room) {
        spawn(releaseCapture(stream), nullptr, QStringLiteral("releasing an unused microphone"));
        co_return false;
    }
    // Set only after the publication has succeeded, so _micPublished implies a stream and a room
    // that carries it. Publishing does not mute the track in the room, hence the reset mark.
    _micStream = stream;
    _micPublished = true;
    _micMutedInRoom = false;
    co_return true;
}

// Used when the microphone is switched on with nothing published yet. It captures with the options
// stored by the last join.
QCoro::Task<> VoiceSession::publishMicrophoneNow() {
    try {
        const bool published = co_await publishMicrophone(nullptr, _micCapture);
        if (published)
            applyMicGate();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[voice] mic publish failed: ") + errorText(error));
    }
}

// Follows up a microphone that was not ready within the join's waiting time. The join goes on
// without it, and this coroutine publishes it once it arrives.
QCoro::Task<> VoiceSession::publishPreMicWhenReady(std::shared_ptr<PreMic> preMic, quint64 epoch) {
    QPointer<VoiceSession> self(this);
    std::shared_ptr<rtcweave::MediaStreamNative> stream =
        co_await SharedResult<std::shared_ptr<rtcweave::MediaStreamNative>>::wait(preMic->result);
    // Only the same session that still wants its microphone publishes it.
    const bool wanted = self && _guard.epoch == epoch && _room && !preMic->taken && canSpeak() &&
                        !_serverMuted && (_pttEnabled || _micEnabled);
    // What was wanted at the start of the wait may not be wanted now: the user may have muted or
    // left, or a moderator may have muted them. A null stream means the creation failed, and then
    // nothing is published or released.
    if (!wanted || !stream) {
        if (stream)
            spawn(releaseCapture(stream), nullptr, QStringLiteral("releasing a late microphone"));
        co_return;
    }
    try {
        const bool published = co_await publishMicrophone(preMic, _micCapture);
        if (!self || !published || _guard.epoch != epoch)
            co_return;
        // With push-to-talk the track went out disabled, so the gate has to be set from the
        // current mode before the views are told.
        applyMicGate();
        rebuild();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[voice] late mic publish failed: ") + errorText(error));
    }
}

// A published track is muted or unmuted in place and not published again. Switching off without a
// track needs no action, and switching on publishes one only where the user may speak and is not
// muted by a moderator.
void VoiceSession::setLocalMicrophone(bool enabled) {
    if (!_room)
        return;
    if (_micPublished) {
        _room->setTrackMuted(RoomTrackSource::microphone, !enabled);
        _micMutedInRoom = !enabled;
        return;
    }
    if (enabled && canSpeak() && !_serverMuted)
        spawn(publishMicrophoneNow(), this, QStringLiteral("publishing the microphone"));
}

QCoro::Task<> VoiceSession::connectToVoiceTarget(VoiceTargetPtr target, std::optional<QString> fallbackAvatar,
                                                 bool fromAutoRejoin) {
    QPointer<VoiceSession> self(this);
    // Key and duplicates.
    const QString key = target->key();
    // Asking again for the room the user is already in, or already joining, changes nothing. The
    // guard's own test below covers repeats by key.
    if ((_connected || _connecting) && _target && _target->key() == key)
        co_return;
    if (_guard.isDuplicateJoin(key))
        co_return;

    // Begin.
    const quint64 epoch = _guard.beginJoin(key, fromAutoRejoin);
    // Checked after the waits of the join. True when the session was destroyed, another epoch
    // began or the view is no longer shown; the tests are in this order because the last two need
    // a living session.
    const auto stale = [self, epoch] { return !self || self->_guard.epoch != epoch || !self->isShown(); };
    rebuild([&] {
        _connecting = true;
        _joinAttempt = 1;
    });
    auto* channelTarget = dynamic_cast<ChannelVoiceTarget*>(target.get());
    auto* callTarget = dynamic_cast<DmCallTarget*>(target.get());

    // The slow requests, together.
    auto permissions = shareTask(target->loadPermissions());
    // The requests are started together and awaited later where their results are needed, so the
    // join takes about as long as the slowest and not as long as their sum.
    auto profile = shareTask(_s.profiles->getMyProfile());
    auto settingsLoad = shareTask(loadVoiceJoinSettings());
    auto devices = shareTask(voiceAudioInputs());

    // Permissions.
    const ChannelPermissionsResult rights =
        co_await SharedResult<ChannelPermissionsResult>::wait(permissions);
    // A stale exit ends its own join and leaves the flags alone, because by then they may describe
    // a newer join.
    if (stale()) {
        if (self)
            _guard.endJoin(epoch);
        co_return;
    }
    // Either bit is enough: an administrator passes without the connect bit. A check that failed
    // counts as a refusal but gets a different notice, so the user can tell an error from a
    // missing right.
    if (rights.failed ||
        (rights.permissions & (VoiceSessionGuard::kAdministrator | VoiceSessionGuard::kConnect)) == 0) {
        _s.notice(l10n::tr(rights.failed ? QStringLiteral("voice_permission_check_failed")
                                         : QStringLiteral("no_connect_permission")));
        rebuild([&] {
            _connecting = false;
            _joinAttempt = 0;
        });
        _guard.endJoin(epoch);
        co_return;
    }
    // Stored before the old session is torn down; canSpeak and the speak test further down depend
    // on these bits.
    _guard.voicePermissions = rights.permissions;

    // The previous session goes first; its teardown keeps the bits just loaded.
    std::shared_ptr<SharedResult<Done>> previousTeardown;
    if (_connected) {
        // Started now and awaited just before the new socket is made, so leaving the old room
        // overlaps with loading the settings and the token.
        previousTeardown = shareTask([](QPointer<VoiceSession> s) -> QCoro::Task<Done> {
            // The old room's beacon is answered before the new room's seat is taken: the server
            // clears whatever seat the user holds when it reads a beacon.
            co_await s->teardown(false, true);
            co_return Done{};
        }(this));
    }

    bool announced = false;
    std::shared_ptr<PreMic> preMic;
    std::exception_ptr failure;
    // Exceptions from here on reach the common failure path below, which undoes whatever had been
    // set up by then.
    try {
        // Identity.
        if (!_s.tokens->currentUserId()) {
            // Without a signed-in user the join ends quietly, with no notice and without entering
            // the failure path.
            rebuild([&] {
                _connecting = false;
                _joinAttempt = 0;
            });
            _guard.endJoin(epoch);
            co_return;
        }
        const std::optional<User> me = co_await SharedResult<std::optional<User>>::wait(profile);
        if (stale()) {
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }
        const VoiceIdentity identity = target->identity(me, fallbackAvatar);
        // Kept beyond the join: a reconnect announces the session again with this avatar and name.
        _voiceAvatarUrl = identity.avatarUrl;
        _voiceUsername = identity.displayName;
        // Asked for before the settings are read, so its waiting time overlaps with theirs. The
        // loop below uses it as the first attempt.
        auto firstToken = shareTask(target->fetchToken(identity.displayName));

        // Settings.
        const VoiceJoinSettings settings = co_await SharedResult<VoiceJoinSettings>::wait(settingsLoad);
        if (stale()) {
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }
        _pttEnabled = settings.pushToTalk;
        // With push-to-talk the microphone starts off whatever the saved setting says, since only
        // a held key opens it.
        _micEnabled = settings.pushToTalk ? false : settings.micEnabled;
        _deafened = false;
        if (settings.deafened) {
            _deafened = true;
            // Keeps what undeafening should give back. Example: microphone saved as on and deafen
            // saved as on lead to a remembered true and a microphone that is off now; toggleDeafen
            // later restores the true.
            _micEnabledBeforeDeafen = _micEnabled;
            _micEnabled = false;
        }
        // The microphone can only be attenuated, up to 1.0, while the playback volumes may amplify
        // up to 2.0. A stored 2.5 would thus become 1.0 for the input and 2.0 for the output.
        _inputVolume = std::clamp(settings.inputVolume, 0.0, 1.0);
        _outputVolume = std::clamp(settings.outputVolume, 0.0, 2.0);
        _screenShareVolume = std::clamp(settings.screenShareVolume, 0.0, 2.0);
        const bool isolation = settings.inputProfile == QLatin1String("isolation_expensive") ||
                               settings.inputProfile == QLatin1String("isolation_simple");
        _muteSoundsEnabled = settings.muteSounds;
        std::optional<QString> inputDevice = settings.inputDeviceId;
        if (inputDevice && !inputDevice->isEmpty()) {
            // The device list is awaited only if a certain input was chosen. If that device is no
            // longer present the choice is dropped for this join, but the saved setting stays, so
            // it applies again when the device is back.
            const QList<rtcweave::MediaDeviceInfo> inputs =
                co_await SharedResult<QList<rtcweave::MediaDeviceInfo>>::wait(devices);
            if (std::none_of(inputs.begin(), inputs.end(),
                             [&](const rtcweave::MediaDeviceInfo& d) { return d.deviceId == *inputDevice; }))
                inputDevice.reset();
            if (stale()) {
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
        } else {
            inputDevice.reset();
        }

        // Token, up to three attempts.
        std::optional<VoiceRoomToken> token;
        for (int attempt = 1; attempt <= kJoinAttempts; ++attempt) {
            // The views are told only when the number differs from the one shown, which spares a
            // rebuild on the first pass.
            if (attempt != _joinAttempt)
                rebuild([&] { _joinAttempt = attempt; });
            auto request = attempt == 1 ? firstToken : shareTask(target->fetchToken(identity.displayName));
            // C++ does not allow co_await inside a catch block, so the handler only sets this flag
            // and the delay follows after it.
            bool retry = false;
            try {
                token = co_await SharedResult<std::optional<VoiceRoomToken>>::wait(request);
            } catch (const NetworkException&) {
                // Only network errors are tried again. Other exceptions, such as a refusal, leave
                // the loop at once, and the last network error does so too.
                if (attempt == kJoinAttempts)
                    throw;
                retry = true;
            }
            if (stale()) {
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
            if (!retry)
                break;
            co_await Clock::instance().delay(joinBackoffMs(attempt));
            if (stale()) {
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
        }
        // Reached also when the request succeeded but gave nothing usable; that is not retried.
        if (!token || token->token.isEmpty() || token->url.isEmpty())
            throw VoiceJoinFailed("Failed to get token");

        // The previous session's teardown.
        if (previousTeardown) {
            // The new socket and the announcement must come after the old session's farewell, or
            // the server could clear the seat that has just been taken.
            co_await SharedResult<Done>::wait(previousTeardown);
            if (stale()) {
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
            // The teardown set the session to idle, including _connecting, so the flag is raised
            // again for the rest of this join.
            rebuild([&] { _connecting = true; });
        }

        // Voice isolation, on every sending connection of the engine.
        co_await applyIsolationProfile(settings.inputProfile);
        if (stale()) {
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }

        // The session's own socket.
        _voiceWs.reset();
        // Stays none for a call. The leave beacon later depends on it: without a base URL
        // cleanupRoom posts nothing.
        std::optional<QString> socketBaseUrl;
        if (channelTarget) {
            socketBaseUrl = _s.endpoints.currentCommunityBaseUrl();
            auto socket = std::make_unique<WsClient>(*socketBaseUrl);
            WsClient* raw = socket.get();
            // Waits for the socket for a limited time and ignores how the wait ended. The lambda
            // swallows connection errors, and the state test below alone decides whether the
            // socket is used.
            auto connecting = withinTime(
                [](QPointer<WsClient> ws) -> QCoro::Task<bool> {
                    try {
                        co_await ws->connect();
                    } catch (...) {
                    }
                    co_return true;
                }(raw),
                kSocketWaitMs);
            co_await std::move(connecting);
            if (stale()) {
                socket->disconnect();
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
            // A socket that did not make it in time is closed and not kept, so voiceWsOrGlobal
            // falls back to the community socket and the join goes on.
            if (socket->state() == WsConnectionState::connected)
                _voiceWs = std::move(socket);
            else
                socket->disconnect();
        }
        // The presence service is given a plain pointer to a socket this session owns. teardown
        // and the destructor therefore take it back before the socket goes; null is passed when
        // there is no socket of its own.
        _s.presence->setVoiceWs(_voiceWs.get());

        // The moderators' events.
        subscribeModeration();

        // Live towards the server.
        rebuild([&] {
            // _connected is set before the media room exists. It means that the session counts as
            // joined towards the server, so code that needs media has to test _room as well.
            _connected = true;
            _target = target;
            if (channelTarget) {
                _channelId = channelTarget->id();
                _channel = channelTarget->channel();
            }
        });
        sendVoiceJoin(*target, identity.avatarUrl, _deafened, _micEnabled, identity.displayName);
        // Remembered so that a failure after this point takes the announcement back with a leave.
        announced = true;

        // Capture options.
        VoiceAudioCapture capture;
        capture.deviceId = inputDevice;
        capture.noiseSuppression = capture.echoCancellation = capture.autoGainControl =
            capture.highPassFilter = capture.typingNoiseDetection = isolation;

        // Later captures, after a reconnect or when the microphone is first switched on during the
        // session, use the same device and processing.
        _micCapture = capture;

        // The microphone is made while the room connects.
        const bool speakBit = _guard.holds(VoiceSessionGuard::kSpeak);
        // With push-to-talk the device is opened even though the microphone counts as off, because
        // a press has to be heard without waiting for the capture to start.
        if (speakBit && (_pttEnabled || _micEnabled)) {
            preMic = std::make_shared<PreMic>();
            preMic->discardFlag = std::make_shared<bool>(false);
            preMic->result = shareTask(createVoiceMic(preMic->discardFlag, capture.constraints()));
        }

        // Room, up to three attempts.
        std::optional<JoinHandle> handle;
        for (int attempt = 1; attempt <= kJoinAttempts; ++attempt) {
            if (stale()) {
                discardPreMic(preMic);
                if (self)
                    _guard.endJoin(epoch);
                co_return;
            }
            if (attempt != _joinAttempt)
                rebuild([&] { _joinAttempt = attempt; });
            // The error is kept and handled after the catch block, since the delay before the next
            // attempt needs a co_await. It also lets the last attempt throw the original exception
            // on.
            std::exception_ptr roomFailure;
            try {
                JoinHandle joined = co_await connectRoomOnce(capture, epoch, token->url, token->token);
                handle = std::move(joined);
            } catch (...) {
                roomFailure = std::current_exception();
            }
            if (handle)
                break;
            if (!self)
                co_return;
            debugPrint(QStringLiteral("[VoiceMixin] connectRoom attempt %1 failed: %2")
                           .arg(attempt)
                           .arg(voiceErrorText(roomFailure)));
            // The rethrow leads to the common failure path. It also happens before the last
            // attempt when the user is leaving or the join is outdated, so no further room is
            // opened for nobody.
            if (attempt == kJoinAttempts || _guard.userLeaving || stale())
                std::rethrow_exception(roomFailure);
            co_await Clock::instance().delay(joinBackoffMs(attempt));
        }

        // Adopt the room.
        if (stale()) {
            // The room connected, but its session has moved on. It was not adopted yet, so it and
            // the early microphone have to be disposed of here.
            disposeOrphanHandle(std::move(*handle));
            discardPreMic(preMic);
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }
        _room = std::move(handle->room);
        _roomEvents = std::move(handle->listener);
        // The listener is the connection's context object. Resetting _roomEvents therefore also
        // ends these updates, and the room can be disconnected without onRoomUpdate running on a
        // session being torn down.
        QObject::connect(_room.get(), &RoomClient::changed, _roomEvents.get(), [this] { onRoomUpdate(); });
        // The room's kingdom game plays over this room's data channel.
        attachKingdomSession(_room.get());

        // The microphone.
        if (!speakBit)
            _micEnabled = false;
        // Gives the early microphone a limited time to arrive, so that it is usually published as
        // part of the join. One that takes longer does not hold the join up.
        if (preMic && !preMic->settled()) {
            auto settling =
                withinTime(SharedResult<std::shared_ptr<rtcweave::MediaStreamNative>>::wait(preMic->result),
                           kPreMicWaitMs);
            co_await std::move(settling);
        }
        if (stale()) {
            discardPreMic(preMic);
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }
        // Worked out again here, because the user or a moderator may have changed the microphone
        // while the room was connecting.
        const bool wanted = canSpeak() && !_serverMuted && (_pttEnabled || _micEnabled);
        try {
            // Three cases: wanted but still pending is left to publishPreMicWhenReady, not wanted
            // is released, and wanted and ready is published now. If the early creation failed,
            // the last case makes a new capture.
            if (wanted && preMic && !preMic->settled()) {
                spawn(publishPreMicWhenReady(preMic, epoch), this,
                      QStringLiteral("publishing a late microphone"));
            } else if (!wanted) {
                discardPreMic(preMic);
                setLocalMicrophone(_micEnabled);
            } else {
                const bool published = co_await publishMicrophone(preMic, capture);
                if (stale()) {
                    if (self)
                        _guard.endJoin(epoch);
                    co_return;
                }
                // Push-to-talk starts closed: the track disabled and silent until the first press.
                if (published)
                    applyMicGate();
            }
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            debugPrint(QStringLiteral("[voice] mic publish failed (") + voiceErrorType(error) +
                       QStringLiteral("), joining listen-only: ") + errorText(error));
            // A missing microphone does not end the join. The early capture is released, the
            // others are told that the microphone is off, and the user stays as a listener.
            discardPreMic(preMic);
            _micEnabled = false;
            if (_channelId)
                _s.presence->sendVoiceStateUpdate(false, *_channelId, _deafened, false, false, false);
            _s.notice(l10n::tr(QStringLiteral("voice_mic_unavailable_listening")));
        }
        if (stale()) {
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }

        // Live.
        rebuild([&] {
            // _reconnecting is cleared too, because a join made by startAutoRejoin arrives here
            // with it set. The forced update fills the member list at once, without waiting for
            // the room's next change.
            _connecting = false;
            _reconnecting = false;
            _joinAttempt = 0;
            updateParticipants(true);
        });
        refreshHotKeys();
        startDeviceChangeWatch();
        // The stored volumes load in the background and the room plays at the known ones
        // meanwhile. The epoch test drops the result if the session has changed by then.
        spawn(
            [](QPointer<VoiceSession> s, quint64 e) -> QCoro::Task<> {
                QHash<QString, double> volumes = co_await VoiceVolumeService::loadPreferences();
                if (!s || s->_guard.epoch != e)
                    co_return;
                // A volume already in the map wins over the stored one, so a slider moved while
                // this was loading keeps its value.
                for (auto it = volumes.cbegin(); it != volumes.cend(); ++it)
                    if (!s->_userVolumes.contains(it.key()))
                        s->_userVolumes.insert(it.key(), std::clamp(it.value(), 0.0, 2.0));
                s->applyVolumeToRemoteTracks();
            }(this, epoch),
            this, QStringLiteral("loading the members' volumes"));
        applyDeafenedToRemoteTracks();
        applyVolumeToRemoteTracks();
        if (settings.outputDeviceId && !settings.outputDeviceId->isEmpty())
            spawn(selectListedOutput(*settings.outputDeviceId), this, QStringLiteral("selecting the audio output"));
        _s.analytics(QStringLiteral("voice_joined"), Json{{"auto_rejoin", fromAutoRejoin}});
        // A rejoin gets here without a full teardown, so the previous timer and connections are
        // removed first; otherwise the old handlers would run beside the new ones.
        if (_pingTimer)
            Clock::instance().cancel(_pingTimer);
        QObject::disconnect(_voiceWsStateSub);
        QObject::disconnect(_authSub);
        // Pings go out for channels only. The test is made at each tick because the target may
        // change while the timer lives.
        _pingTimer = Clock::instance().periodic(kPingIntervalMs, this, [this] {
            if (_connected && _channelId && std::dynamic_pointer_cast<ChannelVoiceTarget>(_target))
                _s.presence->sendVoicePing(*_channelId);
        });
        // When the socket has reconnected, the join is announced again with the current microphone
        // and deafen state. Avatar and name are captured as they were at the join.
        if (WsClient* socket = voiceWsOrGlobal()) {
            const std::optional<QString> avatar = identity.avatarUrl;
            const QString name = identity.displayName;
            _voiceWsStateSub =
                QObject::connect(socket, &WsClient::connectionStateChanged, this,
                                 [this, avatar, name](WsConnectionState state) {
                                     if (state == WsConnectionState::connected && _connected && _target)
                                         sendVoiceJoin(*_target, avatar, _deafened, _micEnabled, name);
                                 });
        }
        _s.sound(SoundType::voiceChannelJoined);
        _authSub =
            QObject::connect(&_s.tokens.get(), &TokenManager::authStateChanged, this, [this](AuthStatus status) {
                // Losing the sign-in ends the session through the ordinary leave.
                if (status != AuthStatus::authenticated && _connected && isShown())
                    disconnectVoice();
            });
        // Kept in advance for the leave: cleanupRoom asks for a fresh token first and falls back
        // to this one if it gets none.
        const std::optional<QString> beaconToken = co_await _s.tokens->getValidAccessToken();
        // Another session may have begun during the wait, and its beacon data must not be
        // overwritten with this one's.
        if (!self || _guard.epoch != epoch) {
            if (self)
                _guard.endJoin(epoch);
            co_return;
        }
        _leaveBeaconToken = beaconToken;
        _leaveBeaconBaseUrl = socketBaseUrl;
        _guard.endJoin(epoch);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    // Failure path.
    if (!self)
        co_return;
    // Does nothing if no microphone was begun or if it has already been published.
    discardPreMic(preMic);
    // An outdated join stops here without a leave message or a flag change, since both would hit
    // the session that replaced it.
    if (stale()) {
        _guard.endJoin(epoch);
        co_return;
    }
    if (_room) {
        _room->disconnect();
        _roomEvents.reset();
        _room.release()->deleteLater();
    }
    // Takes back the announcement made before the room was connected, over the channel's presence
    // or the call service according to the target.
    if (announced) {
        if (channelTarget)
            _s.presence->sendVoiceLeave(channelTarget->id());
        else if (callTarget)
            spawn(_s.calls->leave(callTarget->conversationId()), nullptr, QStringLiteral("leaving a call"));
    }
    // The next attempt then asks for a new token and does not get the cached one that has just
    // failed.
    if (channelTarget)
        VoiceTokenCache::invalidate(_s.endpoints, channelTarget->roomName());
    // During an automatic rejoin the target, channel and reconnecting mark stay, because the loop
    // in startAutoRejoin tries again and the views go on showing the room. For the same reason no
    // notice appears for a single failed attempt.
    const bool rejoining = _guard.rejoining;
    rebuild([&] {
        _connecting = false;
        _connected = false;
        _joinAttempt = 0;
        if (!rejoining) {
            _reconnecting = false;
            _target.reset();
            _channelId.reset();
            _channel.reset();
        }
    });
    if (isShown() && !rejoining) {
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const VoiceJoinRefused& refused) {
            text = refused.text;
        } catch (...) {
            text = l10n::tr(QStringLiteral("error_prefix")) + QStringLiteral(": ") + voiceErrorText(failure);
        }
        _s.notice(text);
    }
    _guard.endJoin(epoch);
}

void VoiceSession::subscribeModeration() {
    // Old subscriptions are dropped first, so that a second call does not leave a handler
    // registered twice or on a socket no longer used.
    cancelModeration();
    WsClient* socket = voiceWsOrGlobal();
    if (!socket)
        return;
    const auto on = [&](const char* type, void (VoiceSession::*handler)(const Json&)) {
        return listen(socket->on(QString::fromLatin1(type)), &WsEventChannel::event, this,
                      [this, handler](const Json& event) { (this->*handler)(event); });
    };
    _forceDisconnectSub = on("voice_force_disconnect", &VoiceSession::onForceDisconnect);
    _moveSub = on("voice_move", &VoiceSession::onMove);
    _kickSub = on("voice_kick", &VoiceSession::onKick);
    _serverMuteSub = on("voice_server_mute", &VoiceSession::onServerMute);
    _serverDeafenSub = on("voice_server_deafen", &VoiceSession::onServerDeafen);
}

void VoiceSession::cancelModeration() {
    _forceDisconnectSub = {};
    _moveSub = {};
    _kickSub = {};
    _serverMuteSub = {};
    _serverDeafenSub = {};
}

void VoiceSession::onForceDisconnect(const Json& event) {
    // A forced disconnect shortly after this client's own join message is taken as an effect of
    // that join, such as the server clearing an older seat, and is ignored. Without a noted join
    // the test is false and the event counts.
    const bool ownEcho =
        _voiceJoinSentAtMs && Clock::instance().monotonicMs() - *_voiceJoinSentAtMs < kOwnEchoMs;
    debugPrint(QStringLiteral("[VOICE] voice_force_disconnect received data=") +
               QString::fromStdString(event.dump()) + QStringLiteral(" ownEcho=") +
               (ownEcho ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" connected=") +
               (_connected ? QStringLiteral("true") : QStringLiteral("false")));
    if (!isShown() || !_connected || ownEcho)
        return;
    // Leaves without a message or beacon, as the server ended the seat itself.
    spawn(disconnect(true), this, QStringLiteral("leaving after a forced disconnect"));
}

void VoiceSession::onMove(const Json& event) {
    if (!isShown() || !_connected)
        return;
    const auto found = event.find("channel_id");
    const QString channelId = found == event.end() || found->is_null() ? QString() : jsonTextForm(*found);
    debugPrint(QStringLiteral("[VOICE] voice_move received to=") + channelId);
    // An empty id and the channel the user is already in are ignored. Otherwise the home screen
    // gets the request through its hook; the session does not switch channels by itself.
    if (channelId.isEmpty() || channelId == _channelId)
        return;
    if (_hooks.moveRequested)
        _hooks.moveRequested(channelId);
}

void VoiceSession::onKick(const Json& event) {
    debugPrint(QStringLiteral("[VOICE] voice_kick received data=") + QString::fromStdString(event.dump()));
    if (!isShown() || !_connected)
        return;
    // The notice follows the leave, so it appears when the views already show the session as
    // ended.
    spawn(
        [](QPointer<VoiceSession> self) -> QCoro::Task<> {
            co_await self->disconnect(false);
            if (self)
                self->_s.notice(l10n::tr(QStringLiteral("voice_kicked")));
        }(this),
        this, QStringLiteral("leaving after a kick"));
}

void VoiceSession::onServerMute(const Json& event) {
    if (!isShown() || !_connected)
        return;
    // Only a real boolean true mutes. A missing field, null, or text such as "true" counts as an
    // unmute.
    const bool muted = event.value("server_muted", Json()).is_boolean() && event["server_muted"].get<bool>();
    rebuild([&] {
        _serverMuted = muted;
        // The mute switches a live microphone off, but lifting it does not switch the microphone
        // on again; the user does that.
        if (muted && _micEnabled) {
            _micEnabled = false;
            setLocalMicrophone(false);
        }
    });
    _s.notice(l10n::tr(muted ? QStringLiteral("voice_server_muted_you")
                             : QStringLiteral("voice_server_unmuted_you")));
}

void VoiceSession::onServerDeafen(const Json& event) {
    if (!isShown() || !_connected)
        return;
    const bool deafened =
        event.value("server_deafened", Json()).is_boolean() && event["server_deafened"].get<bool>();
    rebuild([&] {
        _serverDeafened = deafened;
        // Lifting the deafen clears the moderator's mark and leaves _deafened as it is. The mark
        // is what blocks toggleDeafen, so the user can then undeafen themselves.
        if (deafened) {
            _deafened = true;
            _micEnabled = false;
            setLocalMicrophone(false);
        }
    });
    applyDeafenedToRemoteTracks();
    _s.notice(l10n::tr(deafened ? QStringLiteral("voice_server_deafened_you")
                                : QStringLiteral("voice_server_undeafened_you")));
}

// Runs on each change of the room. New tracks arrive enabled and at their own volume, so the
// deafen state and the volumes are applied again; both methods skip tracks that already match.
void VoiceSession::onRoomUpdate() {
    updateParticipants();
    applyDeafenedToRemoteTracks();
    applyVolumeToRemoteTracks();
}

void VoiceSession::updateParticipants(bool force) {
    if (!_room)
        return;
    // Comes before the comparison below, so a share picture that has arrived is noticed even if
    // the snapshot is the same as before.
    checkPendingWatch();
    QList<QVariant> snapshot = voiceRoomSnapshot(*_room);
    // Room changes that leave the snapshot equal cause no rebuild. `force` is for callers whose
    // views need one anyway.
    if (!force && _lastRoomSnapshot == snapshot)
        return;
    _lastRoomSnapshot = std::move(snapshot);
    QList<RoomParticipant> participants;
    // The user comes first in the list, and only once the room has given them a sid; before that
    // there are just the others.
    if (!_room->localParticipant().sid.isEmpty())
        participants.append(_room->localParticipant());
    participants.append(_room->remoteParticipants());
    ++_participantRebuilds;
    rebuild([&] { _participants = std::move(participants); });
}

QCoro::Task<> VoiceSession::leaveVoice() {
    co_await disconnect(false);
}

QCoro::Task<> VoiceSession::disconnect(bool skipBeacon) {
    debugPrint(QStringLiteral("[VOICE] disconnectVoice (skipBeacon=") +
               (skipBeacon ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(")"));
    // Marked before the first wait, so a rejoin loop or a room event that runs meanwhile sees that
    // the user is leaving and stops.
    _guard.beginUserLeave();
    clearPendingWatch();
    co_await teardown(skipBeacon);
}

// Remembers whose share to open once it arrives. A new request replaces the previous one together
// with its timer, and the wish lapses when the time is up.
void VoiceSession::requestWatchAfterJoin(const QString& identity) {
    clearPendingWatch();
    _pendingWatch = identity;
    _pendingWatchTimer = Clock::instance().singleShot(_pendingWatchMs, this, [this] {
        // The timer has just fired, so its id is cleared first and clearPendingWatch has nothing
        // to cancel.
        _pendingWatchTimer = 0;
        clearPendingWatch();
    });
}

void VoiceSession::clearPendingWatch() {
    if (_pendingWatchTimer)
        Clock::instance().cancel(std::exchange(_pendingWatchTimer, 0));
    _pendingWatch.clear();
}

// Runs on every room update: the member's share counts once its picture has arrived.
void VoiceSession::checkPendingWatch() {
    if (_pendingWatch.isEmpty() || !_room || !isShown())
        return;
    const RoomParticipant* sharer = _room->remoteParticipant(_pendingWatch);
    const RoomTrackPublication* share = sharer ? sharer->track(RoomTrackSource::screenShare) : nullptr;
    if (!share || !ScreenShareSession::shareStream(*_room, _pendingWatch, share->sid, nullptr))
        return;
    // The wish is taken out and cleared before the signal. A listener that asks for another share
    // from its slot therefore keeps its request.
    const QString identity = std::exchange(_pendingWatch, QString());
    clearPendingWatch();
    emit watchShareReady(identity);
}

// Ends the session in a fixed order: tell the server while the target is still known, move the
// media and beacon data into locals, stop timers and subscriptions, reset the state, then release
// the media. With `awaitRelease` the caller waits for the room's cleanup, otherwise it runs in the
// background.
QCoro::Task<> VoiceSession::teardown(bool skipBeacon, bool awaitRelease) {
    // Tell the server.
    if (!skipBeacon && _target) {
        if (auto* channel = dynamic_cast<ChannelVoiceTarget*>(_target.get()))
            _s.presence->sendVoiceLeave(channel->id());
        else if (auto* call = dynamic_cast<DmCallTarget*>(_target.get()))
            spawn(_s.calls->leave(call->conversationId()), nullptr, QStringLiteral("leaving a call"));
    }
    // What the background release takes.
    std::unique_ptr<RoomClient> room = std::move(_room);
    // From here on the members are empty, so code that runs during the rest of the teardown finds
    // no room and cannot act on the one being closed.
    std::unique_ptr<QObject> listener = std::move(_roomEvents);
    std::optional<QString> beaconBaseUrl = std::exchange(_leaveBeaconBaseUrl, std::nullopt);
    std::optional<QString> beaconToken = std::exchange(_leaveBeaconToken, std::nullopt);
    const std::optional<QString> channelId = _channelId;
    std::shared_ptr<rtcweave::MediaStreamNative> micStream = std::exchange(_micStream, nullptr);
    // Timers and subscriptions.
    _watchdog->cancel();
    stopDeviceChangeWatch();
    _micRepublish.reset();
    _volumeQueue->flush();
    _voiceJoinSentAtMs.reset();
    if (_pingTimer)
        Clock::instance().cancel(_pingTimer);
    _pingTimer = 0;
    QObject::disconnect(_voiceWsStateSub);
    QObject::disconnect(_authSub);
    cancelModeration();
    // The session's socket.
    if (_s.presence->voiceWs() == _voiceWs.get())
        _s.presence->setVoiceWs(nullptr);
    // The presence service has let go of the socket just above. Only then is it closed and left to
    // the event loop to delete.
    if (_voiceWs) {
        _voiceWs->disconnect();
        _voiceWs.release()->deleteLater();
    }
    // The session's rights and the moderators' marks end with it.
    _identityToUserId.clear();
    _guard.endSession();
    _serverMuted = false;
    _serverDeafened = false;
    _micPublished = false;
    _micMutedInRoom = false;
    _micEnabledBeforeMonitoring.reset();
    // Applied volumes are remembered by track id. Cleared, they can't keep a later session from
    // setting the volume of a track with the same id.
    _appliedTrackVolumes.clear();
    // Idle for every reader from here on.
    rebuild([&] {
        _connected = _connecting = _reconnecting = false;
        _joinAttempt = 0;
        _qualities.clear();
        _participants.clear();
        _target.reset();
        _channelId.reset();
        _channel.reset();
        _deafened = false;
        _cameraEnabled = false;
        _pttActive = false;
        _pttMuted = false;
        _audioPlaybackBlocked = false;
    });
    if (isShown()) {
        refreshHotKeys();
        _s.sound(SoundType::voiceChannelLeft);
    }
    // The media go in the background.
    if (skipBeacon) {
        // Without both values cleanupRoom sends no beacon; the room and the listener are still
        // released there.
        beaconBaseUrl.reset();
        beaconToken.reset();
    }
    if (micStream)
        spawn(releaseCapture(micStream), nullptr, QStringLiteral("releasing the microphone"));
    QCoro::Task<> cleanup = cleanupRoom(channelId, std::move(room), std::move(listener), beaconBaseUrl, beaconToken);
    if (awaitRelease)
        co_await std::move(cleanup);
    else
        spawn(std::move(cleanup), nullptr, QStringLiteral("_cleanupLiveKit"));
}

QCoro::Task<> VoiceSession::cleanupRoom(std::optional<QString> channelId, std::unique_ptr<RoomClient> room,
                                        std::unique_ptr<QObject> listener,
                                        std::optional<QString> beaconBaseUrl,
                                        std::optional<QString> beaconToken) {
    // Raised before the first wait and lowered at the end, including after a caught error, so
    // cleanupsRunning() reaches 0 once they have finished.
    ++voiceCleanupsRunning;
    // Fetched before the first wait. After it the coroutine works on its parameters, this
    // reference and the file's counter, not on the session, which may be gone by then.
    TokenManager& tokens = _s.tokens.get();
    try {
        // Goes first, so the disconnect below is not reported to the session as a lost room.
        listener.reset();
        if (room) {
            // The camera's capture ends with the room that published it.
            if (const rtcweave::TrackPtr camera = room->cameraTrack())
                spawn(camera->stop(), nullptr, QStringLiteral("stopping the camera"));
            room->disconnect();
            // The room goes with its listener: nothing of it outlives the session.
            room.release()->deleteLater();
        }
        if (channelId && beaconBaseUrl) {
            std::optional<QString> token;
            // A failure to get a fresh token is not an error here: the token stored at the join
            // takes its place, and with neither the beacon is left out.
            try {
                token = co_await tokens.getValidAccessToken();
            } catch (...) {
            }
            if (!token)
                token = beaconToken;
            if (token)
                co_await postVoiceLeave(*beaconBaseUrl, *token);
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in _cleanupLiveKit: ") + errorText(error));
    }
    --voiceCleanupsRunning;
}

int VoiceSession::cleanupsRunning() {
    return voiceCleanupsRunning;
}

QCoro::Task<> VoiceSession::voiceServerMuteMember(QString userId, bool muted) {
    co_await _s.moderation->voiceServerMute(userId, muted);
}

QCoro::Task<> VoiceSession::voiceServerDeafenMember(QString userId, bool deafened) {
    co_await _s.moderation->voiceServerDeafen(userId, deafened);
}

QCoro::Task<> VoiceSession::voiceDisconnectMember(QString userId) {
    co_await _s.moderation->voiceDisconnect(userId);
}

// Isolation and playback.

QCoro::Task<> VoiceSession::applyIsolationProfile(QString profile) {
    // An error is printed and goes no further, so a join continues without the requested
    // isolation. An unknown or empty profile switches it off.
    try {
        if (profile == QLatin1String("isolation_expensive") || profile == QLatin1String("isolation"))
            co_await rtcweave::QuietmereNativeAudio::enable(quietmere::QuietmereBackend::rnnoiseZephrel);
        else if (profile == QLatin1String("isolation_simple"))
            co_await rtcweave::QuietmereNativeAudio::enable(quietmere::QuietmereBackend::rnnoise);
        else
            co_await rtcweave::QuietmereNativeAudio::disable();
        debugPrint(QStringLiteral("[voice] quietmere native profile applied (") + profile +
                   QStringLiteral(")"));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[voice] quietmere native profile change failed: ") + errorText(error));
    }
}

QCoro::Task<> VoiceSession::applyAudioSettings() {
    if (!_connected)
        co_return;
    QPointer<VoiceSession> self(this);
    // Read from the settings at the time of the call, so the profile has to be saved before this
    // is asked for.
    const QString profile = co_await SettingsService::getVoiceInputProfile();
    if (self)
        co_await applyIsolationProfile(profile);
}

QCoro::Task<> VoiceSession::resumeAudioPlayback() {
    // The desktop engine plays as soon as audio arrives; there is nothing to start.
    if (_room && isShown())
        rebuild([&] { _audioPlaybackBlocked = !_room->canPlaybackAudio(); });
    co_return;
}

QCoro::Task<> VoiceSession::recoverAudioPlaybackAfterResume() {
    if (_room && !_room->canPlaybackAudio())
        co_await resumeAudioPlayback();
}

// Reconnecting and rejoining.

bool VoiceSession::roomSettled() const {
    // The room's own state is not enough: between its connecting and the handling of the
    // reconnected event _reconnecting is still set, and the microphone is not published in that
    // time.
    return _room && _room->state() == RoomConnectionState::connected && !_reconnecting;
}

void VoiceSession::onRoomReconnecting(quint64 epoch) {
    if (!isShown() || _guard.epoch != epoch || _guard.userLeaving || !_room)
        return;
    debugPrint(QStringLiteral("[VOICE] LiveKit reconnecting…"));
    rebuild([&] { _reconnecting = true; });
    // Covers a room that recovers without sending its event; the handler is then called as if the
    // event had come. The conditions are tested again because the session may have changed since
    // the watchdog was armed.
    _watchdog->arm([this, epoch] {
        if (!isShown() || _guard.epoch != epoch || _guard.userLeaving || !_room)
            return;
        debugPrint(QStringLiteral("[voice] reconnected without RoomReconnectedEvent; republishing the mic"));
        onRoomReconnected(epoch);
    });
}

void VoiceSession::onRoomReconnected(quint64 epoch) {
    if (!isShown() || _guard.epoch != epoch || _guard.userLeaving || !_room)
        return;
    debugPrint(QStringLiteral("[VOICE] LiveKit reconnected"));
    // Cancelled first, so the same reconnect is not handled a second time by the watchdog.
    _watchdog->cancel();
    // Has to come before the republishing: roomSettled() is false while _reconnecting is set, and
    // the loop would wait instead of publishing.
    rebuild([&] { _reconnecting = false; });
    spawn(republishMicAfterReconnect(epoch), this, QStringLiteral("republishing the microphone"));
    // The server may have dropped the seat during the outage, so the join is announced again with
    // the current state.
    if (_target)
        sendVoiceJoin(*_target, _voiceAvatarUrl, _deafened, _micEnabled,
                      _voiceUsername.value_or(QStringLiteral("User")));
    spawn(
        []() -> QCoro::Task<> {
            try {
                const std::optional<QString> output = co_await SettingsService::getVoiceOutputDeviceId();
                if (output && !output->isEmpty())
                    co_await rtcweave::MediaDeviceNative::instance().selectAudioOutput(*output);
            } catch (...) {
                // The platform's default output plays meanwhile.
            }
        }(),
        this, QStringLiteral("restoring the audio output"));
}

void VoiceSession::onRoomDisconnected(RoomDisconnectReason reason, quint64 epoch) {
    debugPrint(QStringLiteral("[VOICE] LiveKit disconnected reason=") + roomDisconnectReasonName(reason));
    if (!isShown() || _guard.epoch != epoch || _guard.userLeaving || _guard.rejoining)
        return;
    // The reason picks the way on: a lost connection or a server shutdown starts a rejoin, the
    // client's own disconnect needs nothing, and the remaining reasons end the session for good
    // with a notice.
    switch (reason) {
    case RoomDisconnectReason::unknown:
    case RoomDisconnectReason::signalClose:
    case RoomDisconnectReason::reconnectAttemptsExhausted:
    case RoomDisconnectReason::serverShutdown:
        if (_target)
            spawn(startAutoRejoin(_target), this, QStringLiteral("rejoining the voice room"));
        return;
    case RoomDisconnectReason::clientInitiated:
        return;
    default:
        break;
    }
    if (!_connected && !_room)
        return;
    // The same user has joined from elsewhere. The leave is then made without message and beacon,
    // because the server would clear the seat the other device now holds.
    const bool elsewhere = reason == RoomDisconnectReason::duplicateIdentity;
    spawn(
        [](QPointer<VoiceSession> self, bool movedAway) -> QCoro::Task<> {
            co_await self->disconnect(movedAway);
            if (self && self->isShown())
                self->_s.notice(l10n::tr(movedAway ? QStringLiteral("voice_moved_to_other_device")
                                                   : QStringLiteral("voice_call_ended")));
        }(this, elsewhere),
        this, QStringLiteral("ending a lost voice room"));
}

// Drops the media of a lost room but, unlike teardown, keeps the target, the channel, the socket,
// the moderation subscriptions and the rights, since the rejoin goes to the same place.
QCoro::Task<> VoiceSession::teardownDeadRoom() {
    std::unique_ptr<RoomClient> room = std::move(_room);
    std::unique_ptr<QObject> listener = std::move(_roomEvents);
    std::shared_ptr<rtcweave::MediaStreamNative> micStream = std::exchange(_micStream, nullptr);
    _watchdog->cancel();
    if (_pingTimer)
        Clock::instance().cancel(_pingTimer);
    _pingTimer = 0;
    QObject::disconnect(_voiceWsStateSub);
    _micPublished = false;
    _micMutedInRoom = false;
    _appliedTrackVolumes.clear();
    if (isShown())
        rebuild([&] {
            _connected = false;
            _connecting = false;
            _participants.clear();
            _qualities.clear();
            _lastRoomSnapshot.reset();
        });
    // No leave and no beacon: the seat stays for the rejoin.
    listener.reset();
    if (room) {
        room->disconnect();
        room.release()->deleteLater();
    }
    // Waited for, so the device is released before the next join opens it again.
    co_await releaseCapture(std::move(micStream));
}

// Repeats the join to the same target until it is connected, the user leaves, another join takes
// over or the call has ended. There is no limit on the attempts; the waits between them depend on
// the attempt number.
QCoro::Task<> VoiceSession::startAutoRejoin(VoiceTargetPtr target) {
    QPointer<VoiceSession> self(this);
    if (_guard.rejoining || !target)
        co_return;
    // Keeps a second loop from starting and makes connectedChannel() go on reporting the channel
    // while _connected is false. It has to be lowered before the outcome is handled.
    _guard.rejoining = true;
    if (isShown())
        rebuild([&] { _reconnecting = true; });
    enum class Outcome { ended, takenOver, callEnded };
    Outcome outcome = Outcome::ended;
    for (int attempt = 0;; ++attempt) {
        if (!isShown() || _guard.userLeaving) {
            outcome = Outcome::ended;
            break;
        }
        // An id here belongs to a join somebody else has begun, as this loop's own join has not
        // started yet or has already ended. It is tested again after the teardown, which waits.
        if (_guard.joiningId) {
            outcome = Outcome::takenOver;
            break;
        }
        co_await teardownDeadRoom();
        if (!self)
            co_return;
        if (_guard.joiningId) {
            outcome = Outcome::takenOver;
            break;
        }
        co_await connectToVoiceTarget(target, _voiceAvatarUrl, true);
        if (!self)
            co_return;
        // Read after the loop's own join, which changes the epoch itself. A different number after
        // the delay therefore comes from someone else.
        const quint64 noted = _guard.epoch;
        // Connected or leaving both end the loop; the switch below tells them apart.
        if (_guard.userLeaving || _connected) {
            outcome = Outcome::ended;
            break;
        }
        // A call that ended meanwhile would fail at its token step for ever.
        if (auto* call = dynamic_cast<DmCallTarget*>(target.get());
            call && call->joinedOnce() && !call->calls().callIn(call->conversationId())) {
            outcome = Outcome::callEnded;
            break;
        }
        co_await Clock::instance().delay(rejoinBackoffMs(attempt));
        if (!self)
            co_return;
        if (_guard.epoch != noted) {
            outcome = Outcome::takenOver;
            break;
        }
    }
    _guard.rejoining = false;
    switch (outcome) {
    case Outcome::ended:
        // The user left while the last attempt was succeeding, so the room just joined has to be
        // left in the ordinary way.
        if (_guard.userLeaving && _connected)
            co_await disconnect(false);
        else if (isShown() && !_connected)
            rebuild([&] { _reconnecting = false; });
        break;
    case Outcome::takenOver:
        // The target is cleared only if the other party neither is connected nor is joining;
        // otherwise these members already belong to its session.
        if (isShown() && !_connected && !_guard.joiningId)
            rebuild([&] {
                _reconnecting = false;
                _target.reset();
                _channelId.reset();
                _channel.reset();
            });
        break;
    case Outcome::callEnded:
        debugPrint(QStringLiteral("[VOICE] the call ended while rejoining; leaving it"));
        co_await disconnect(false);
        if (self && isShown())
            _s.notice(l10n::tr(QStringLiteral("voice_call_ended")));
        break;
    }
}

// The microphone after joins and reconnects.

bool VoiceSession::micWanted() const {
    return canSpeak() && !_serverMuted && (_pttEnabled || _micEnabled);
}

QCoro::Task<> VoiceSession::republishMicAfterReconnect(quint64 epoch) {
    // One run per epoch: a second caller waits for the run already going instead of publishing a
    // second microphone.
    if (_micRepublish && _micRepublish->epoch == epoch && _micRepublish->result) {
        co_await SharedResult<Done>::wait(_micRepublish->result);
        co_return;
    }
    const quint64 id = ++_micRepublishIds;
    // Entered without its result before the run starts, because the run may finish without waiting
    // and clear the entry itself. The result is added below only if the entry is still this one.
    _micRepublish = MicRepublishRun{epoch, id, nullptr};
    auto running = shareTask([](QPointer<VoiceSession> self, quint64 e, quint64 runId) -> QCoro::Task<Done> {
        try {
            co_await self->republishMicLoop(e);
        } catch (const std::exception& error) {
            debugPrint(QStringLiteral("[voice] mic republish stopped: ") + errorText(error));
        }
        // The id is compared so that a run that ends late does not clear the entry of a newer one.
        if (self && self->_micRepublish && self->_micRepublish->id == runId)
            self->_micRepublish.reset();
        co_return Done{};
    }(this, epoch, id));
    if (_micRepublish && _micRepublish->id == id)
        _micRepublish->result = running;
    co_await SharedResult<Done>::wait(running);
}

// Publishes the microphone again if it is wanted and not out. The conditions are tested at the
// start of each pass, so a mute, a leave or a publication made elsewhere ends the loop.
QCoro::Task<> VoiceSession::republishMicLoop(quint64 epoch) {
    QPointer<VoiceSession> self(this);
    int attempt = 0;
    qint64 waitedMs = 0;
    for (;;) {
        if (!self || !isShown() || _guard.epoch != epoch || _guard.userLeaving || !_room ||
            _room->localParticipant().sid.isEmpty())
            co_return;
        MicRepublishStep step = MicRepublishStep::none;
        if (micWanted() && !_micPublished)
            step = roomSettled() ? MicRepublishStep::publish : MicRepublishStep::waitForSettle;
        if (step == MicRepublishStep::none)
            co_return;
        if (step == MicRepublishStep::waitForSettle) {
            // Waits in steps of a second, 90 of them at most. The sum is kept over the whole loop,
            // so several interruptions share the 90000 ms.
            if (waitedMs >= 90000)
                co_return;
            co_await Clock::instance().delay(1000);
            waitedMs += 1000;
            continue;
        }
        ++attempt;
        QString failure;
        QString failureType;
        try {
            const bool published = co_await publishMicrophone(nullptr, _micCapture);
            if (!self || !isShown() || _guard.epoch != epoch)
                co_return;
            if (published) {
                applyMicGate();
                if (attempt > 1)
                    debugPrint(
                        QStringLiteral("[voice] mic republished after reconnect, attempt %1").arg(attempt));
                rebuild();
            }
            co_return;
        } catch (const std::exception& error) {
            failure = errorText(error);
            failureType = voiceErrorType(error);
        }
        if (!self)
            co_return;
        // The decision rests on the number of attempts, on whether the error says the publisher
        // was reset, and on whether the room is settled right now.
        const MicRepublishFailure result =
            onMicRepublishFailure(attempt, isPublisherResetError(failure), roomSettled());
        debugPrint(QStringLiteral("[voice] mic republish after reconnect failed, attempt %1, %2 (%3): %4")
                       .arg(attempt)
                       .arg(micRepublishFailureName(result), failureType, failure));
        if (result == MicRepublishFailure::giveUp) {
            showMicLostAfterReconnect(epoch);
            co_return;
        }
        // An answer other than giving up or retrying goes straight into the next pass, where an
        // unsettled room leads to the waiting step.
        if (result == MicRepublishFailure::retry)
            co_await Clock::instance().delay(micRepublishBackoffMs(attempt));
    }
}

void VoiceSession::showMicLostAfterReconnect(quint64 epoch) {
    if (!isShown() || _guard.epoch != epoch)
        return;
    // The flag follows reality: no track is out, so views and the other members must not see the
    // microphone as on.
    rebuild([&] { _micEnabled = false; });
    if (_channelId && std::dynamic_pointer_cast<ChannelVoiceTarget>(_target))
        _s.presence->sendVoiceStateUpdate(false, *_channelId, _deafened, false, false, false);
    _s.notice(l10n::tr(QStringLiteral("voice_mic_unavailable_listening")));
}

// The gain gate, push-to-talk and the microphone toggle.

void VoiceSession::applyMicGate() {
    _gate->applyForMode();
}

// The way by which toggles, push-to-talk and deafen switch the microphone. An unsettled room
// without a track hands over to the republish loop, a published track is muted or unmuted in
// place, and a missing one is captured and published.
QCoro::Task<> VoiceSession::setMicrophoneEnabledWhenSettled(bool enabled) {
    if (!_room)
        co_return;
    // Never on against a moderator's mute or without the right to speak.
    if (enabled && (!canSpeak() || _serverMuted))
        co_return;
    if (enabled && !roomSettled() && !_micPublished) {
        debugPrint(QStringLiteral("[voice] mic publish waits for LiveKit to reconnect"));
        // Publishing into a connection that is being rebuilt could fail, so the loop waits for the
        // room to settle. It decides from the session's flags, which therefore have to be set
        // before this method is called.
        spawn(republishMicAfterReconnect(_guard.epoch), this, QStringLiteral("republishing the microphone"));
        co_return;
    }
    if (_micPublished) {
        _room->setTrackMuted(RoomTrackSource::microphone, !enabled);
        _micMutedInRoom = !enabled;
        co_return;
    }
    if (!enabled)
        co_return;
    const bool published = co_await publishMicrophone(nullptr, _micCapture);
    // A push-to-talk track goes out disabled; the gate then sets it according to the mode and the
    // key.
    if (published)
        applyMicGate();
}

namespace {

// Runs a microphone change to its end; a failure is printed.
QCoro::Task<> voiceMicChange(QCoro::Task<> change) {
    try {
        co_await std::move(change);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] mic change failed: ") + errorText(error));
    }
}

} // namespace

// The conditions for a press to be heard. A release has fewer of them in deactivatePtt, so a key
// that is already down can still be let go after a mute or deafen.
bool VoiceSession::pttPressAllowed() const {
    return _pttEnabled && _connected && !_deafened && canSpeak() && !_serverMuted && !_pttMuted && _room &&
           !_room->localParticipant().sid.isEmpty();
}

void VoiceSession::reportVoiceState(bool micEnabled, bool pttActive) {
    if (!_channelId || !std::dynamic_pointer_cast<ChannelVoiceTarget>(_target))
        return;
    // Sent for channels only; a call has no channel id and sends nothing.
    _s.presence->sendVoiceStateUpdate(_cameraEnabled, *_channelId, _deafened, micEnabled, pttActive, false);
}

void VoiceSession::activatePtt() {
    if (!pttPressAllowed())
        return;
    if (_pttActive) {
        // A repeat, or the window's key and the global key both reporting one press.
        _gate->openAt(_inputVolume);
        return;
    }
    pttLog(QStringLiteral("activatePtt begin"));
    // The flags change before the gate opens, because the gate asks through keyHeld whether the
    // key is down.
    rebuild([&] {
        _pttActive = true;
        _micEnabled = true;
    });
    spawn(_gate->open(), this, QStringLiteral("opening the push-to-talk gate"));
    // With push-to-talk the microphone is reported as on unless it is muted as a whole; whether
    // the key is held travels in the second flag.
    reportVoiceState(!_pttMuted, true);
    if (_muteSoundsEnabled)
        _s.sound(SoundType::pttOn);
}

void VoiceSession::deactivatePtt() {
    // Without an active press there is nothing to close, so a second release, from the window's
    // key or the global one, is ignored.
    if (!_pttEnabled || !_connected || !_pttActive || !_room || _room->localParticipant().sid.isEmpty())
        return;
    rebuild([&] {
        _pttActive = false;
        _micEnabled = false;
    });
    spawn(_gate->close(), this, QStringLiteral("closing the push-to-talk gate"));
    reportVoiceState(!_pttMuted, false);
    if (_muteSoundsEnabled)
        _s.sound(SoundType::pttOff);
}

void VoiceSession::toggleMicByUser() {
    spawn(toggleMic(), this, QStringLiteral("switching the microphone"));
}

void VoiceSession::toggleDeafenByUser() {
    spawn(toggleDeafen(), this, QStringLiteral("switching deafen"));
}

// The button has three meanings: with push-to-talk it mutes or unmutes the key as a whole, while
// deafened it ends the deafen and switches the microphone on, and otherwise it flips the
// microphone.
QCoro::Task<> VoiceSession::toggleMic() {
    if (!_room || _room->localParticipant().sid.isEmpty())
        co_return;
    if (_pttEnabled) {
        _pttMuted = !_pttMuted;
        _s.sound(_pttMuted ? SoundType::micMuted : SoundType::micUnmuted);
        // Muting also ends a press in progress. Unmuting opens nothing: the microphone stays
        // closed until the next press. Neither changes the saved microphone setting.
        if (_pttMuted) {
            _pttActive = false;
            _micEnabled = false;
            _gate->applyForMode();
            spawn(voiceMicChange(setMicrophoneEnabledWhenSettled(false)), this,
                  QStringLiteral("muting the microphone"));
        }
        rebuild();
        reportVoiceState(!_pttMuted, false);
        co_return;
    }
    // Switching off is allowed at any time, switching on only with the right to speak and no
    // moderator's mute. Example: muted by a moderator, a microphone that is on gives true and one
    // that is off gives false.
    const bool allowed = (canSpeak() || _micEnabled) && (!_serverMuted || _micEnabled);
    if (!allowed)
        co_return;
    if (_deafened) {
        // A moderator's deafen is not undone by the microphone button.
        if (_serverDeafened)
            co_return;
        rebuild([&] {
            _deafened = false;
            _micEnabled = true;
        });
        _s.sound(SoundType::soundUndeafen);
        spawn(voiceMicChange(setMicrophoneEnabledWhenSettled(true)), this,
              QStringLiteral("switching the microphone"));
        applyDeafenedToRemoteTracks();
        applyVolumeToRemoteTracks();
        reportVoiceState(true, false);
        saveVoiceSetting(SettingsService::setVoiceDeafened(false),
                         QStringLiteral("voice_deafened settings update failed: "));
        saveVoiceSetting(SettingsService::setVoiceMicEnabled(true),
                         QStringLiteral("voice_mic_enabled settings update failed: "));
        co_return;
    }
    // The flag changes first and the track follows in the background, so the views react at once
    // and the republish loop finds the new wish.
    rebuild([&] { _micEnabled = !_micEnabled; });
    _s.sound(_micEnabled ? SoundType::micUnmuted : SoundType::micMuted);
    spawn(voiceMicChange(setMicrophoneEnabledWhenSettled(_micEnabled)), this,
          QStringLiteral("switching the microphone"));
    reportVoiceState(_micEnabled, false);
    saveVoiceSetting(SettingsService::setVoiceMicEnabled(_micEnabled),
                     QStringLiteral("voice_mic_enabled settings update failed: "));
}

QCoro::Task<> VoiceSession::setPttEnabled(bool enabled) {
    QPointer<VoiceSession> self(this);
    rebuild([&] {
        _pttEnabled = enabled;
        _pttMuted = false;
    });
    refreshHotKeys();
    // Saved whether or not there is a room; outside a session the method ends after this.
    co_await SettingsService::setVoicePushToTalk(enabled);
    if (!self || !_room || _room->localParticipant().sid.isEmpty())
        co_return;
    try {
        if (enabled) {
            const bool saved = co_await SettingsService::getVoiceMicEnabled();
            if (!self)
                co_return;
            // The saved setting is remembered and not _micEnabled, which push-to-talk itself turns
            // off.
            _micEnabledBeforePtt = saved;
            _pttActive = false;
            _micEnabled = false;
            co_await setMicrophoneEnabledWhenSettled(false);
            if (!self)
                co_return;
            // Off and then on again: the second call publishes a track if none is out, so the
            // first press has something to open. The gate applied at the end keeps it closed until
            // then.
            co_await setMicrophoneEnabledWhenSettled(true);
        } else {
            _pttActive = false;
            bool restored = false;
            if (_micEnabledBeforePtt) {
                restored = *_micEnabledBeforePtt;
            } else {
                restored = co_await SettingsService::getVoiceMicEnabled();
                if (!self)
                    co_return;
            }
            // Leaving push-to-talk gives back the earlier microphone state, as far as it is still
            // permitted. Example: remembered true but muted by a moderator in the meantime gives
            // false.
            _micEnabled = restored && canSpeak() && !_serverMuted;
            _micEnabledBeforePtt.reset();
            co_await setMicrophoneEnabledWhenSettled(false);
            if (!self)
                co_return;
            if (_micEnabled)
                co_await setMicrophoneEnabledWhenSettled(true);
        }
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] mic change failed: ") + errorText(error));
    }
    if (!self)
        co_return;
    applyMicGate();
    rebuild();
    // With push-to-talk the microphone counts as on unless muted, otherwise the real state is
    // reported, in keeping with the other reports.
    reportVoiceState(enabled ? !_pttMuted : _micEnabled, false);
    if (!enabled)
        saveVoiceSetting(SettingsService::setVoiceMicEnabled(_micEnabled),
                         QStringLiteral("voice_mic_enabled settings update failed: "));
}

QCoro::Task<> VoiceSession::setMuteSoundsEnabled(bool enabled) {
    _muteSoundsEnabled = enabled;
    if (isShown())
        rebuild();
    co_await SettingsService::setVoiceMuteSoundsEnabled(enabled);
}

QCoro::Task<> VoiceSession::setInputVolume(double volume) {
    QPointer<VoiceSession> self(this);
    // Held between 0 and 1, so 1.4 becomes 1.0. The gate receives the member after the save, which
    // means that of two quick changes the later value is used.
    _inputVolume = std::clamp(volume, 0.0, 1.0);
    if (isShown())
        rebuild();
    co_await SettingsService::setVoiceInputVolume(_inputVolume);
    if (self)
        _gate->setGain(_inputVolume);
}

// Silences the microphone while the user listens to themselves, and gives it back afterwards. The
// earlier state also serves as the mark that monitoring is on.
void VoiceSession::setVoiceMicMutedForMonitoring(bool muted) {
    if (!_room || _room->localParticipant().sid.isEmpty())
        return;
    if (muted) {
        // A second call with true must not overwrite the remembered state, which would by now be
        // the muted one.
        if (_micEnabledBeforeMonitoring)
            return;
        _micEnabledBeforeMonitoring = _micEnabled;
        if (_micEnabled) {
            _micEnabled = false;
            spawn(voiceMicChange(setMicrophoneEnabledWhenSettled(false)), this,
                  QStringLiteral("muting the microphone"));
            if (isShown())
                rebuild();
        }
        return;
    }
    // Taken and cleared in one step, so a second call with false finds nothing to restore. The
    // microphone comes back only if it was on before and has not been switched on meanwhile.
    const std::optional<bool> before = std::exchange(_micEnabledBeforeMonitoring, std::nullopt);
    if (before && *before && !_micEnabled) {
        _micEnabled = true;
        spawn(
            [](QPointer<VoiceSession> self) -> QCoro::Task<> {
                try {
                    co_await self->setMicrophoneEnabledWhenSettled(true);
                } catch (const std::exception& error) {
                    debugPrint(QStringLiteral("[voice] mic restore after monitoring failed: ") +
                               errorText(error));
                }
            }(this),
            this, QStringLiteral("restoring the microphone"));
        if (isShown())
            rebuild();
    }
}

// The system-wide keys are the home screen's; it registers those the session's state calls for.
void VoiceSession::refreshHotKeys() {
    if (_view && _hooks.hotKeysDue)
        _hooks.hotKeysDue();
}

// Deafen and volumes.

QCoro::Task<> VoiceSession::toggleDeafen() {
    if (!_room)
        co_return;
    // Both marks have to be set to block the toggle. After a moderator has lifted the deafen the
    // user can undo the rest.
    if (_serverDeafened && _deafened)
        co_return;
    _deafened = !_deafened;
    if (_deafened) {
        // The state is noted before the microphone goes off, so undeafening can restore it.
        _micEnabledBeforeDeafen = _micEnabled;
        _micEnabled = false;
        if (_pttEnabled) {
            // Push-to-talk is muted as well, otherwise a press could open the microphone of
            // someone who hears nobody.
            _pttMuted = true;
            _pttActive = false;
            _gate->applyForMode();
        }
    } else {
        // Undeafening gives back the microphone only where the user may still speak.
        _micEnabled = _micEnabledBeforeDeafen && canSpeak() && !_serverMuted;
        if (_pttEnabled)
            _pttMuted = false;
    }
    rebuild();
    _s.sound(_deafened ? SoundType::soundDeafen : SoundType::soundUndeafen);
    // Follows the flip of _deafened, since both methods read it. The volumes are skipped while
    // deafened and are therefore brought up to date on undeafening.
    applyDeafenedToRemoteTracks();
    applyVolumeToRemoteTracks();
    if (!_room->localParticipant().sid.isEmpty())
        spawn(voiceMicChange(setMicrophoneEnabledWhenSettled(_micEnabled)), this,
              QStringLiteral("switching the microphone"));
    reportVoiceState(_micEnabled, false);
    saveVoiceSetting(SettingsService::setVoiceDeafened(_deafened),
                     QStringLiteral("voice_deafened settings update failed: "));
    // While deafened the microphone is off only because of the deafen, so that value is not saved
    // over the user's own choice.
    if (!_deafened)
        saveVoiceSetting(SettingsService::setVoiceMicEnabled(_micEnabled),
                         QStringLiteral("voice_mic_enabled settings update failed: "));
}

void VoiceSession::applyDeafenedToRemoteTracks() {
    if (!_room)
        return;
    for (const RoomParticipant& participant : _room->remoteParticipants())
        for (const RoomTrackPublication& publication : participant.tracks) {
            if (!publication.isAudio)
                continue;
            // `enabled` equal to `_deafened` means the track is in the wrong state: playing while
            // deafened, or silent while not. Tracks that already match are not touched.
            if (const rtcweave::TrackPtr track = _room->remoteTrack(participant.identity, publication.sid))
                if (track->enabled() == _deafened)
                    track->setEnabled(!_deafened);
        }
}

// Example: output 0.5 and a member at 1.5 give 0.75. Share sound at 0.8 gives 0.4 while a share is
// being viewed and 0 otherwise; the member's own volume does not affect it.
double VoiceSession::remoteTrackVolume(double outputVolume, double userVolume, bool screenShareAudio,
                                       bool viewingScreenShare, double screenShareVolume) {
    const double shareFactor = viewingScreenShare ? screenShareVolume : 0.0;
    return outputVolume * (screenShareAudio ? shareFactor : userVolume);
}

// Needs a room; the callers have tested for one. Tracks that have not arrived yet are passed over
// and get their volume on a later room update.
void VoiceSession::applyVolumeToParticipant(const RoomParticipant& participant, double userVolume) {
    for (const RoomTrackPublication& publication : participant.tracks) {
        if (!publication.isAudio)
            continue;
        const rtcweave::TrackPtr track = _room->remoteTrack(participant.identity, publication.sid);
        if (!track || track->id.isEmpty())
            continue;
        const double volume = remoteTrackVolume(_outputVolume, userVolume,
                                                publication.source == RoomTrackSource::screenShareAudio,
                                                _viewingScreenShare, _screenShareVolume);
        // Room updates come often (speakers, qualities): only a changed volume goes to the engine.
        if (const auto applied = _appliedTrackVolumes.constFind(track->id);
            applied != _appliedTrackVolumes.cend() && *applied == volume)
            continue;
        _appliedTrackVolumes.insert(track->id, volume);
        spawn(setVoiceTrackGain(track, volume, QStringLiteral("[Volume] setTrackVolume failed: ")), nullptr,
              QStringLiteral("setting a member's volume"));
    }
}

void VoiceSession::applyVolumeToRemoteTracks() {
    // Deafened tracks are disabled, so their volume does not matter until toggleDeafen or
    // toggleMic calls this again.
    if (!_room || _deafened)
        return;
    for (const RoomParticipant& participant : _room->remoteParticipants()) {
        const std::optional<QString> userId =
            voiceMenuUserId(_identityToUserId.value(participant.identity), participant.identity);
        // A member without a resolved user id or without a stored volume plays at 1.0, which
        // leaves the output volume unchanged.
        const double userVolume = userId ? _userVolumes.value(*userId, 1.0) : 1.0;
        applyVolumeToParticipant(participant, userVolume);
    }
}

void VoiceSession::setViewingScreenShare(bool viewing) {
    if (viewing == _viewingScreenShare)
        return;
    // Changes the factor for share sound from 0 to the chosen volume or back, so the tracks are
    // updated right after it.
    _viewingScreenShare = viewing;
    if (isShown())
        rebuild();
    applyVolumeToRemoteTracks();
}

QCoro::Task<> VoiceSession::setScreenShareVolume(double volume) {
    QPointer<VoiceSession> self(this);
    _screenShareVolume = std::clamp(volume, 0.0, 2.0);
    if (isShown())
        rebuild();
    co_await SettingsService::setVoiceScreenShareVolume(_screenShareVolume);
    // The new volume is heard after the setting has been saved, unless a room update applies it
    // sooner.
    if (self)
        applyVolumeToRemoteTracks();
}

QCoro::Task<> VoiceSession::setOutputVolume(double volume) {
    QPointer<VoiceSession> self(this);
    _outputVolume = std::clamp(volume, 0.0, 2.0);
    if (isShown())
        rebuild();
    co_await SettingsService::setVoiceOutputVolume(_outputVolume);
    if (self)
        applyVolumeToRemoteTracks();
}

void VoiceSession::setUserVolume(const QString& userId, double volume,
                                 const std::optional<QString>& identity) {
    const double clamped = std::clamp(volume, 0.0, 2.0);
    // Kept by user id and not by participant, so the volume still applies when the member leaves
    // and comes back with another track.
    _userVolumes.insert(userId, clamped);
    if (isShown())
        rebuild();
    // The identity allows the one participant to be updated at once. Without it, or while
    // deafened, the map's value is used the next time the volumes are applied.
    if (identity && _room && !_deafened)
        if (const RoomParticipant* participant = _room->remoteParticipant(*identity))
            applyVolumeToParticipant(*participant, clamped);
    // Goes through the queue instead of being saved directly, as a slider sends many values in a
    // row.
    _volumeQueue->schedule(userId, clamped);
}

} // namespace belmiq
