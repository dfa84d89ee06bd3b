#pragma once

#include "rtcweave/native/desktop_sources.h"
#include "rtcweave/native/engine_context.h"
#include "rtcweave/native/local_preview.h"
#include "rtcweave/native/media_library_start.h"

#include "engine/method_channel.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace rtcweave::native {

class GstPeer;

// The native engine behind `RtcWeave.Method` and the bridge's event channels, on GStreamer's
// webrtcbin. Registered with the plugin registrar while it lives; all of it runs on the Qt
// thread, and GStreamer's threads post to it.
class GstWebRtcEngine : public QObject, public EngineContext {
    Q_OBJECT
public:
    explicit GstWebRtcEngine(EngineOptions options = {});
    ~GstWebRtcEngine() override;

    // Starts GStreamer unless it has started or is starting (see EngineOptions::startMediaLibraryAtOnce).
    void startMediaLibrary() { _mediaLibrary.start(); }

    // Test hook: decoded remote audio (with EngineOptions::audioSink "appsink").
    void setRemoteAudioProbe(RemoteAudioProbe probe) { _probe = std::move(probe); }
    // Test hook: the peer connections not closed yet.
    std::size_t openPeerCount() const { return _peers.size(); }
    // Test hook: the video renderers not disposed yet.
    std::size_t openRendererCount() const { return _renderers.size(); }

    EventHub& events() override { return _events; }
    QObject* dispatcher() override { return this; }
    const EngineOptions& options() const override { return _options; }
    const LocalTrack* localTrack(const QString& trackId) const override;
    QString newId(const char* prefix) override;
    bool isolationEnabled() const override { return _isolation; }
    int isolationBackend() const override { return _isolationBackend; }
    QString audioOutput() const override { return _audioOutput; }
    const RemoteAudioProbe& remoteAudioProbe() const override { return _probe; }
    void videoFrame(const QString& trackId, const QImage& frame, double convertMs) override;
    void captureFrame(const QString& trackId, int width, int height) override;

private:
    // A texture and what it shows: a remote stream's video, or a local track's preview.
    struct Renderer {
        QString streamId;
        QString ownerTag;
        QString trackId; // the track drawn, once known
        QSize size;
        bool firstFrameRendered = false;
        std::unique_ptr<LocalPreview> preview;
    };
    // The frames a captured track's source delivered, and the first one's size.
    struct CaptureCount {
        qint64 frames = 0;
        int firstWidth = 0;
        int firstHeight = 0;
    };
    using Handler = void (GstWebRtcEngine::*)(const QVariantMap&, belmiq::engine::MethodResult);
    void listDesktopSources(const DesktopSourceTypes& types, std::function<void(QList<DesktopSource>, bool stale)> done);

    // Calls that come before GStreamer has started wait in order, without holding the Qt thread.
    void handle(const belmiq::engine::MethodCall& call, belmiq::engine::MethodResult result);
    void dispatch(const belmiq::engine::MethodCall& call, const belmiq::engine::MethodResult& result);
    GstPeer* peer(const QVariantMap& arguments) const;
    QVariantMap captureStream(const QVariantMap& constraints, bool display);
    void renderFrame(qint64 textureId, Renderer& renderer, const QString& trackId, const QImage& frame, double convertMs);
    void showLocalStream(qint64 textureId, Renderer& renderer);
    // The catalog, watched from its first use on: each change is told on the process events.
    DeviceCatalog& deviceCatalog();
    QVariantMap audioCaptureSettings(const LocalTrack& track, const QVariant& constraint) const;
    // The camera a facing mode asks for ("environment": one labelled as a back camera).
    QString cameraFacing(const QString& facingMode);
    void reportRenderStats();

    void initialize(const QVariantMap&, belmiq::engine::MethodResult);
    void createPeerConnection(const QVariantMap&, belmiq::engine::MethodResult);
    void peerConnectionClose(const QVariantMap&, belmiq::engine::MethodResult);
    void peerConnectionDispose(const QVariantMap&, belmiq::engine::MethodResult);
    void createOffer(const QVariantMap&, belmiq::engine::MethodResult);
    void createAnswer(const QVariantMap&, belmiq::engine::MethodResult);
    void setLocalDescription(const QVariantMap&, belmiq::engine::MethodResult);
    void setRemoteDescription(const QVariantMap&, belmiq::engine::MethodResult);
    void getLocalDescription(const QVariantMap&, belmiq::engine::MethodResult);
    void getRemoteDescription(const QVariantMap&, belmiq::engine::MethodResult);
    void addCandidate(const QVariantMap&, belmiq::engine::MethodResult);
    void restartIce(const QVariantMap&, belmiq::engine::MethodResult);
    void setConfiguration(const QVariantMap&, belmiq::engine::MethodResult);
    void getConnectionState(const QVariantMap&, belmiq::engine::MethodResult);
    void getSignalingState(const QVariantMap&, belmiq::engine::MethodResult);
    void getStats(const QVariantMap&, belmiq::engine::MethodResult);
    void addTrack(const QVariantMap&, belmiq::engine::MethodResult);
    void removeTrack(const QVariantMap&, belmiq::engine::MethodResult);
    void addTransceiver(const QVariantMap&, belmiq::engine::MethodResult);
    void getSenders(const QVariantMap&, belmiq::engine::MethodResult);
    void getReceivers(const QVariantMap&, belmiq::engine::MethodResult);
    void rtpSenderSetParameters(const QVariantMap&, belmiq::engine::MethodResult);
    void rtpSenderReplaceTrack(const QVariantMap&, belmiq::engine::MethodResult);
    void setCodecPreferences(const QVariantMap&, belmiq::engine::MethodResult);
    void getRtpReceiverCapabilities(const QVariantMap&, belmiq::engine::MethodResult);
    void createDataChannel(const QVariantMap&, belmiq::engine::MethodResult);
    void dataChannelSend(const QVariantMap&, belmiq::engine::MethodResult);
    void dataChannelGetBufferedAmount(const QVariantMap&, belmiq::engine::MethodResult);
    void getUserMedia(const QVariantMap&, belmiq::engine::MethodResult);
    void getDisplayMedia(const QVariantMap&, belmiq::engine::MethodResult);
    void getSources(const QVariantMap&, belmiq::engine::MethodResult);
    void selectAudioOutput(const QVariantMap&, belmiq::engine::MethodResult);
    void selectAudioInput(const QVariantMap&, belmiq::engine::MethodResult);
    void mediaStreamTrackRestart(const QVariantMap&, belmiq::engine::MethodResult);
    void restartAudioPlayout(const QVariantMap&, belmiq::engine::MethodResult);
    void mediaStreamTrackSetEnable(const QVariantMap&, belmiq::engine::MethodResult);
    void trackDispose(const QVariantMap&, belmiq::engine::MethodResult);
    void streamDispose(const QVariantMap&, belmiq::engine::MethodResult);
    void setVolume(const QVariantMap&, belmiq::engine::MethodResult);
    void createVideoRenderer(const QVariantMap&, belmiq::engine::MethodResult);
    void videoRendererSetSrcObject(const QVariantMap&, belmiq::engine::MethodResult);
    void videoRendererDispose(const QVariantMap&, belmiq::engine::MethodResult);
    void getDesktopSources(const QVariantMap&, belmiq::engine::MethodResult);
    void updateDesktopSources(const QVariantMap&, belmiq::engine::MethodResult);
    void getDesktopCaptureSize(const QVariantMap&, belmiq::engine::MethodResult);
    void getDesktopCaptureCapabilities(const QVariantMap&, belmiq::engine::MethodResult);
    void setAudioProcessing(const QVariantMap&, belmiq::engine::MethodResult);

    EngineOptions _options;
    EventHub _events;
    QHash<QString, Handler> _handlers;
    std::map<QString, std::unique_ptr<GstPeer>> _peers;
    QHash<QString, LocalTrack> _tracks;
    QHash<QString, QStringList> _streams;
    std::map<qint64, Renderer> _renderers;
    QHash<QString, CaptureCount> _captures;
    // The last listing of what can be shared, the base of the source events.
    QList<DesktopSource> _desktopSources;
    quint64 _desktopListings = 0;
    quint64 _appliedDesktopListing = 0;
    MediaLibraryStart _mediaLibrary;
    QTimer _renderStatsTimer;
    std::shared_ptr<DeviceCatalog> _deviceCatalog;
    bool _watchingDevices = false;
    QString _audioInput;
    QString _audioOutput;
    bool _isolation = false;
    int _isolationBackend = 0;
    qint64 _nextId = 1;
    RemoteAudioProbe _probe;
};

} // namespace rtcweave::native
