#pragma once

#include "core/livekit/protocol/room_transport.h"
#include "rtcweave/data_channel_native.h"

#include <QObject>

#include <functional>
#include <memory>

namespace belmiq::devserver {

// The double's two connections with one participant: it answers the participant's publisher
// and reads the data packets sent on it, and offers a subscriber connection with its own
// reliable and lossy channels, on which packets of the others are delivered.
class MediaRoomPeer : public QObject {
    Q_OBJECT
public:
    using SendResponse = std::function<void(const room::SignalResponse& response)>;

    explicit MediaRoomPeer(SendResponse send, QObject* parent = nullptr);
    ~MediaRoomPeer() override;

    // Offers, answers and candidates of the participant.
    void handle(const room::SignalRequest& request);
    // Held until the subscriber's channel of that kind is open.
    void deliver(const room::DataPacket& packet, bool reliable);
    // The participant's publisher channels this side has taken up. A packet sent before the
    // engine hands a channel over is lost, so tests wait for both.
    int receivingChannels() const { return int(_incoming.size()); }

signals:
    void dataReceived(const belmiq::room::DataPacket& packet, bool reliable);

private:
    QCoro::Task<> onOffer(room::SessionDescription offer);
    QCoro::Task<> onAnswer(room::SessionDescription answer);
    QCoro::Task<> onTrickle(room::TrickleRequest trickle);
    QCoro::Task<> offerSubscriber();
    QCoro::Task<std::unique_ptr<RoomTransport>> makeTransport(room::SignalTarget target);
    void watch(const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel);
    void flush(bool reliable);

    SendResponse _send;
    std::unique_ptr<RoomTransport> _publisherSide;
    std::unique_ptr<RoomTransport> _subscriberSide;
    bool _makingPublisherSide = false;
    bool _makingSubscriberSide = false;
    QList<room::TrickleRequest> _early;
    std::shared_ptr<rtcweave::RTCDataChannelNative> _reliable;
    std::shared_ptr<rtcweave::RTCDataChannelNative> _lossy;
    QList<std::shared_ptr<rtcweave::RTCDataChannelNative>> _incoming;
    QList<room::DataPacket> _heldReliable;
    QList<room::DataPacket> _heldLossy;
};

} // namespace belmiq::devserver
