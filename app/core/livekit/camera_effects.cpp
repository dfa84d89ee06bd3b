/*
 * Translates the stored background effect into what the video engine takes and applies it to a
 * camera track. applySavedBackgroundEffect reads the settings, derives mode and blur radius from
 * the same stored text, and loads an image only for the image mode. The small functions before it
 * are pure conversions without shared state.
 */
#include "core/livekit/camera_effects.h"

#include "core/services/settings_service.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/native_audio.h"

#include <QUrl>
#include <algorithm>

namespace belmiq {

double backgroundBlurRadius(const QString& storedEffect) {
    return storedEffect == QLatin1String("heavy_blur") ? 20.0 : 10.0;
}

QString backgroundEffectMode(const QString& storedEffect) {
    if (storedEffect == QLatin1String("blur") || storedEffect == QLatin1String("heavy_blur"))
        return QStringLiteral("blur");
    if (storedEffect == QLatin1String("image"))
        return QStringLiteral("image");
    // Unknown or empty stored values also end up here.
    return QStringLiteral("none");
}

std::optional<QByteArray> decodeBackgroundImage(const std::optional<QString>& dataUri) {
    if (!dataUri || dataUri->isEmpty() || !dataUri->startsWith(QLatin1String("data:")))
        return std::nullopt;
    const qsizetype comma = dataUri->indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // The 5 skips "data:". In "data:image/png;base64,AAAA" the comma is at 21, so the header is
    // the 16 characters "image/png;base64".
    const QString header = dataUri->mid(5, comma - 5);
    const QByteArray payload = dataUri->mid(comma + 1).toLatin1();
    if (header.endsWith(QLatin1String(";base64"))) {
        // With the abort flag an invalid character fails the whole decode; by default Qt would
        // skip it and return altered bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return *decoded;
    }
    return QByteArray::fromPercentEncoding(payload);
}

QCoro::Task<bool> applySavedBackgroundEffect(std::shared_ptr<rtcweave::MediaStreamTrackNative> track) {
    if (!track || track->id.isEmpty())
        co_return false;
    const QString stored = co_await SettingsService::getVoiceBackgroundEffect();
    QString mode = backgroundEffectMode(stored);
    std::optional<QByteArray> image;
    if (mode == QLatin1String("image")) {
        const std::optional<QString> saved = co_await SettingsService::getVoiceBackgroundImage();
        image = decodeBackgroundImage(saved);
        // An image that is not set or cannot be decoded turns the effect off instead of failing
        // the call.
        if (!image)
            mode = QStringLiteral("none");
    }
    // The engine is called for "none" as well, with the default radius of 10.0.
    const bool applied =
        co_await rtcweave::BelmiqVideoEffects::apply(track->id, image, mode, backgroundBlurRadius(stored));
    co_return applied;
}

QCoro::Task<bool> backgroundEffectsSupported() {
    const bool supported = co_await rtcweave::BelmiqVideoEffects::isSupported();
    co_return supported;
}

CameraPosition cameraPositionFromLabel(const QString& label) {
    // A label without "back", including an empty one, counts as front.
    return label.contains(QLatin1String("back"), Qt::CaseInsensitive) ? CameraPosition::back
                                                                      : CameraPosition::front;
}

} // namespace belmiq
