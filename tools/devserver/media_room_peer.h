#pragma once

#include "core/livekit/protocol/room_signal.pb.h"
#include "tools/devserver/media_room_webrtc.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

namespace belmiq::devserver {

// The double's two connections with one participant: it answers the participant's publisher,
// reads the data packets sent on it and hands on the RTP of the tracks it carries; and it offers
// a subscriber connection with its own reliable and lossy channels, on which packets and the
// tracks of the others are delivered, offering again whenever a track is added.
class MediaRoomPeer : public QObject {
    Q_OBJECT
public:
    using SendResponse = std::function<void(const room::SignalResponse& response)>;

    explicit MediaRoomPeer(SendResponse send, QObject* parent = nullptr);
    ~MediaRoomPeer() override;

    // Offers the subscriber connection (with GStreamer started in the process).
    void start();
    // Offers, answers and candidates of the participant.
    void handle(const room::SignalRequest& request);
    // Held until the subscriber's channel of that kind is open.
    void deliver(const room::DataPacket& packet, bool reliable);
    // Sends another participant's track to this one, in a stream named "<participant sid>|<track sid>".
    void forward(const std::shared_ptr<MediaRoomFanout>& fanout, const QString& kind, const QString& streamId);
    // Of a track sent in simulcast layers, forwards the layer `rid` in that stream from now on.
    void forwardLayer(const QString& streamId, const QString& rid);
    // Ends the forwarding of that stream: its section goes inactive, for a later track to use again.
    void stopForwarding(const QString& streamId);
    // The sections the subscriber connection has made to forward tracks in, in use or free.
    int forwardingSections() const { return _subscriberSide ? _subscriberSide->sendingSections() : 0; }
    // The participant's publisher channels this side has taken up. A packet sent before the
    // engine hands a channel over is lost, so tests wait for both.
    int receivingChannels() const { return int(_incoming.size()); }
    // The tracks the participant's last publisher offer still sends, by their stream track ids.
    QStringList offeredTracks() const { return _sentTrackOfMid.values(); }
    // Ends both connections' data channels without a word on the signalling, as a media path
    // that broke does; the participant's later offers and candidates go nowhere.
    void cut();

signals:
    void dataReceived(const belmiq::room::DataPacket& packet, bool reliable);
    // The RTP of a track the participant publishes has started to arrive; `trackId` is the
    // client's own id of the track, as the offer's section names it (empty when it names none).
    void trackArrived(const QString& kind, const QString& trackId,
                      const std::shared_ptr<belmiq::devserver::MediaRoomFanout>& fanout);
    // The participant's latest offer no longer sends the section of a track it sent before
    // (inactive or recvonly, as a removed track's section is); `trackId` is the client's id of it.
    void trackStopped(const QString& trackId);

private:
    // The track a simulcast section sends and the fanout standing for it.
    struct Layered {
        QString trackId;
        std::weak_ptr<MediaRoomFanout> fanout;
    };
    struct Forward {
        std::shared_ptr<MediaRoomFanout> fanout;
        QString kind;
        QString streamId;
    };

    void onOffer(const room::SessionDescription& offer);
    void onAnswer(const room::SessionDescription& answer);
    void onTrickle(const room::TrickleRequest& trickle);
    void startSubscriber();
    void offerSubscriber();
    void sendCandidate(room::SignalTarget target, int mline, const QString& candidate);
    void noteStoppedSections(const QString& offer);
    void watch(const std::shared_ptr<MediaRoomChannel>& channel);
    void flush(bool reliable);

    SendResponse _send;
    // The publisher's latest offer: its sections name the tracks whose RTP arrives.
    QString _publisherOffer;
    // The subscriber's latest offer: candidates name their section by its mid, so those gathered
    // before the first offer is made wait for it.
    QString _subscriberOffer;
    QList<std::pair<int, QString>> _heldSubscriberCandidates;
    QHash<QString, Layered> _layeredOfMid;
    // The client's track id of each publisher section that has sent, by mid.
    QHash<QString, QString> _sentTrackOfMid;
    std::unique_ptr<MediaRoomWebrtc> _publisherSide;
    std::unique_ptr<MediaRoomWebrtc> _subscriberSide;
    // An offer is out; another one asked for meanwhile follows its answer.
    bool _offering = false;
    bool _offerAgain = false;
    bool _cut = false;
    QList<Forward> _waitingForwards;
    std::unique_ptr<MediaRoomChannel> _reliable;
    std::unique_ptr<MediaRoomChannel> _lossy;
    QList<std::shared_ptr<MediaRoomChannel>> _incoming;
    QList<room::DataPacket> _heldReliable;
    QList<room::DataPacket> _heldLossy;
};

} // namespace belmiq::devserver
