#pragma once

#include "rtcweave/native/device_catalog.h"
#include "rtcweave/native/event_hub.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace rtcweave::native {

// How the engine captures and plays. The defaults are the real devices; tests use live test
// sources and keep decoded audio in the process.
struct EngineOptions {
    // Gather host candidates on 127.0.0.1 only (two peers of one process).
    bool loopbackIce = false;
    // A sine tone of `testToneHz` for the microphone, a test pattern for camera and screen.
    bool testSources = false;
    double testToneHz = 440.0;
    // Element that plays remote audio; "appsink" keeps the samples for `onRemoteAudio`.
    QString audioSink = QStringLiteral("autoaudiosink");
    // How often each video renderer reports how its frames were drawn.
    int renderStatsIntervalMs = 1000;
    // The devices listed and watched; null for GStreamer's device monitor.
    std::shared_ptr<DeviceCatalog> devices = nullptr;
    // Above 0: every sentPacketLossEvery-th RTP packet a connection sends is lost on its way.
    int sentPacketLossEvery = 0;
    // GStreamer starts with the engine; when false, on startMediaLibrary() or the first call.
    bool startMediaLibraryAtOnce = true;
};

// A captured track: what the engine builds into a peer connection when the track is sent.
struct LocalTrack {
    // systemSound records what the computer plays (a display capture's sound).
    enum class Source { microphone, testTone, systemSound, camera, screen, testPattern };
    QString id;
    QString kind;
    QString label;
    Source source = Source::microphone;
    QString deviceId;
    bool cursor = true;
    int targetWidth = 0;
    int targetHeight = 0;
    double volume = 1.0;
    bool enabled = true;
    QVariantMap settings;
};

// Mono float samples of a remote audio track, delivered on the Qt thread.
using RemoteAudioProbe = std::function<void(const QString& trackId, const float* samples, int count, int rate)>;

// What a peer connection reaches of the engine.
class EngineContext {
public:
    virtual ~EngineContext() = default;
    virtual EventHub& events() = 0;
    // The Qt-thread object that GStreamer threads post their work to; outlives every peer.
    virtual QObject* dispatcher() = 0;
    virtual const EngineOptions& options() const = 0;
    virtual const LocalTrack* localTrack(const QString& trackId) const = 0;
    virtual QString newId(const char* prefix) = 0;
    virtual bool isolationEnabled() const = 0;
    virtual int isolationBackend() const = 0;
    // The output device chosen for remote audio; empty for the default.
    virtual QString audioOutput() const = 0;
    virtual const RemoteAudioProbe& remoteAudioProbe() const = 0;
    // A decoded frame of a remote video track, on the Qt thread, with the time it took to
    // turn it into an image.
    virtual void videoFrame(const QString& trackId, const QImage& frame, double convertMs) = 0;
    // A frame left the source of a captured video track (width and height as captured).
    virtual void captureFrame(const QString& trackId, int width, int height) = 0;
};

} // namespace rtcweave::native
