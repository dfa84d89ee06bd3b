#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>

namespace belmiq {

struct MediaTrack {
    QString id;
    QString kind; // "audio" or "video"
};

struct MediaStream {
    QString id;
    QList<MediaTrack> audioTracks;
    QList<MediaTrack> videoTracks;
    // Audio tracks, then video tracks.
    QList<MediaTrack> tracks() const { return audioTracks + videoTracks; }
};

struct SessionDescription {
    QString sdp;
    QString type; // "offer" or "answer"
};

struct StatsReport {
    QString id;
    QString type;
    QVariantMap values;
};

struct MediaBridgeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One peer connection of the media bridge.
class PeerConnection {
public:
    virtual ~PeerConnection() = default;

    virtual QCoro::Task<> addTrack(MediaTrack track, MediaStream stream) = 0;
    virtual QCoro::Task<SessionDescription> createOffer() = 0;
    virtual QCoro::Task<SessionDescription> createAnswer() = 0;
    virtual QCoro::Task<> setLocalDescription(SessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(SessionDescription description) = 0;
    virtual QCoro::Task<> addCandidate(QVariantMap candidate) = 0;
    virtual QCoro::Task<QList<StatsReport>> getStats() = 0;
    // The tracks this connection receives.
    virtual QCoro::Task<QList<MediaTrack>> getReceivers() = 0;
    virtual void close() = 0;

    std::function<void(const QVariantMap& candidate)> onIceCandidate;
    std::function<void(const QList<MediaStream>& streams)> onTrack;
};

// The media engine's calls that voice and the microphone test make: capture, peer
// connections, stream and track control, playback volume.
class MediaBridge {
public:
    virtual ~MediaBridge() = default;

    // The app's bridge unless a test installed another one.
    static MediaBridge& instance();
    // Not owning; nullptr restores the app's bridge.
    static void setInstance(MediaBridge* bridge);

    virtual QCoro::Task<MediaStream> getUserMedia(QVariantMap constraints) = 0;
    virtual QCoro::Task<std::shared_ptr<PeerConnection>> createPeerConnection(QVariantMap configuration) = 0;
    virtual void disposeStream(const QString& streamId) = 0;
    virtual void stopTrack(const QString& trackId) = 0;
    virtual void setTrackEnabled(const QString& trackId, bool enabled) = 0;
    virtual QCoro::Task<> setVolume(QString trackId, double volume) = 0;
};

// Sets a remote audio track's playback volume without waiting; a failure is only printed.
void setTrackVolume(const QString& trackId, const MediaTrack& track, double volume);

} // namespace belmiq
