#pragma once

#include "rtcweave/media_stream_native.h"

#include "quietmere/quietmere_backend.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace rtcweave {

namespace NativeAudioManagement {
// A gain factor on an audio track's samples in the engine (0 silences it); other kinds send nothing.
QCoro::Task<> setVolume(TrackPtr track, double volume);
QCoro::Task<> selectAudioInput(QString deviceId);
} // namespace NativeAudioManagement

namespace QuietmereNativeAudio {
QCoro::Task<> enable(quietmere::QuietmereBackend backend);
QCoro::Task<> disable();
} // namespace QuietmereNativeAudio

namespace BelmiqVideoEffects {
// False when the engine lacks the method or answers with an error.
QCoro::Task<bool> apply(QString trackId, std::optional<QByteArray> image, QString mode, double blurRadius);
QCoro::Task<bool> isSupported();
} // namespace BelmiqVideoEffects

// Camera controls that only mobile engines have; each always throws BridgeError.
namespace CameraUtils {
void setExposurePoint(double x, double y);
void setFocusPoint(double x, double y);
void setZoom(double zoomFactor);
} // namespace CameraUtils

} // namespace rtcweave
