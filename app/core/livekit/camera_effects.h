#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace rtcweave {
class MediaStreamTrackNative;
}

namespace belmiq {

// 20.0 for "heavy_blur", 10.0 for every other stored effect.
double backgroundBlurRadius(const QString& storedEffect);
// The bridge's mode for a stored effect: "blur", "image" or "none".
QString backgroundEffectMode(const QString& storedEffect);
// The bytes of a data URI (base64 or percent-encoded); none for none, an empty text or a parse failure.
std::optional<QByteArray> decodeBackgroundImage(const std::optional<QString>& dataUri);
// The saved effect applied to a camera track; false when the engine refuses it (this engine has
// no background effects) or the track has no id.
QCoro::Task<bool> applySavedBackgroundEffect(std::shared_ptr<rtcweave::MediaStreamTrackNative> track);
QCoro::Task<bool> backgroundEffectsSupported();

enum class CameraPosition { front, back };
// "back" in the label, in any case, is the back camera.
CameraPosition cameraPositionFromLabel(const QString& label);

} // namespace belmiq
