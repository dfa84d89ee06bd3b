/*
 * Switches the session's camera on and off, flips it between front and back, moves it to a chosen
 * device and applies the saved background effect. The track belongs to the room, while
 * _cameraEnabled holds what the user asked for and is set before the room has acted, so the two
 * can differ during a wait. After a wait the coroutines check a QPointer to the session before
 * touching its fields. Turning on and choosing a device both retry with the default camera when
 * the wanted one cannot be opened; other failures reach showCameraError.
 */
#include "features/voice/services/voice_session.h"

#include "core/l10n/translations.h"
#include "core/livekit/camera_effects.h"
#include "core/livekit/camera_switch.h"
#include "rtcweave/media_device_native.h"
#include "core/services/settings_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QPointer>

namespace belmiq {

// The flag is tested before the room, so views lose the track as soon as the user turns the camera
// off, even while the room is still working on it.
rtcweave::TrackPtr VoiceSession::liveCameraTrack() const {
    return _cameraEnabled && _room ? _room->cameraTrack() : nullptr;
}

rtcweave::StreamPtr VoiceSession::liveCameraStream() const {
    return _cameraEnabled && _room ? _room->cameraStream() : nullptr;
}

void VoiceSession::toggleCameraByUser() {
    spawn(toggleCamera(), this, QStringLiteral("switching the camera"));
}

QCoro::Task<> VoiceSession::toggleCamera() {
    // The right is asked for only when turning on, so a user who lost it during the call can still
    // turn a running camera off.
    if (!_room || (!_cameraEnabled && !canUseCamera()))
        co_return;
    QPointer<VoiceSession> self(this);
    // Identifies the room this toggle began in. It is compared with _room after the waits, so a
    // toggle that outlives its room stops instead of acting on the next one.
    RoomClient* room = _room.get();
    const bool on = !_cameraEnabled;
    // The flag flips before the first wait, so the views follow at once and a second toggle during
    // the wait goes the other way.
    rebuild([&] { _cameraEnabled = on; });
    std::optional<QString> failure;
    try {
        if (on) {
            const std::optional<QString> stored = co_await SettingsService::getVoiceCameraDeviceId();
            const QString saved = stored.value_or(QString());
            if (!self || _room.get() != room)
                co_return;
            std::optional<QString> first;
            try {
                co_await room->setCameraEnabled(true, cameraCaptureConstraints(saved, cameraPosition()));
            } catch (const std::exception& error) {
                // C++ allows no co_await inside a catch handler, so the error is only kept here
                // and the retry, which has to wait, runs after the block.
                first = errorText(error);
            }
            if (!self || _room.get() != room)
                co_return;
            // With a saved camera and an "Overconstrained" error the default camera is tried. With
            // no saved camera, or with any other error, there is nothing to fall back to: the
            // throw lands in the outer catch and becomes the failure shown to the user.
            if (first) {
                if (saved.isEmpty() || !first->contains(QLatin1String("Overconstrained")))
                    throw std::runtime_error(first->toStdString());
                // The saved camera is gone (unplugged): the default one, and the choice forgotten.
                debugPrint(QStringLiteral("[VoiceMixin] saved camera failed, falling back to default"));
                co_await SettingsService::setVoiceCameraDeviceId(QString());
                if (!self || _room.get() != room)
                    co_return;
                // No constraints are passed this time, so neither the missing device nor a facing
                // can rule a camera out.
                co_await room->setCameraEnabled(true);
                if (!self || _room.get() != room)
                    co_return;
            }
            const rtcweave::TrackPtr camera = room->cameraTrack();
            // After a fallback this is empty, so the device check below does not steer the default
            // camera back to the one that just failed.
            const QString wanted = first ? QString() : saved;
            // A camera kept from an earlier turn-on runs on the device it had; another chosen
            // meanwhile takes over (the effect comes with it).
            if (camera && cameraNeedsRetarget(camera->settings, wanted))
                co_await retargetCamera(camera, wanted, cameraPosition());
            else if (camera)
                co_await applySavedBackgroundEffect(camera);
        } else {
            co_await room->setCameraEnabled(false);
        }
        if (!self || _room.get() != room)
            co_return;
        reportVoiceState(_micEnabled, false);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!failure || !self)
        co_return;
    // Off is the end state of a failed toggle in either direction: a failed turn-on is taken back,
    // and a failed turn-off already had the flag at false.
    rebuild([&] { _cameraEnabled = false; });
    showCameraError(*failure);
}

CameraPosition VoiceSession::cameraPosition() const {
    return _cameraBack ? CameraPosition::back : CameraPosition::front;
}

rtcweave::TrackPtr VoiceSession::publishedCameraTrack() const {
    const rtcweave::TrackPtr camera = _room ? _room->cameraTrack() : nullptr;
    return camera && camera->kind == QLatin1String("video") ? camera : nullptr;
}

// The engine's reason ("Unable to getUserMedia: no camera found") is for the log; the user reads
// the notice in their own language.
void VoiceSession::showCameraError(const QString& error) {
    debugPrint(QStringLiteral("[VOICE] camera failed: ") + error);
    if (isShown())
        _s.notice(l10n::trArgs(QStringLiteral("camera_error"),
                               {{QStringLiteral("error"), l10n::tr(QStringLiteral("action_failed"))}}));
}

QCoro::Task<> VoiceSession::flipCamera() {
    const rtcweave::TrackPtr camera = publishedCameraTrack();
    if (!_cameraEnabled || !camera)
        co_return;
    QPointer<VoiceSession> self(this);
    QList<rtcweave::MediaDeviceInfo> cameras;
    try {
        const QList<rtcweave::MediaDeviceInfo> devices =
            co_await rtcweave::MediaDeviceNative::instance().enumerateDevices();
        for (const rtcweave::MediaDeviceInfo& device : devices)
            if (device.kind.value_or(QString()) == QLatin1String("videoinput"))
                cameras.append(device);
    } catch (...) {
        // Without a list the facing the capture asked for decides.
    }
    if (!self)
        co_return;
    // Only a camera recognised as back turns to front; any other answer turns to back. The device
    // list helps to recognise it, and stays empty when listing failed.
    const CameraPosition facing = currentCameraPosition(camera->settings, cameras) == CameraPosition::back
                                      ? CameraPosition::front
                                      : CameraPosition::back;
    try {
        co_await retargetCamera(camera, QString(), facing);
        if (!self)
            co_return;
        // Remembered only once the track has turned, so a failed flip leaves the facing for the
        // next turn-on as it was. The saved device is cleared after that too, as toggleCamera
        // would otherwise ask for that device again.
        _cameraBack = facing == CameraPosition::back;
        // The choice of a particular camera gives way to the facing.
        co_await SettingsService::setVoiceCameraDeviceId(QString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("flipCamera error: ") + errorText(error));
        if (self)
            showCameraError(errorText(error));
    }
}

QCoro::Task<> VoiceSession::switchCameraDevice(QString deviceId) {
    QPointer<VoiceSession> self(this);
    // Stored before any check, so a choice made outside a call or with the camera off is kept for
    // the next turn-on.
    co_await SettingsService::setVoiceCameraDeviceId(deviceId);
    const rtcweave::TrackPtr camera = self ? publishedCameraTrack() : nullptr;
    if (!self || !camera || !_cameraEnabled)
        co_return;
    QString failure;
    try {
        co_await retargetCamera(camera, deviceId, cameraPosition());
        co_return;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // Only a named device can be given up for the default one. If the default fails as well, the
    // inner catch swallows that second error and the user is told of the first; if it works, no
    // notice appears.
    if (!deviceId.isEmpty() && failure.contains(QLatin1String("Overconstrained"))) {
        debugPrint(QStringLiteral("[VoiceMixin] switchCamera: deviceId failed, falling back to default"));
        try {
            co_await SettingsService::setVoiceCameraDeviceId(QString());
            if (self)
                co_await retargetCamera(camera, QString(), cameraPosition());
            co_return;
        } catch (...) {
            // Told with the first error below.
        }
    }
    debugPrint(QStringLiteral("switchCameraDevice error: ") + failure);
    if (self)
        showCameraError(failure);
}

QCoro::Task<> VoiceSession::reapplyBackgroundEffect() {
    debugPrint(QStringLiteral("[VoiceMixin] reapplyBackgroundEffect called, cameraEnabled=") +
               (_cameraEnabled ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", room=") +
               (_room ? QStringLiteral("true") : QStringLiteral("false")));
    // With the camera off nothing is applied here; toggleCamera applies the saved effect itself at
    // the next turn-on.
    const rtcweave::TrackPtr camera = publishedCameraTrack();
    if (_room && _cameraEnabled && camera)
        co_await applySavedBackgroundEffect(camera);
}

} // namespace belmiq
