#include "rtcweave/native/gst_glue.h"

#include "rtcweave/native/device_switch.h"
#include "rtcweave/native/gst_peer.h"
#include "rtcweave/native/gst_webrtc_engine.h"

namespace rtcweave::native {

namespace {

const QString kDeviceEvents = QStringLiteral("RtcWeave.Event");

bool labelsBackCamera(const QString& label) {
    return label.contains(QLatin1String("back"), Qt::CaseInsensitive);
}

} // namespace

DeviceCatalog& GstWebRtcEngine::deviceCatalog() {
    if (!_deviceCatalog)
        _deviceCatalog = _options.devices ? _options.devices : std::make_shared<GstDeviceCatalog>(this);
    if (!_watchingDevices) {
        _watchingDevices = true;
        _deviceCatalog->watch([this] {
            _events.send(kDeviceEvents, {{QStringLiteral("event"), QStringLiteral("onDeviceChange")}});
        });
    }
    return *_deviceCatalog;
}

void GstWebRtcEngine::getSources(const QVariantMap&, belmiq::engine::MethodResult result) {
    QVariantList sources;
    for (const DeviceEntry& device : deviceCatalog().devices())
        sources.append(QVariantMap{{QStringLiteral("deviceId"), device.deviceId},
                                   {QStringLiteral("groupId"), QString()},
                                   {QStringLiteral("kind"), device.kind},
                                   {QStringLiteral("label"), device.label}});
    result.success(QVariantMap{{QStringLiteral("sources"), sources}});
}

// The capture reports the device it runs on ("deviceId", empty for the default) and the voice
// processing it applies.
QVariantMap GstWebRtcEngine::audioCaptureSettings(const LocalTrack& track, const QVariant& constraint) const {
    QVariantMap settings{{QStringLiteral("deviceId"), track.deviceId}};
    AudioProcessing::fromConstraints(constraint).writeTo(settings);
    return settings;
}

QString GstWebRtcEngine::cameraFacing(const QString& facingMode) {
    const bool back = facingMode == QLatin1String("environment");
    QString first;
    for (const DeviceEntry& device : deviceCatalog().devices()) {
        if (device.kind != QLatin1String("videoinput"))
            continue;
        if (labelsBackCamera(device.label) == back)
            return device.deviceId;
        if (first.isEmpty())
            first = device.deviceId;
    }
    return first;
}

// Remote audio plays on the chosen output from the next playout start on (a track that
// arrives, or `restartAudioPlayout`).
void GstWebRtcEngine::selectAudioOutput(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    _audioOutput = arguments.value(QStringLiteral("deviceId")).toString();
    result.success();
}

void GstWebRtcEngine::selectAudioInput(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    _audioInput = arguments.value(QStringLiteral("deviceId")).toString();
    result.success();
}

void GstWebRtcEngine::restartAudioPlayout(const QVariantMap&, belmiq::engine::MethodResult result) {
    for (auto& [id, p] : _peers)
        p->restartPlayout(_audioOutput);
    result.success();
}

// A captured track starts again on the device its new constraints name (a camera also by its
// facing), keeping its id, its senders and, for audio, its voice processing. Answers the track
// with its new settings.
void GstWebRtcEngine::mediaStreamTrackRestart(const QVariantMap& arguments, belmiq::engine::MethodResult result) {
    const QString trackId = arguments.value(QStringLiteral("trackId")).toString();
    const auto it = _tracks.find(trackId);
    if (it == _tracks.end())
        throw std::runtime_error("track not found");
    const QVariantMap constraints = arguments.value(QStringLiteral("constraints")).toMap();
    LocalTrack& track = *it;
    QString device = requestedDevice(constraints);
    if (track.kind == QLatin1String("audio")) {
        if (device == QLatin1String("default"))
            device.clear();
        track.deviceId = device.isEmpty() ? _audioInput : device;
        track.settings.insert(QStringLiteral("deviceId"), track.deviceId);
    } else {
        // The settings keep the device as asked: empty for a camera chosen by its facing.
        track.settings.insert(QStringLiteral("deviceId"), device);
        if (device.isEmpty())
            device = cameraFacing(constraints.value(QStringLiteral("facingMode")).toString());
        if (track.source == LocalTrack::Source::camera && device.isEmpty())
            throw std::runtime_error("no camera found");
        track.deviceId = device;
        track.settings.remove(QStringLiteral("facingMode"));
        if (constraints.contains(QStringLiteral("facingMode")))
            track.settings.insert(QStringLiteral("facingMode"), constraints.value(QStringLiteral("facingMode")));
        // A preview captures on its own: it is built again on the new device.
        for (auto& [textureId, renderer] : _renderers)
            if (renderer.preview && renderer.preview->trackId() == trackId) {
                renderer.preview.reset();
                showLocalStream(textureId, renderer);
            }
    }
    for (auto& [id, p] : _peers)
        p->restartCapture(track);
    result.success(localTrackMap(track));
}

} // namespace rtcweave::native
