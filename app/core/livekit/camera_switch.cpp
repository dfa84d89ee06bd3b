#include "core/livekit/camera_switch.h"

#include "rtcweave/media_device_native.h"

namespace belmiq {

QCoro::Task<> retargetCamera(std::shared_ptr<rtcweave::MediaStreamTrackNative> track, QString deviceId,
                             CameraPosition position) {
    QVariantMap video;
    if (!deviceId.isEmpty())
        video.insert(QStringLiteral("deviceId"), deviceId);
    else
        video.insert(QStringLiteral("facingMode"),
                     position == CameraPosition::back ? QStringLiteral("environment") : QStringLiteral("user"));
    co_await rtcweave::MediaDeviceNative::instance().restartTrack(track, video);
    co_await applySavedBackgroundEffect(track);
}

bool cameraNeedsRetarget(const QVariantMap& settings, const QString& deviceId) {
    return settings.value(QStringLiteral("deviceId")).toString() != deviceId;
}

CameraPosition currentCameraPosition(const QVariantMap& settings, const QList<rtcweave::MediaDeviceInfo>& cameras) {
    const QString deviceId = settings.value(QStringLiteral("deviceId")).toString();
    if (!deviceId.isEmpty())
        for (const rtcweave::MediaDeviceInfo& camera : cameras)
            if (camera.deviceId == deviceId)
                return cameraPositionFromLabel(camera.label);
    return settings.value(QStringLiteral("facingMode")).toString() == QLatin1String("environment")
               ? CameraPosition::back
               : CameraPosition::front;
}

} // namespace belmiq
