#pragma once

#include "core/livekit/protocol/room_transport.h"
#include "core/livekit/room_participant.h"
#include "rtcweave/data_channel_native.h"
#include "rtcweave/rtp_handles.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// A user data packet as it arrived from another participant.
struct RoomDataPacket {
    QByteArray payload;
    QString senderIdentity;
    QString topic;
    bool reliable = true;
};

// What one track's publication asks beyond the room's defaults: the audio settings of a share's
// sound, the size and simulcast layers a video declares.
struct RoomPublishOptions {
    std::optional<bool> audioDtx{};
    std::optional<bool> audioRed{};
    bool stereo = false;
    // Audio bit/s the sender may use at most (0: the room's own).
    int audioMaxBitrate = 0;
    // Video sent as one encoding of at most this many bit/s (0: the engine's own encodings).
    int videoMaxBitrate = 0;
    int width = 0;
    int height = 0;
    struct Layer {
        int width = 0;
        int height = 0;
        qint64 bitrateBps = 0;
    };
    // Smallest first.
    QList<Layer> layers{};
};

// The media half of one room connection: the publisher connection with its reliable and
// lossy data channels, the subscriber connection the server offers, publishing tracks and
// the data packets of both channels. Made afresh for every join; a rejoin makes a new one.
class RoomMediaSession : public QObject {
    Q_OBJECT
public:
    using SendRequest = std::function<void(const room::SignalRequest& request)>;

    explicit RoomMediaSession(SendRequest send, QObject* parent = nullptr);
    ~RoomMediaSession() override;

    // Creates the publisher with its data channels and offers it; completes once the publisher
    // is connected and the subscriber the server offers has opened its two data channels, so
    // packets flow both ways from then on. Fails with RoomConnectError.
    QCoro::Task<> start(room::JoinResponse join, qint64 timeoutMs);
    // How audio tracks are announced: discontinuous transmission and redundant audio.
    void setAudioPublish(bool dtx, bool red) {
        _audioDtx = dtx;
        _audioRed = red;
    }
    // The signalling frames that concern the connections.
    void handle(const room::SignalResponse& response);

    // Announces the track, waits for the server's published answer, adds it to the publisher
    // and offers again. Gives the server's description of the track.
    QCoro::Task<room::TrackInfo> publishTrack(rtcweave::TrackPtr track, rtcweave::StreamPtr stream,
                                              RoomTrackSource source, QString name, bool muted,
                                              qint64 timeoutMs, RoomPublishOptions options = {});
    // Stops sending the track and offers again: its section goes inactive, which is how the
    // server learns that the publication is gone (the protocol has no request for it).
    QCoro::Task<> unpublishTrack(rtcweave::TrackPtr track);
    // The publisher's sender of the track, or null.
    QCoro::Task<rtcweave::SenderPtr> senderOf(rtcweave::TrackPtr track);
    // The subscriber's receiver of a received track, or null.
    QCoro::Task<rtcweave::ReceiverPtr> receiverOf(rtcweave::TrackPtr track);
    // On the reliable or the lossy channel; to everyone when `destinations` is empty.
    QCoro::Task<> publishData(QByteArray payload, bool reliable, QString topic, QStringList destinations,
                              QString senderIdentity);
    QCoro::Task<> close();

signals:
    void dataReceived(const belmiq::RoomDataPacket& packet);
    // A remote track arrived on the subscriber; the stream id names "<participant sid>|<track sid>".
    void remoteTrackAdded(const QString& participantSid, const QString& trackSid, const rtcweave::TrackPtr& track);
    void publishAnswered();
    void subscriberReady();
    void incomingChannelsChanged();
    // A connection failed (or was closed by the engine) after the session had started: the
    // signalling may still be up, but no media flow any more.
    void mediaFailed(const QString& why);

private:
    void watchForFailure(RoomTransport* transport);
    void watchChannelForFailure(const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel);
    void reportFailure(const QString& why);
    void describeVideoPublish(room::AddTrackRequest& add, const RoomPublishOptions& options);
    QCoro::Task<> applyAudioEncoding(rtcweave::TrackPtr track, int maxBitrate, bool dtx);
    QCoro::Task<> capVideoEncoding(rtcweave::TrackPtr track, int maxBitrate);
    QCoro::Task<> onOffer(room::SessionDescription offer);
    QCoro::Task<> onAnswer(room::SessionDescription answer);
    QCoro::Task<> onTrickle(room::TrickleRequest trickle);
    void watchChannel(const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel);
    bool incomingChannelsOpen() const;
    void sendDescription(bool offer, const room::SessionDescription& description);
    void sendCandidate(const room::TrickleRequest& trickle);
    QVariantMap configuration() const;

    SendRequest _send;
    room::JoinResponse _join;
    std::unique_ptr<RoomTransport> _publisher;
    std::unique_ptr<RoomTransport> _subscriber;
    bool _subscriberPending = false;
    QList<room::TrickleRequest> _earlySubscriberCandidates;
    std::shared_ptr<rtcweave::RTCDataChannelNative> _reliable;
    std::shared_ptr<rtcweave::RTCDataChannelNative> _lossy;
    QList<std::shared_ptr<rtcweave::RTCDataChannelNative>> _incoming;
    QHash<QString, room::TrackInfo> _publishedByCid;
    bool _closed = false;
    bool _started = false;
    bool _failed = false;
    bool _audioDtx = true;
    bool _audioRed = true;
};

} // namespace belmiq
