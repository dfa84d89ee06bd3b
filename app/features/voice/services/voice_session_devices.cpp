/*
 * Keeps a running call on working audio devices when hardware comes and goes or the user picks
 * another device. The engine's change signal is debounced, then the device list is fetched and
 * given to onDevicesChanged, which selects the saved output again and moves the microphone to the
 * default when its device has gone. switchMicDevice restarts the published track in place, and
 * switchAudioOutput restarts the playout after a new output was selected. Failures from the engine
 * are logged or ignored, and the call goes on.
 */
#include "features/voice/services/voice_session.h"

#include "core/l10n/translations.h"
#include "core/services/settings_service.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "rtcweave/media_device_native.h"

#include <QPointer>

namespace belmiq {

namespace {

bool listsDevice(const QList<rtcweave::MediaDeviceInfo>& devices, const QString& kind, const QString& id) {
    // Kind and id must both match, so an id listed only as an input does not count as an output. A
    // device without a kind is compared as an empty string.
    return std::any_of(devices.begin(), devices.end(), [&](const rtcweave::MediaDeviceInfo& device) {
        return device.deviceId == id && device.kind.value_or(QString()) == kind;
    });
}

// The microphone's capture settings kept across a device switch: its voice processing.
QVariantMap restartedMicConstraints(const QVariantMap& settings, const QString& deviceId) {
    // Only these keys are carried over, and only if present, so a setting that was never given
    // stays absent instead of becoming false. For example, echoCancellation=true with deviceId
    // "a", switched to "b", gives echoCancellation=true and deviceId "b"; switched to an empty id,
    // it gives echoCancellation alone, which leaves the device to the engine.
    QVariantMap audio;
    for (const char* key :
         {"noiseSuppression", "echoCancellation", "autoGainControl", "highpassFilter", "typingNoiseDetection"})
        if (settings.contains(QString::fromLatin1(key)))
            audio.insert(QString::fromLatin1(key), settings.value(QString::fromLatin1(key)));
    if (!deviceId.isEmpty())
        audio.insert(QStringLiteral("deviceId"), deviceId);
    return audio;
}

} // namespace

void VoiceSession::startDeviceChangeWatch() {
    // Drops an earlier subscription first, so starting twice does not handle each change twice.
    stopDeviceChangeWatch();
    auto& devices = rtcweave::MediaDeviceNative::instance();
    _deviceChangeSubscription = connect(&devices, &rtcweave::MediaDeviceNative::devicesChanged, this, [this] {
        // One plug-in reports several changes: the list as it stands after the last one is handled.
        Clock::instance().cancel(_deviceChangeDebounce);
        // Each change cancels the waiting timer and starts the full 400 ms again: changes at 0,
        // 100 and 250 ms lead to one pass at 650 ms.
        _deviceChangeDebounce = Clock::instance().singleShot(kDeviceChangeDebounceMs, this, [this] {
            _deviceChangeDebounce = 0;
            // The lambda captures nothing and takes the session as a parameter, because a
            // coroutine's frame keeps its parameters but not the closure's captures, which would
            // be gone after the first wait. The QPointer then tells whether the session still
            // exists once the list arrives.
            spawn(
                [](QPointer<VoiceSession> self) -> QCoro::Task<> {
                    QList<rtcweave::MediaDeviceInfo> list;
                    try {
                        list = co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
                    } catch (const std::exception& error) {
                        debugPrint(QStringLiteral("[VOICE] device list failed: ") + errorText(error));
                        co_return;
                    }
                    if (self)
                        co_await self->onDevicesChanged(list);
                }(this),
                this, QStringLiteral("following the audio devices"));
        });
    });
}

void VoiceSession::stopDeviceChangeWatch() {
    // The QObject:: prefix is needed: the class has its own disconnect, which leaves the room and
    // hides the Qt one. A listing that has already begun is not cancelled here; onDevicesChanged
    // drops its result when the session is no longer connected.
    QObject::disconnect(_deviceChangeSubscription);
    Clock::instance().cancel(_deviceChangeDebounce);
    _deviceChangeDebounce = 0;
}

QCoro::Task<> VoiceSession::selectListedOutput(QString deviceId) {
    try {
        auto& engineDevices = rtcweave::MediaDeviceNative::instance();
        const QList<rtcweave::MediaDeviceInfo> devices = co_await engineDevices.enumerateDevices();
        // A saved id that is not plugged in is never handed to the engine, so the current output
        // stays. Being static, this touches no session state and may finish after the session is
        // gone.
        if (listsDevice(devices, QStringLiteral("audiooutput"), deviceId))
            co_await engineDevices.selectAudioOutput(deviceId);
    } catch (...) {
        // The default output plays.
    }
}

QCoro::Task<> VoiceSession::onDevicesChanged(QList<rtcweave::MediaDeviceInfo> devices) {
    if (!isShown() || !_connected || !_room)
        co_return;
    QPointer<VoiceSession> self(this);
    // The saved output is taken again, so a newly plugged device does not take the playout; a
    // saved output that is gone leaves the default playing.
    try {
        const std::optional<QString> output = co_await SettingsService::getVoiceOutputDeviceId();
        if (output && !output->isEmpty() && listsDevice(devices, QStringLiteral("audiooutput"), *output))
            co_await rtcweave::MediaDeviceNative::instance().selectAudioOutput(*output);
    } catch (...) {
        // The microphone's check goes on.
    }
    // The room may have been left during the waits above, so it is checked again before its
    // microphone is read.
    if (!self || !_room)
        co_return;
    const rtcweave::TrackPtr mic = _room->publishedTrack(RoomTrackSource::microphone);
    // Empty when there is no published microphone or its settings name no device. There is then no
    // particular device that could have been lost, and the capture is left alone.
    const QString captured = mic ? mic->settings.value(QStringLiteral("deviceId")).toString() : QString();
    if (captured.isEmpty() || listsDevice(devices, QStringLiteral("audioinput"), captured))
        co_return;
    debugPrint(QStringLiteral("[VOICE] microphone ") + captured + QStringLiteral(" is gone, using the default"));
    // The empty id asks for the default microphone. The notice depends on the result, so the user
    // is not told of a switch that failed.
    const bool switched = co_await switchMicDevice(QString());
    if (switched && self && isShown())
        _s.notice(l10n::tr(QStringLiteral("voice_mic_device_lost")));
}

QCoro::Task<bool> VoiceSession::switchMicDevice(QString deviceId) {
    if (!_connected || !_room)
        co_return false;
    const rtcweave::TrackPtr mic = _room->publishedTrack(RoomTrackSource::microphone);
    if (!mic || mic->kind != QLatin1String("audio"))
        co_return false;
    QPointer<VoiceSession> self(this);
    try {
        // The same track object is restarted rather than a new one published, so the room's
        // publication stays. The new constraints are built from the track's current settings
        // before the restart.
        co_await rtcweave::MediaDeviceNative::instance().restartTrack(
            mic, restartedMicConstraints(mic->settings, deviceId));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("switchMicDevice error: ") + errorText(error));
        co_return false;
    }
    if (!self)
        co_return false;
    // The restarted capture is heard at the input volume, unless push-to-talk holds it closed.
    if (!_pttEnabled || _pttActive)
        _gate->setGain(_inputVolume);
    co_return true;
}

QCoro::Task<> VoiceSession::switchAudioOutput(QString deviceId) {
    if (!_connected || !_room)
        co_return;
    // Looks for one remote audio track that is unmuted and actually received. One is enough, as
    // the restart concerns the whole playout and not a single track; without one there is nothing
    // to move.
    const RoomTrackPublication* sending = nullptr;
    for (const RoomParticipant& participant : _room->remoteParticipants()) {
        for (const RoomTrackPublication& publication : participant.tracks)
            if (publication.isAudio && !publication.muted &&
                _room->remoteTrack(participant.identity, publication.sid)) {
                sending = &publication;
                break;
            }
        if (sending)
            break;
    }
    if (!sending) {
        debugPrint(QStringLiteral("[VOICE] output switched to ") + deviceId + QStringLiteral(", nobody sending audio"));
        co_return;
    }
    debugPrint(QStringLiteral("[VOICE] output switched to ") + deviceId + QStringLiteral(", restarting playout via ") +
               sending->sid);
    // Every received track plays through one output here: the playout starts again on the
    // device selected last, after a moment for the old one to let go.
    QPointer<VoiceSession> self(this);
    // The room can be left during this pause, hence the check after it. The id is only logged in
    // this method, so the caller must have selected the output beforehand.
    co_await Clock::instance().delay(kPlayoutRestartMs);
    if (!self || !_room)
        co_return;
    try {
        co_await rtcweave::MediaDeviceNative::instance().restartAudioPlayout();
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[VOICE] could not restart playout after output switch: ") + errorText(error));
    }
}

} // namespace belmiq
