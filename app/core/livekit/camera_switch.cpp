/*
 * Builds the settings for opening a camera, moves a running one, works out which way it faces and
 * releases a capture. A device id takes precedence over a front or back position throughout, and
 * an empty id means that no device was chosen. Track settings are read as maps in which a missing
 * entry reads as empty text.
 */
#include "core/livekit/camera_switch.h"

#include "rtcweave/media_device_native.h"
#include "rtcweave/media_stream_native.h"

namespace belmiq {

QVariantMap cameraCaptureConstraints(const QString& deviceId, CameraPosition position) {
    QVariantMap video{{QStringLiteral("width"), 1280},
                      {QStringLiteral("height"), 720},
                      {QStringLiteral("targetWidth"), 1280},
                      {QStringLiteral("targetHeight"), 720},
                      {QStringLiteral("frameRate"), 30},
                      {QStringLiteral("focusMode"), QStringLiteral("auto")},
                      {QStringLiteral("exposureMode"), QStringLiteral("auto")}};
    if (!deviceId.isEmpty()) {
        // With a chosen device the position is not consulted, and facingMode is "user" whatever
        // the caller passed.
        video.insert(QStringLiteral("deviceId"), deviceId);
        video.insert(QStringLiteral("facingMode"), QStringLiteral("user"));
    } else {
        video.insert(QStringLiteral("facingMode"),
                     position == CameraPosition::back ? QStringLiteral("environment") : QStringLiteral("user"));
    }
    return video;
}

QCoro::Task<> retargetCamera(std::shared_ptr<rtcweave::MediaStreamTrackNative> track, QString deviceId,
                             CameraPosition position) {
    // Names only the target camera; size and frame rate are not part of this request.
    QVariantMap video;
    if (!deviceId.isEmpty())
        video.insert(QStringLiteral("deviceId"), deviceId);
    else
        video.insert(QStringLiteral("facingMode"),
                     position == CameraPosition::back ? QStringLiteral("environment") : QStringLiteral("user"));
    co_await rtcweave::MediaDeviceNative::instance().restartTrack(track, video);
    // Runs after the restart has finished, and its result is dropped: a refused effect does not
    // fail the switch. An exception from the restart skips this step.
    co_await applySavedBackgroundEffect(track);
}

bool cameraNeedsRetarget(const QVariantMap& settings, const QString& deviceId) {
    // Settings without a device id compare as "", so an empty deviceId needs no move while "cam1"
    // does.
    return settings.value(QStringLiteral("deviceId")).toString() != deviceId;
}

CameraPosition currentCameraPosition(const QVariantMap& settings, const QList<rtcweave::MediaDeviceInfo>& cameras) {
    const QString deviceId = settings.value(QStringLiteral("deviceId")).toString();
    // A listed device decides by its label even if facingMode says otherwise. An id that is not in
    // the list falls through to facingMode.
    if (!deviceId.isEmpty())
        for (const rtcweave::MediaDeviceInfo& camera : cameras)
            if (camera.deviceId == deviceId)
                return cameraPositionFromLabel(camera.label);
    return settings.value(QStringLiteral("facingMode")).toString() == QLatin1String("environment")
               ? CameraPosition::back
               : CameraPosition::front;
}

QCoro::Task<> releaseCapture(std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    if (!stream)
        co_return;
    for (const rtcweave::TrackPtr& track : stream->getTracks()) {
        // Each stop has its own try block, so one failing track keeps neither the other tracks nor
        // the dispose below from running.
        try {
            co_await track->stop();
        } catch (...) {
            // Released below all the same.
        }
    }
    try {
        co_await stream->dispose();
    } catch (...) {
        // Nothing more to release.
    }
}

} // namespace belmiq
