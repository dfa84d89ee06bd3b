#pragma once

#include "core/livekit/camera_effects.h"

#include <QList>
#include <QVariantMap>

namespace rtcweave {
class MediaStreamNative;
struct MediaDeviceInfo;
}

namespace belmiq {

// A camera capture at 1280×720 and 30 frames per second with automatic focus and exposure: on
// `deviceId` when one is chosen, else on the camera of `position`.
QVariantMap cameraCaptureConstraints(const QString& deviceId, CameraPosition position);
// Moves a running camera to `deviceId`, or with an empty id to the camera of `position`, then
// applies the saved background effect.
QCoro::Task<> retargetCamera(std::shared_ptr<rtcweave::MediaStreamTrackNative> track, QString deviceId,
                             CameraPosition position);
// Whether the track's capture runs on another device than `deviceId` (an empty id for a
// track without one).
bool cameraNeedsRetarget(const QVariantMap& settings, const QString& deviceId);
// Which way the capture faces: by its device's label when the device is listed, else by the
// facing it was asked for; front for settings that name neither.
CameraPosition currentCameraPosition(const QVariantMap& settings, const QList<rtcweave::MediaDeviceInfo>& cameras);
// Stops each track of a capture nobody will publish, then lets the engine release it; a failing
// step does not keep the next from running.
QCoro::Task<> releaseCapture(std::shared_ptr<rtcweave::MediaStreamNative> stream);

} // namespace belmiq
