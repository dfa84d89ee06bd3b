/*
 * Turns requests for track volume, audio input, audio processing and video background effects into
 * engine calls through WebRTC::invokeMethod. The audio requests let an engine error reach whoever
 * awaits them, while the video ones go through askExtension and answer with a bool. The camera
 * controls send nothing and throw at once.
 */
#include "rtcweave/native_audio.h"

#include "rtcweave/web_rtc.h"

namespace rtcweave {

QCoro::Task<> NativeAudioManagement::setVolume(TrackPtr track, double volume) {
    // A null track is accepted like one of another kind: the task simply ends.
    if (!track || track->kind != QLatin1String("audio"))
        co_return;
    auto calling = WebRTC::invokeMethod(QStringLiteral("setVolume"),
                                        QVariantMap{{QStringLiteral("trackId"), track->id},
                                                    {QStringLiteral("volume"), volume},
                                                    {QStringLiteral("peerConnectionId"), track->peerConnectionId}});
    co_await calling;
}

QCoro::Task<> NativeAudioManagement::selectAudioInput(QString deviceId) {
    auto calling = WebRTC::invokeMethod(QStringLiteral("selectAudioInput"), QVariantMap{{QStringLiteral("deviceId"), deviceId}});
    co_await calling;
}

namespace {

// Shared by enable and disable, which differ only in the two values they send.
QCoro::Task<> setIsolation(bool enabled, int backendId) {
    auto calling = WebRTC::invokeMethod(QStringLiteral("audioProcessing/setEnabled"),
                                        QVariantMap{{QStringLiteral("enabled"), enabled}, {QStringLiteral("backendId"), backendId}});
    co_await calling;
}

// An engine without the extension, or one that refuses, reads as "no".
QCoro::Task<bool> askExtension(QString method, std::optional<QVariantMap> arguments) {
    QVariant reply;
    // These two error types alone turn into false; any other exception still reaches the caller.
    try {
        auto calling = WebRTC::invokeMethod(std::move(method), std::move(arguments));
        reply = co_await calling;
    } catch (const PlatformError&) {
        co_return false;
    } catch (const MissingPluginError&) {
        co_return false;
    }
    // Only a real bool counts. The text "true" or the number 1 would pass toBool(), but fails the
    // type check and gives false.
    co_return reply.typeId() == QMetaType::Bool && reply.toBool();
}

} // namespace

QCoro::Task<> QuietmereNativeAudio::enable(quietmere::QuietmereBackend backend) {
    auto setting = setIsolation(true, quietmere::backendId(backend));
    co_await setting;
}

QCoro::Task<> QuietmereNativeAudio::disable() {
    // There is no backend to choose when switching off, so the field is filled with 0.
    auto setting = setIsolation(false, 0);
    co_await setting;
}

QCoro::Task<bool> BelmiqVideoEffects::apply(QString trackId, std::optional<QByteArray> image, QString mode,
                                            double blurRadius) {
    // Without a track id the engine is not asked at all.
    if (trackId.isEmpty())
        co_return false;
    QVariantMap arguments{{QStringLiteral("trackId"), trackId}, {QStringLiteral("mode"), mode},
                          {QStringLiteral("blurRadius"), blurRadius}};
    // With no image the key is left out of the map rather than sent as null; an empty byte array
    // that is present is still sent.
    if (image)
        arguments.insert(QStringLiteral("image"), *image);
    auto asking = askExtension(QStringLiteral("videoTrack/setBackgroundEffect"), arguments);
    const bool applied = co_await asking;
    co_return applied;
}

QCoro::Task<bool> BelmiqVideoEffects::isSupported() {
    auto asking = askExtension(QStringLiteral("videoTrack/backgroundEffectSupported"), std::nullopt);
    const bool supported = co_await asking;
    co_return supported;
}

// A plain function, not a coroutine: the exception leaves the call itself, with no task to await.
void CameraUtils::setExposurePoint(double, double) {
    throw BridgeError("setExposurePoint only support for mobile devices!");
}

void CameraUtils::setFocusPoint(double, double) {
    throw BridgeError("setFocusPoint only support for mobile devices!");
}

void CameraUtils::setZoom(double) {
    throw BridgeError("setZoom only support for mobile devices!");
}

} // namespace rtcweave
