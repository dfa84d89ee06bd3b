/*
 * Runs a screen share from the source picker to its end: it captures, publishes the video and then
 * the sound, and fits the sender's layers to the real picture size. While sharing, a timer samples
 * the sender and feeds the overload guard, whose steps go through the same applyChange as the
 * user's own changes. _starting and _changing keep these flows apart while a coroutine waits. The
 * session or its room can vanish during a wait, so the coroutines hold a QPointer to the session
 * and test it before they touch members again.
 */
#include "features/voice/services/share/screen_share_session.h"

#include "core/api/ws_client.h"
#include "core/l10n/translations.h"
#include "core/livekit/room_client.h"
#include "core/livekit/screen_share_log.h"
#include "core/services/settings_service.h"
#include "core/services/voice_presence_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/native_method.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/voice/services/share/screen_share_announcement.h"
#include "features/voice/services/share/screen_share_audio_stats.h"
#include "features/voice/services/voice_session.h"
#include "rtcweave/desktop_capture_probe.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/rtp_handles.h"
#include "rtcweave/sdp_stereo_opus.h"

namespace belmiq {

namespace {

QString shareErrorText(const std::exception& error) {
    return errorText(error);
}

QString overloadNotice(const ScreenShareSettings& settings) {
    l10n::TrArgs args;
    args.append(
        {QStringLiteral("quality"), QStringLiteral("%1 %2 fps").arg(settings.resolution).arg(settings.fps)});
    return l10n::trArgs(QStringLiteral("screen_share_overload_step"), args);
}

// The pointers are taken by value, so the capture stays alive in this coroutine even when the
// session that made it is gone. Any of them may be null. An error is logged and not passed on,
// which lets callers use this on their own failure paths.
QCoro::Task<> stopAndDispose(std::shared_ptr<rtcweave::MediaStreamTrackNative> video,
                             std::shared_ptr<rtcweave::MediaStreamTrackNative> audio,
                             std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    try {
        if (video)
            co_await video->stop();
        if (audio)
            co_await audio->stop();
        if (stream)
            co_await stream->dispose();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[ScreenShare] discarding a capture: ") + shareErrorText(error));
    }
}

} // namespace

// Only the load and save hooks get defaults, because they are awaited without a test. The other
// hooks may stay empty and are tested before each call.
ScreenShareSession::ScreenShareSession(ScreenShareHooks hooks, QObject* parent)
    : QObject(parent)
    , _hooks(std::move(hooks)) {
    if (!_hooks.loadOptions)
        _hooks.loadOptions = [] { return SettingsService::getScreenShareOptions(); };
    if (!_hooks.saveOptions)
        _hooks.saveOptions = [](ScreenShareOptions options) {
            return SettingsService::setScreenShareOptions(std::move(options));
        };
}

// Takes the sound's id out of a list that is shared beyond this object and would otherwise keep
// it. Nothing is unpublished here; that needs end or forgetRoom, which can wait.
ScreenShareSession::~ScreenShareSession() {
    stopStats();
    if (_audio)
        rtcweave::OpusStereoTrackIds::instance().remove(_audio->id);
}

// Each voice session has at most one share session, created on first request and found again as
// its direct child. Being a child, it is destroyed together with the voice session.
ScreenShareSession& ScreenShareSession::of(VoiceSession& session) {
    if (auto* existing = session.findChild<ScreenShareSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The hooks hold a QPointer instead of the reference, so a call after the voice session is
    // gone finds no room and no permission to stream.
    QPointer<VoiceSession> voice(&session);
    ScreenShareHooks hooks;
    hooks.room = [voice]() -> RoomClient* { return voice ? voice->room() : nullptr; };
    hooks.mayStream = [voice] { return voice && voice->canStream(); };
    hooks.voiceState = [voice](bool sharing) {
        if (!voice || !voice->channelId())
            return;
        const HomeVoiceFlags flags = voice->flags();
        VoicePresenceService::instance().sendVoiceStateUpdate(
            flags.cameraEnabled, *voice->channelId(), voice->deafened(), voice->micEnabled(), false, sharing);
    };
    hooks.notice = [](const QString& text) { showTransientNotice(text); };
    auto* share = new ScreenShareSession(std::move(hooks), &session);
    // A teardown or a rejoin replaces the room: a share of the old one has nothing left to end.
    QObject::connect(&session, &VoiceSession::changed, share, [share, voice] {
        // The signal fires for many reasons, so the rooms are compared and only a real replacement
        // drops the share. During a rejoin forgetRoom gets false and the ended hook is not called.
        if (share->_sharing && voice && voice->room() != share->_room.data())
            spawn(share->forgetRoom(!voice->isRejoining()), share, QStringLiteral("dropping a share of a closed room"));
    });
    // Each session's signal leads to the other's slot, yet this does not loop: setSharing clears
    // _sharing before it emits, and the handler above then does nothing.
    QObject::connect(share, &ScreenShareSession::changed, &session, &VoiceSession::changed);
    return *share;
}

// For the local participant this is the running capture itself, or null without a share session.
// For others a new stream object is built around the received track on each call; null means that
// the room does not know the participant or the track.
std::shared_ptr<rtcweave::MediaStreamNative> ScreenShareSession::shareStream(const RoomClient& room,
                                                                             const QString& identity,
                                                                             const QString& trackSid,
                                                                             const ScreenShareSession* own) {
    if (identity == room.localParticipant().identity)
        return own ? own->_stream : nullptr;
    const RoomParticipant* participant = room.remoteParticipant(identity);
    const rtcweave::TrackPtr track = room.remoteTrack(identity, trackSid);
    if (!participant || !track)
        return nullptr;
    // The engine draws a received track by the stream the server sent it in.
    auto stream = std::make_shared<rtcweave::MediaStreamNative>();
    // The id joins the participant's sid and the track's sid with a bar, and ownerTag names the
    // peer connection the track arrived on. Both must match what the engine has registered for the
    // picture to be found.
    stream->id = participant->sid + u'|' + trackSid;
    stream->ownerTag = track->peerConnectionId;
    stream->videoTracks = {track};
    return stream;
}

RoomPublishOptions ScreenShareSession::audioPublishOptions() {
    RoomPublishOptions options;
    options.audioDtx = false;
    options.audioRed = true;
    options.stereo = true;
    options.audioMaxBitrate = kAudioMaxBitrate;
    return options;
}

// A share without lower layers leaves the layer list empty and is described by width and height
// alone. Otherwise the list has every layer, the top included.
RoomPublishOptions ScreenShareSession::videoPublishOptions(const ScreenShareProfile& profile) {
    RoomPublishOptions options;
    options.width = profile.top.size.width();
    options.height = profile.top.size.height();
    // Smallest first, the top last: the order the sender's encodings come in.
    for (const ScreenShareLayer& layer : profile.lower)
        options.layers.append({layer.size.width(), layer.size.height(), layer.bitrateBps});
    if (!profile.lower.isEmpty())
        options.layers.append({profile.top.size.width(), profile.top.size.height(), profile.top.bitrateBps});
    return options;
}

// The value is stored before the signal, so listeners that read the state during changed see the
// new one.
void ScreenShareSession::setSharing(bool sharing) {
    _sharing = sharing;
    emit changed();
}

// Starts or ends the share, whichever applies. start reports its own failures through failed,
// while an exception from end is caught here and reported the same way.
QCoro::Task<> ScreenShareSession::toggle() {
    if (_starting || _changing) {
        debugPrint(
            QStringLiteral("[ScreenShare] a share is already starting or changing; the toggle waits for it"));
        co_return;
    }
    QPointer<ScreenShareSession> self(this);
    if (!_sharing) {
        co_await start();
        co_return;
    }
    try {
        co_await end();
    } catch (const std::exception& error) {
        if (self)
            failed(shareErrorText(error));
        co_return;
    }
    if (self && _hooks.voiceState)
        _hooks.voiceState(false);
}

// Goes through options, source, capture, publishing and the sender plan, and only then marks the
// share as running. The order matters: the real picture size is known only after the video is
// published, so the video goes out with the requested profile first and is corrected afterwards.
QCoro::Task<> ScreenShareSession::start() {
    QPointer<ScreenShareSession> self(this);
    RoomClient* room = _hooks.room ? _hooks.room() : nullptr;
    if (!room || room->state() != RoomConnectionState::connected || !_hooks.mayStream || !_hooks.mayStream())
        co_return;
    // Set before the first wait, so a second toggle in the meantime is refused. Every way out that
    // leaves the session alive has to clear it again.
    _starting = true;
    emit changed();
    // Tells the failure path whether the members already hold the capture. Before that point there
    // is nothing for dropTracks to release.
    bool publishing = false;
    // The error is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the cleanup has to wait for the tracks to be dropped.
    std::optional<QString> failure;
    try {
        ScreenShareOptions options = co_await _hooks.loadOptions();
        if (!self)
            co_return;
        bool cursor = options.showCursor;
        std::optional<QString> sourceId;
        bool isWindow = false;
        if (_hooks.pickSource) {
            const std::optional<ScreenShareSelection> selection = co_await _hooks.pickSource(options);
            if (!self)
                co_return;
            // Cancelling is not a failure: no notice is shown and no options are saved.
            if (!selection) {
                debugPrint(QStringLiteral("[ScreenShare] user cancelled source picker"));
                _starting = false;
                emit changed();
                co_return;
            }
            sourceId = selection->sourceId;
            isWindow = selection->isWindow;
            options = selection->options;
            // The saved option keeps the user's wish, while cursor holds what this source can do:
            // a window shows it only where the platform supports that.
            cursor = options.showCursor && (!isWindow || _hooks.windowCursorSupported);
            debugPrint(QStringLiteral("[ScreenShare] selected source: id=%1, name=%2, type=%3, cursor=%4, %5")
                           .arg(selection->sourceId, selection->name,
                                isWindow ? QStringLiteral("window") : QStringLiteral("screen"),
                                cursor ? QStringLiteral("true") : QStringLiteral("false"),
                                screenShareOptionsText(options)));
            // Saved before the capture starts, so the choice is remembered even when the capture
            // fails.
            co_await _hooks.saveOptions(options);
            if (!self)
                co_return;
        }
        const bool sound = options.shareSound;
        debugPrint(
            QStringLiteral("[ScreenShare] creating screen share tracks (sourceId=%1, desktop=true, sound=%2)")
                .arg(sourceId.value_or(QStringLiteral("null")),
                     sound ? QStringLiteral("true") : QStringLiteral("false")));
        // A step down in an earlier share may have left this set, and captureShare reads it for
        // the first profile.
        _lightLowerLayers = false;
        Captured captured = co_await captureShare(options, cursor, sourceId, sound);
        if (!self) {
            // The session that would have owned the capture is gone, so the cleanup runs with no
            // context object and stops the capture by itself.
            spawn(stopAndDispose(captured.video, captured.audio, captured.stream), nullptr,
                  QStringLiteral("discarding a capture"));
            co_return;
        }
        // Asked for again because the picker and the capture can take long and the room may have
        // been closed or replaced meanwhile.
        room = _hooks.room ? _hooks.room() : nullptr;
        if (!room) {
            co_await stopAndDispose(captured.video, captured.audio, captured.stream);
            throw RoomConnectError("the room was closed");
        }
        _room = room;
        _inbox.clear();
        // Dropping the previous connection first keeps a repeated start from handing each packet
        // to the inbox twice.
        QObject::disconnect(_viewerReports);
        _viewerReports = connect(room, &RoomClient::dataReceived, this,
                                 [this](const RoomDataPacket& packet) { _inbox.take(packet, _sharing); });
        _stream = captured.stream;
        _video = captured.video;
        _audio = captured.audio;
        // Kept apart from _stream because a later swap can move the video to a new stream while
        // the sound goes on in this one.
        _audioStream = _audio ? _stream : nullptr;
        publishing = true;
        debugPrint(QStringLiteral("[ScreenShare] publishing video track"));
        co_await room->publishTrack(_video, _stream, RoomTrackSource::screenShare,
                                    QStringLiteral("screen_share"), videoPublishOptions(captured.profile));
        if (!self)
            co_return;
        // fitToFirstFrame computes the profile from this member, so it has to be set before that
        // call.
        _captureSettings = options.settings;
        co_await fitToFirstFrame(captured);
        if (!self)
            co_return;
        // Without a known size no plan is applied and _profile stays unset; the video keeps the
        // layers it was published with.
        if (captured.size) {
            co_await applySenderPlan(captured.profile, *captured.size);
            if (!self)
                co_return;
            _profile = std::pair(captured.profile, *captured.size);
        }
        if (_audio) {
            debugPrint(QStringLiteral("[ScreenShare] publishing screen share audio track"));
            // Registered before publishing, so the id is already listed while the track is being
            // set up. Wherever the session lets go of the track, it removes the id as well.
            rtcweave::OpusStereoTrackIds::instance().add(_audio->id);
            co_await room->publishTrack(_audio, _stream, RoomTrackSource::screenShareAudio,
                                        QString::fromLatin1(kAudioTrackName), audioPublishOptions());
            if (!self)
                co_return;
        } else if (sound) {
            debugPrint(
                QStringLiteral("[ScreenShare] sound was requested but the platform returned no audio track"));
        }
        // Records what is really being captured, including the effective cursor. applyChange
        // compares later requests with this record to decide between new encoder settings and a
        // new capture.
        _capture = ScreenShareCaptureState{
            sourceId, isWindow, cursor, options.settings, options.settings.fps, captured.size, bool(_audio)};
        announce(captured.profile);
        debugPrint(QStringLiteral("[ScreenShare] tracks published successfully"));
    } catch (const std::exception& error) {
        failure = shareErrorText(error);
    }
    if (!self)
        co_return;
    // A failed start takes back whatever it had published before the error is shown, so that
    // failed finds no half-started share.
    if (failure) {
        _starting = false;
        if (publishing) {
            _profile.reset();
            _capture.reset();
            co_await dropTracks();
            if (!self)
                co_return;
        }
        failed(*failure);
        co_return;
    }
    _starting = false;
    _startedAtMs = Clock::instance().monotonicMs();
    // Sharing has to be on before the timer runs, because statsTick returns at once without it.
    setSharing(true);
    // startStats replaces _metrics, so the audio flag and the published layer below must be filled
    // in after it.
    startStats();
    if (_audio)
        startAudioStats();
    _metrics.audio = bool(_audio);
    if (_profile) {
        const ScreenShareLayer& top = _profile->first.top;
        _metrics.published = ShareMetricsCollector::Published{top.size.width(), top.size.height(),
                                                              int(top.bitrateBps / 1000), top.maxFps};
    }
    setPriorityHigh(true);
    if (_hooks.started)
        _hooks.started();
    if (_hooks.voiceState)
        _hooks.voiceState(true);
}

// The options come by value because the settings reference below has to outlive the waits. Members
// are read only before the first wait, so this coroutine needs no check that the session still
// exists.
QCoro::Task<ScreenShareSession::Captured> ScreenShareSession::captureShare(ScreenShareOptions options,
                                                                           bool cursor,
                                                                           std::optional<QString> sourceId,
                                                                           bool sound) {
    const ScreenShareSettings& settings = options.settings;
    Captured result;
    const ScreenShareProfile first =
        ScreenShareProfile::fromSettings(settings, _lightLowerLayers, std::nullopt);
    // The cursor, content hint and target size are not part of the constraints; they go through
    // this shared object, which must be filled in before getDisplayMedia is called.
    rtcweave::DisplayCaptureExtras& extras = rtcweave::DisplayCaptureExtras::current();
    extras.cursor = cursor;
    extras.contentHint = settings.optimizeFor == ScreenShareOptimizeFor::motion ? QStringLiteral("motion")
                                                                                : QStringLiteral("detail");
    extras.targetWidth = first.top.size.width();
    extras.targetHeight = first.top.size.height();
    QVariantMap video{{QStringLiteral("frameRate"), double(first.top.maxFps)},
                      {QStringLiteral("width"), first.top.size.width()},
                      {QStringLiteral("height"), first.top.size.height()}};
    if (sourceId)
        video.insert(QStringLiteral("deviceId"), QVariantMap{{QStringLiteral("exact"), *sourceId}});
    const QVariantMap constraints{{QStringLiteral("video"), video}, {QStringLiteral("audio"), sound}};
    rtcweave::StreamPtr stream;
    // A failure with sound does not end the attempt: it is logged and the capture is tried again
    // with video only. An error in that second try reaches the caller.
    if (sound) {
        try {
            stream = co_await rtcweave::MediaDeviceNative::instance().getDisplayMedia(constraints);
        } catch (const std::exception& error) {
            debugPrint(QStringLiteral("[ScreenShare] system audio capture failed, sharing video only: ") +
                       shareErrorText(error));
        }
    }
    if (!stream) {
        QVariantMap videoOnly = constraints;
        videoOnly.insert(QStringLiteral("audio"), false);
        stream = co_await rtcweave::MediaDeviceNative::instance().getDisplayMedia(videoOnly);
    }
    result.stream = stream;
    result.video = stream && !stream->videoTracks.isEmpty() ? stream->videoTracks.first() : nullptr;
    result.audio = stream && !stream->audioTracks.isEmpty() ? stream->audioTracks.first() : nullptr;
    // The stream may still hold a sound track, so it is stopped before the error is thrown.
    if (!result.video) {
        co_await stopAndDispose(nullptr, result.audio, stream);
        throw std::runtime_error("No video track from screen share");
    }
    // This engine's capturer starts with the track's first consumer, so the first frame's size
    // is read once the track is sent (firstFrameSize).
    result.profile = first;
    co_return result;
}

// Takes the new capture and hands it to the sender before the old one is stopped. Until the sender
// has accepted it no member changes, so a refused swap leaves the running share as it was.
QCoro::Task<ScreenShareSession::Captured> ScreenShareSession::swapCapture(
    const ScreenShareChangeDecision& decision, ScreenShareOptions options, bool cursor,
    std::optional<QString> sourceId) {
    QPointer<ScreenShareSession> self(this);
    // Video only unless the sound is added: a share sound that already runs stays as it is.
    Captured captured = co_await captureShare(options, cursor, sourceId, decision.addAudio);
    RoomClient* room = _room.data();
    if (!self || !room) {
        spawn(stopAndDispose(captured.video, captured.audio, captured.stream), nullptr,
              QStringLiteral("discarding a failed capture"));
        throw RoomConnectError("the room was closed");
    }
    std::optional<QString> refused;
    bool replaced = false;
    try {
        replaced = co_await room->replacePublishedTrack(RoomTrackSource::screenShare, captured.video,
                                                        captured.stream);
    } catch (const std::exception& error) {
        refused = shareErrorText(error);
    }
    // The new capture has no owner on this path and is discarded here. A false result without an
    // error means that the room had no sender for the video.
    if (!self || refused || !replaced) {
        spawn(stopAndDispose(captured.video, captured.audio, captured.stream), nullptr,
              QStringLiteral("discarding a failed capture"));
        throw std::runtime_error(refused ? refused->toStdString() : std::string("screen share has no sender"));
    }
    auto oldVideo = std::exchange(_video, captured.video);
    auto oldStream = std::exchange(_stream, captured.stream);
    // The old stream stays while the share's sound still runs in it. (Named locals: g++ 12
    // destroys the temporaries of a co_await expression twice.)
    if (oldStream == _audioStream)
        oldStream.reset();
    co_await stopAndDispose(std::move(oldVideo), nullptr, std::move(oldStream));
    if (!self)
        co_return captured;
    // The sound is unpublished before its capture is stopped. The video has already moved to the
    // new stream, so the stream the sound ran in can now be disposed of as a whole.
    if (decision.dropAudio && _audio) {
        co_await room->unpublishTrack(RoomTrackSource::screenShareAudio);
        if (!self)
            co_return captured;
        rtcweave::OpusStereoTrackIds::instance().remove(_audio->id);
        auto audio = std::exchange(_audio, nullptr);
        auto audioStream = std::exchange(_audioStream, nullptr);
        co_await stopAndDispose(nullptr, std::move(audio), std::move(audioStream));
        if (!self)
            co_return captured;
    }
    if (captured.audio) {
        // Sound added later goes out as a fresh share's does: stereo, 128 kbit/s, no DTX.
        rtcweave::OpusStereoTrackIds::instance().add(captured.audio->id);
        // From here on the sound and the video share the new stream, and dropTracks will dispose
        // of it once.
        _audio = captured.audio;
        _audioStream = captured.stream;
        co_await room->publishTrack(_audio, _audioStream, RoomTrackSource::screenShareAudio,
                                    QString::fromLatin1(kAudioTrackName), audioPublishOptions());
        if (!self)
            co_return captured;
        startAudioStats();
    }
    co_await fitToFirstFrame(captured);
    co_return captured;
}

// Waits for the first captured frame and, when its size is usable, stores it and replaces the
// profile with one fitted to it. An unknown size, or a side under 16 pixels, leaves both as they
// were. The reference is valid across the wait because the callers await this call while they hold
// the object.
QCoro::Task<> ScreenShareSession::fitToFirstFrame(Captured& captured) {
    QPointer<ScreenShareSession> self(this);
    const std::optional<rtcweave::DesktopCaptureSize> size =
        co_await rtcweave::DesktopCaptureProbe::waitForFirstFrame(captured.video->id);
    if (!self)
        co_return;
    if (size && size->firstWidth >= 16 && size->firstHeight >= 16) {
        captured.size = QSize(int(size->firstWidth), int(size->firstHeight));
        captured.profile =
            ScreenShareProfile::fromSettings(_captureSettings, _lightLowerLayers, captured.size);
        debugPrint(QStringLiteral("[ScreenShare] captured %1 -> %2")
                       .arg(screenShareSizeText(*captured.size), captured.profile.toString()));
    } else {
        debugPrint(QStringLiteral("[ScreenShare] capture size unknown, publishing the requested ") +
                   captured.profile.top.toString());
    }
}

// Errors are logged and returned as false, never thrown as a std::exception, so a share continues
// with the encodings it has when the plan cannot be applied.
QCoro::Task<bool> ScreenShareSession::applySenderPlan(const ScreenShareProfile& profile, QSize source) {
    QPointer<ScreenShareSession> self(this);
    RoomClient* room = _room.data();
    if (!room)
        co_return false;
    try {
        const rtcweave::SenderPtr sender = co_await room->publishedSender(RoomTrackSource::screenShare);
        if (!self)
            co_return false;
        if (!sender) {
            debugPrint(QStringLiteral("[ScreenShare] sender plan skipped: track has no sender"));
            co_return false;
        }
        rtcweave::RtpParameters parameters = sender->parameters;
        if (parameters.encodings.isEmpty()) {
            debugPrint(QStringLiteral("[ScreenShare] sender plan skipped: sender has no encodings"));
            co_return false;
        }
        // The plan is sized by the encodings the sender has, which can be fewer than the profile's
        // layers. The parameters are a copy, so nothing takes effect before setParameters.
        const QList<SenderEncodingPlan> plan = profile.senderPlan(int(parameters.encodings.size()), source);
        planToParameters(parameters, plan);
        const bool applied = co_await sender->setParameters(parameters);
        QStringList entries;
        for (const SenderEncodingPlan& entry : plan)
            entries << entry.toString();
        const QString line =
            QStringLiteral("[ScreenShare] sender plan applied=%1 source=%2 maintainResolution plan=[%3]")
                .arg(applied ? QStringLiteral("true") : QStringLiteral("false"), screenShareSizeText(source),
                     entries.join(QStringLiteral(", ")));
        if (screenShareLogEnabled())
            screenShareLog(line);
        else
            debugPrint(line);
        co_return applied;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[ScreenShare] sender plan failed: ") + shareErrorText(error));
        co_return false;
    }
}

// Publishes the profile as a participant attribute for the other side to read. With no profile the
// attribute is overwritten with an empty value, so the layers of an ended share are not left
// standing.
void ScreenShareSession::announce(const std::optional<ScreenShareProfile>& profile) {
    RoomClient* room = _room.data();
    if (!room)
        return;
    const QString value = profile ? ScreenShareAnnouncement::fromProfile(*profile).encode() : QString();
    room->setAttributes({{QString::fromLatin1(kScreenShareAttribute), value}});
}

// Gives each share fresh counters: strikes, steps and light layers from an earlier share must not
// count against this one, and _lastSample belongs to the old sender's totals.
void ScreenShareSession::startStats() {
    stopStats();
    _guard = ScreenShareOverloadGuard();
    _lastSample.reset();
    _lightLowerLayers = false;
    _metrics = ShareMetricsCollector();
    // Without the share log no line is ever formatted for this share.
    _statsLog.reset();
    if (screenShareLogEnabled())
        _statsLog.emplace();
    _statsTimer = Clock::instance().periodic(kStatsIntervalMs, this, [this] {
        spawn(statsTick(), this, QStringLiteral("sampling the share's sender"));
    });
}

// Zero means no timer, so this may be called repeatedly and before any timer was started.
void ScreenShareSession::stopStats() {
    for (int* timer : {&_statsTimer, &_audioStatsTimer}) {
        if (*timer)
            Clock::instance().cancel(*timer);
        *timer = 0;
    }
}

// With the share log on, the share's sound beside the microphone once a second.
void ScreenShareSession::startAudioStats() {
    // Sound can be added in the middle of a share, so a timer from an earlier start is cancelled
    // instead of running beside the new one.
    if (_audioStatsTimer)
        Clock::instance().cancel(_audioStatsTimer);
    _audioStatsTimer = 0;
    if (!screenShareLogEnabled())
        return;
    _audioStatsLog = ScreenShareAudioStatsLog();
    _audioStatsTimer = Clock::instance().periodic(1000, this, [this] {
        spawn(audioStatsTick(), this, QStringLiteral("sampling the share's sound"));
    });
}

namespace {

// The first outbound-rtp and media-source readings of a sent audio track; none without either.
QCoro::Task<std::optional<OutboundAudioSample>> sentAudioSample(RoomClient* room, RoomTrackSource source) {
    const rtcweave::SenderPtr sender = co_await room->publishedSender(source);
    if (!sender)
        co_return std::nullopt;
    const QList<rtcweave::StatsReport> reports = co_await sender->getStats();
    std::optional<QVariantMap> outbound, mediaSource;
    for (const rtcweave::StatsReport& report : reports) {
        if (report.values.value(QStringLiteral("kind")).toString() != u"audio")
            continue;
        if (report.type == u"outbound-rtp" && !outbound)
            outbound = report.values;
        else if (report.type == u"media-source" && !mediaSource)
            mediaSource = report.values;
    }
    if (!outbound && !mediaSource)
        co_return std::nullopt;
    co_return OutboundAudioSample::fromReportValues(mediaSource, outbound);
}

} // namespace

QCoro::Task<> ScreenShareSession::audioStatsTick() {
    QPointer<ScreenShareSession> self(this);
    // Held as a QPointer because the room is used again after the first wait.
    QPointer<RoomClient> room = _room.data();
    if (!room || !_audio)
        co_return;
    try {
        const std::optional<OutboundAudioSample> share =
            co_await sentAudioSample(room, RoomTrackSource::screenShareAudio);
        // Without a reading of the share's sound the tick is skipped. A missing microphone reading
        // is passed on as none, so the share's line does not depend on it.
        if (!self || !room || !share)
            co_return;
        const std::optional<OutboundAudioSample> microphone =
            co_await sentAudioSample(room, RoomTrackSource::microphone);
        if (!self)
            co_return;
        if (const std::optional<QString> line = _audioStatsLog.next(microphone, *share))
            screenShareLog(*line);
    } catch (const std::exception& error) {
        if (self)
            screenShareLog(QStringLiteral("[ShareAudio] stats unavailable: ") + shareErrorText(error));
    }
}

// One sample serves three readers: the metrics reported at the end, the overload check and, when
// enabled, the share log. A failed reading is logged and dropped, and the timer simply tries
// again.
QCoro::Task<> ScreenShareSession::statsTick() {
    QPointer<ScreenShareSession> self(this);
    RoomClient* room = _room.data();
    if (!room || !_sharing)
        co_return;
    std::optional<QString> failure;
    QList<rtcweave::StatsReport> reports;
    try {
        const rtcweave::SenderPtr sender = co_await room->publishedSender(RoomTrackSource::screenShare);
        if (sender)
            reports = co_await sender->getStats();
    } catch (const std::exception& error) {
        failure = shareErrorText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        screenShareLog(QStringLiteral("[ScreenShare] stats unavailable: ") + *failure);
        co_return;
    }
    const ScreenShareSenderReading reading = ScreenShareSenderReading::of(reports);
    _metrics.add(reading.layers, reading.encoder, reading.bweKbps, reading.network, reading.route, reading.sourceFps);
    // The top layer: the largest picture the sender reports; each layer's report gave both readings.
    qsizetype topIndex = -1;
    // Starting below zero lets a layer without a reported size, whose area counts as 0, still be
    // picked. With layers of 480x270 and 1920x1080 the second wins; equal areas keep the first.
    double topArea = -1;
    for (qsizetype i = 0; i < reading.layers.size(); ++i)
        if (const double area = reading.layers[i].frameWidth.value_or(0) * reading.layers[i].frameHeight.value_or(0);
            area > topArea) {
            topArea = area;
            topIndex = i;
        }
    if (topIndex >= 0) {
        const ScreenShareLayerStats& layer = reading.layers[topIndex];
        const ScreenShareEncoderSample& encoder = reading.encoder[topIndex];
        SenderSample sample;
        sample.rid = layer.rid;
        sample.framesEncoded = encoder.framesEncoded;
        sample.totalEncodeTime = encoder.totalEncodeTime;
        // A missing rate is stored as -1, which checkOverload turns back into none, so it is not
        // mistaken for a sender that sends 0 frames.
        sample.framesPerSecond = layer.framesPerSecond.value_or(-1);
        sample.encoderImplementation = layer.encoderImplementation;
        sample.bandwidthLimited = layer.qualityLimitationReason == u"bandwidth";
        checkOverload(sample, reading.sourceFps);
    }
    if (_statsLog)
        screenShareLog(_statsLog->next(reading.layers, reading.bweKbps, reading.encoder, reading.network));
}

// The sender reports running totals, so the time per frame comes from the difference between two
// samples. From 300 to 330 frames and from 6.0 to 6.9 seconds of encoding, that is 30 ms a frame,
// too slow for 30 fps under the guard's limit of 26.7 ms.
void ScreenShareSession::checkOverload(const SenderSample& sample, std::optional<double> sourceFps) {
    if (!_capture || _changing)
        return;
    std::optional<double> encodeMs;
    // Totals are compared only within the same layer, since another rid has its own counters.
    // Requiring new frames also keeps the divisor above zero.
    if (_lastSample && _lastSample->rid == sample.rid &&
        sample.framesEncoded - _lastSample->framesEncoded > 0)
        encodeMs = (sample.totalEncodeTime - _lastSample->totalEncodeTime) * 1000 /
                   (sample.framesEncoded - _lastSample->framesEncoded);
    _lastSample = sample;
    const std::optional<double> sentFps =
        sample.framesPerSecond >= 0 ? std::optional(sample.framesPerSecond) : std::nullopt;
    const std::optional<ScreenShareSettings> stepped =
        _guard.next(sample.bandwidthLimited, _capture->settings, encodeMs, sample.encoderImplementation,
                    sentFps, sourceFps);
    if (!stepped)
        return;
    // The list cannot be empty here, as the guard appends a label whenever it returns settings.
    debugPrint(QStringLiteral("[ScreenShare] encoder overloaded, stepping down: ") + _guard.steps.last());
    // Set before stepDown is spawned, because applyChange builds its profile with this flag.
    _lightLowerLayers = _guard.lightApplied;
    spawn(stepDown(*stepped), this, QStringLiteral("stepping the share down"));
}

// Replaces only the settings in the stored options and does not save them, so the user's own
// choice is back for the next share. The change is forced to the encoder and the capture itself
// goes on.
QCoro::Task<> ScreenShareSession::stepDown(ScreenShareSettings settings) {
    QPointer<ScreenShareSession> self(this);
    ScreenShareOptions options = co_await _hooks.loadOptions();
    if (!self)
        co_return;
    options.settings = settings;
    co_await applyChange(options, true);
    if (!self)
        co_return;
    if (_hooks.notice)
        _hooks.notice(overloadNotice(settings));
}

void ScreenShareSession::setPriorityHigh(bool high) {
    // The flag is passed as an argument because a capture would die with the temporary lambda
    // while the coroutine still runs. With no context object the request is not tied to the
    // session's lifetime.
    spawn(
        [](bool on) -> QCoro::Task<> {
            // A runner without the channel, or a refusal, leaves the priority as it is.
            co_await callNativeMethod(QStringLiteral("belmiq/screen_capture"),
                                      QStringLiteral("setPriorityHigh"), on);
        }(high),
        nullptr, QStringLiteral("setting the share's capture priority"));
}

// Shows the error and puts every outward sign of a share back to off: flags, capture priority and
// voice state. It does not release tracks; start does that before calling it.
void ScreenShareSession::failed(const QString& error) {
    debugPrint(QStringLiteral("[ScreenShare] ") + error);
    if (_hooks.notice)
        _hooks.notice(l10n::tr(QStringLiteral("screen_sharing_error")) + QStringLiteral(": ") + error);
    _starting = false;
    setSharing(false);
    setPriorityHigh(false);
    if (_hooks.voiceState)
        _hooks.voiceState(false);
}

// Unpublishes through the room if there still is one, then stops the local capture. After
// forgetRoom has cleared _room, only the local part runs.
QCoro::Task<> ScreenShareSession::dropTracks() {
    QPointer<ScreenShareSession> self(this);
    RoomClient* room = _room.data();
    if (room) {
        co_await room->unpublishTrack(RoomTrackSource::screenShare);
        if (room && self)
            co_await room->unpublishTrack(RoomTrackSource::screenShareAudio);
    }
    if (!self)
        co_return;
    if (_audio)
        rtcweave::OpusStereoTrackIds::instance().remove(_audio->id);
    // The members are emptied before the next wait, so another call that arrives meanwhile finds
    // nothing left to stop a second time.
    auto video = std::exchange(_video, nullptr);
    auto audio = std::exchange(_audio, nullptr);
    auto stream = std::exchange(_stream, nullptr);
    // After a capture swap the sound can still run in the first capture's stream.
    auto audioStream = std::exchange(_audioStream, nullptr);
    // The stream is copied here and not moved, because the next line still compares it with the
    // sound's stream.
    co_await stopAndDispose(std::move(video), std::move(audio), stream);
    if (audioStream && audioStream != stream)
        co_await stopAndDispose(nullptr, nullptr, std::move(audioStream));
}

// Must run while _sharing is still true and the guard still holds its steps. Once sharing is off,
// a further call reports nothing, so one share is told as ended only once.
void ScreenShareSession::tellEnded() {
    if (!_sharing)
        return;
    const qint64 durationMs = Clock::instance().monotonicMs() - _startedAtMs;
    Json metrics = nullptr;
    // A share that ended before its first sample has nothing to tell.
    if (_metrics.samples() > 0) {
        // The labels of the guard's steps go into the report, which is why the guard is reset at
        // the next start and not at the end.
        _metrics.steppedDown = _guard.steps;
        QList<Json> viewers;
        for (const auto& [identity, summary] : _inbox.viewers())
            viewers << summary;
        metrics = screenShareFeedbackMetrics(_metrics.toJson(durationMs), viewers);
    }
    _metrics = ShareMetricsCollector();
    if (_hooks.ended)
        _hooks.ended(durationMs, metrics);
}

// The report comes first because it needs _sharing, and the interface and voice state switch off
// before the slower work on the tracks. _room is cleared last, since both announce and dropTracks
// go through it.
QCoro::Task<> ScreenShareSession::end() {
    QPointer<ScreenShareSession> self(this);
    tellEnded();
    stopStats();
    setPriorityHigh(false);
    setSharing(false);
    if (_hooks.voiceState)
        _hooks.voiceState(false);
    _profile.reset();
    _capture.reset();
    announce(std::nullopt);
    co_await dropTracks();
    if (self) {
        QObject::disconnect(_viewerReports);
        _room.clear();
    }
}

// For a share whose room is already gone. _room is cleared before dropTracks, so nothing is
// unpublished or announced to it, and no voice state is sent; only the local capture is stopped.
// The argument decides whether the ended hook hears of it.
QCoro::Task<> ScreenShareSession::forgetRoom(bool ended) {
    if (ended)
        tellEnded();
    stopStats();
    QObject::disconnect(_viewerReports);
    _room.clear();
    _profile.reset();
    _capture.reset();
    setPriorityHigh(false);
    setSharing(false);
    co_await dropTracks();
}

// The callers ask this again after a wait, because the share can end or another change can begin
// while options load.
bool ScreenShareSession::mayChange() const {
    return _sharing && _video && _capture && !_changing && !_starting;
}

QCoro::Task<> ScreenShareSession::changeQuality() {
    if (!mayChange() || !_hooks.askQuality)
        co_return;
    QPointer<ScreenShareSession> self(this);
    const rtcweave::DesktopCaptureCapabilities capabilities = co_await rtcweave::DesktopCaptureProbe::capabilities();
    const ScreenShareOptions saved = co_await _hooks.loadOptions();
    // The test also guards the read of _capture below, which is empty once the share has ended.
    if (!self || !mayChange())
        co_return;
    // Screens always offer the cursor option; a window offers it only with the matching capture
    // capability.
    const bool cursorSupported = !_capture->isWindow || capabilities.wgcWindow;
    const std::optional<ScreenShareOptions> chosen = co_await _hooks.askQuality(saved, cursorSupported);
    if (!self || !chosen)
        co_return;
    // The choice is saved even if the share ended while the dialog was open. applyChange checks
    // for itself and then does nothing.
    co_await _hooks.saveOptions(*chosen);
    if (self)
        co_await applyChange(*chosen);
}

// Works like changeQuality, but the picker also gets the current source, and the chosen source id
// goes on to applyChange, where it replaces the present one.
QCoro::Task<> ScreenShareSession::changeSource() {
    if (!mayChange() || !_hooks.pickNewSource)
        co_return;
    QPointer<ScreenShareSession> self(this);
    const ScreenShareOptions saved = co_await _hooks.loadOptions();
    if (!self || !mayChange())
        co_return;
    const std::optional<ScreenShareSelection> chosen =
        co_await _hooks.pickNewSource(saved, _capture->sourceId, _capture->isWindow);
    if (!self || !chosen)
        co_return;
    co_await _hooks.saveOptions(chosen->options);
    if (self)
        co_await applyChange(chosen->options, false, chosen->sourceId, chosen->isWindow);
}

// Applies new options in one of two ways: new limits for the running sender, or a new capture
// swapped in under the same publication. _changing stays set throughout, which holds back toggle,
// the overload check and other changes, and is cleared at the end whether or not the change
// worked.
QCoro::Task<> ScreenShareSession::applyChange(ScreenShareOptions options, bool forceEncoderApply,
                                              std::optional<QString> sourceId, bool isWindow) {
    if (!_video || !_capture || !_room || _changing)
        co_return;
    QPointer<ScreenShareSession> self(this);
    _changing = true;
    try {
        // Without a new source the window flag passed in has no meaning, so the flag of the
        // running capture is used.
        if (!sourceId)
            isWindow = _capture->isWindow;
        const bool cursor = options.showCursor && (!isWindow || _hooks.windowCursorSupported);
        ScreenShareOptions requested = options;
        // The recorded capture holds the effective cursor, so the request must too; otherwise a
        // window that cannot show one would look like a changed option.
        requested.showCursor = cursor;
        const rtcweave::DesktopCaptureCapabilities capabilities =
            co_await rtcweave::DesktopCaptureProbe::capabilities();
        if (!self)
            co_return;
        const ScreenShareChangeDecision decision =
            decideScreenShareChange(true, capabilities.scales, *_capture, false, {requested, sourceId});
        debugPrint(QStringLiteral("[ScreenShare] change requested: ") + decision.toString());
        if (decision.deferred && _hooks.notice)
            _hooks.notice(l10n::tr(QStringLiteral("screen_share_applies_next_time")));
        // An overload step may return unchanged settings and only make the lower layers light. The
        // decision is not told about that flag, so the step is forced through this branch.
        const bool encoderOnly = forceEncoderApply || decision.kind == ScreenShareChangeKind::encoderOnly;
        if (encoderOnly) {
            const ScreenShareProfile profile =
                ScreenShareProfile::fromSettings(options.settings, _lightLowerLayers, _capture->captured);
            // With an unknown capture size the top layer's own size stands in for the source,
            // which gives the top a scale factor of 1.
            const QSize source = _capture->captured.value_or(profile.top.size);
            co_await applySenderPlan(profile, source);
            if (!self)
                co_return;
            _profile = std::pair(profile, source);
            _capture = _capture->copyWith(options.settings);
            announce(profile);
            debugPrint(QStringLiteral("[ScreenShare] encoder settings applied: ") + profile.toString());
            emit changed();
        } else if (decision.kind == ScreenShareChangeKind::recapture) {
            // A change of options alone captures the same source again.
            const std::optional<QString> source = sourceId ? sourceId : _capture->sourceId;
            Captured captured = co_await swapCapture(decision, options, cursor, source);
            if (!self)
                co_return;
            const QSize sent = captured.size.value_or(captured.profile.top.size);
            co_await applySenderPlan(captured.profile, sent);
            if (!self)
                co_return;
            // Profile, capture record and announcement are updated only after the swap, so an
            // error in the swap leaves them describing the earlier state.
            _profile = std::pair(captured.profile, sent);
            _capture = ScreenShareCaptureState{source,         isWindow,     cursor, options.settings,
                                               options.settings.fps, captured.size, bool(_audio)};
            announce(captured.profile);
            debugPrint(QStringLiteral("[ScreenShare] capture swapped: ") + _capture->toString());
            emit changed();
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        debugPrint(QStringLiteral("[ScreenShare] change failed: ") + shareErrorText(error));
        // A failed change is only reported. Unlike a failed start it does not call failed, so the
        // share stays marked as running.
        if (_hooks.notice)
            _hooks.notice(l10n::tr(QStringLiteral("screen_share_change_failed")) + QStringLiteral(": ") +
                          shareErrorText(error));
    }
    if (self)
        _changing = false;
}

} // namespace belmiq
