#include "tools/devserver/media_room_peer.h"

#include <QPointer>
#include <QtGlobal>

namespace belmiq::devserver {

namespace {

// Runs a step without waiting for it; the double only reports what fails.
QCoro::Task<> mediaPeerStep(QCoro::Task<> step, const char* what) {
    try {
        co_await std::move(step);
    } catch (const std::exception& error) {
        qWarning("[devserver] media %s failed: %s", what, error.what());
    }
}

QCoro::Task<> mediaPeerClose(std::unique_ptr<RoomTransport> transport) {
    co_await transport->close();
}

} // namespace

MediaRoomPeer::MediaRoomPeer(SendResponse send, QObject* parent) : QObject(parent), _send(std::move(send)) {}

MediaRoomPeer::~MediaRoomPeer() {
    if (_publisherSide)
        mediaPeerStep(mediaPeerClose(std::move(_publisherSide)), "close");
    if (_subscriberSide)
        mediaPeerStep(mediaPeerClose(std::move(_subscriberSide)), "close");
}

void MediaRoomPeer::handle(const room::SignalRequest& request) {
    switch (request.message_case()) {
    case room::SignalRequest::kOffer:
        mediaPeerStep(onOffer(request.offer()), "answer");
        break;
    case room::SignalRequest::kAnswer:
        mediaPeerStep(onAnswer(request.answer()), "subscriber answer");
        break;
    case room::SignalRequest::kTrickle:
        mediaPeerStep(onTrickle(request.trickle()), "candidate");
        break;
    default:
        break;
    }
}

QCoro::Task<std::unique_ptr<RoomTransport>> MediaRoomPeer::makeTransport(room::SignalTarget target) {
    QPointer<MediaRoomPeer> self(this);
    RoomTransport::SendDescription sendDescription = [self, target](const room::SessionDescription& description) {
        if (!self)
            return;
        room::SignalResponse response;
        // Our publisher side answers; our subscriber side offers.
        *(target == room::PUBLISHER ? response.mutable_answer() : response.mutable_offer()) = description;
        self->_send(response);
    };
    RoomTransport::SendCandidate sendCandidate = [self](const room::TrickleRequest& trickle) {
        if (!self)
            return;
        room::SignalResponse response;
        *response.mutable_trickle() = trickle;
        self->_send(response);
    };
    const QVariantMap configuration{{QStringLiteral("iceServers"), QVariantList()},
                                    {QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan")}};
    co_return co_await RoomTransport::create(target, configuration, std::move(sendDescription), std::move(sendCandidate));
}

QCoro::Task<> MediaRoomPeer::onOffer(room::SessionDescription offer) {
    QPointer<MediaRoomPeer> self(this);
    if (!_publisherSide) {
        if (_makingPublisherSide)
            co_return;
        _makingPublisherSide = true;
        std::unique_ptr<RoomTransport> transport = co_await makeTransport(room::PUBLISHER);
        if (!self) {
            co_await transport->close();
            co_return;
        }
        _publisherSide = std::move(transport);
        _publisherSide->connection()->onDataChannel = [self](const std::shared_ptr<rtcweave::RTCDataChannelNative>& c) {
            if (self)
                self->watch(c);
        };
        const QList<room::TrickleRequest> early = std::exchange(_early, {});
        for (const room::TrickleRequest& trickle : early) {
            if (trickle.target() == room::PUBLISHER)
                co_await _publisherSide->addRemoteCandidate(trickle);
            else
                _early.append(trickle);
        }
        if (!self)
            co_return;
        // The participant publishes: give it a subscriber connection too.
        mediaPeerStep(offerSubscriber(), "subscriber offer");
    }
    co_await _publisherSide->answerOffer(std::move(offer));
}

QCoro::Task<> MediaRoomPeer::offerSubscriber() {
    QPointer<MediaRoomPeer> self(this);
    if (_subscriberSide || _makingSubscriberSide)
        co_return;
    _makingSubscriberSide = true;
    std::unique_ptr<RoomTransport> transport = co_await makeTransport(room::SUBSCRIBER);
    if (!self) {
        co_await transport->close();
        co_return;
    }
    _subscriberSide = std::move(transport);
    const QString reliableLabel = QStringLiteral("_reliable");
    const QString lossyLabel = QStringLiteral("_lossy");
    const rtcweave::DataChannelInit ordered{true, -1, -1};
    const rtcweave::DataChannelInit unreliable{false, -1, 0};
    _reliable = co_await _subscriberSide->connection()->createDataChannel(reliableLabel, ordered);
    if (!self)
        co_return;
    _lossy = co_await _subscriberSide->connection()->createDataChannel(lossyLabel, unreliable);
    if (!self)
        co_return;
    connect(_reliable.get(), &rtcweave::RTCDataChannelNative::stateChanged, this, [this] { flush(true); });
    connect(_lossy.get(), &rtcweave::RTCDataChannelNative::stateChanged, this, [this] { flush(false); });
    co_await _subscriberSide->negotiate();
}

QCoro::Task<> MediaRoomPeer::onAnswer(room::SessionDescription answer) {
    if (_subscriberSide)
        co_await _subscriberSide->acceptAnswer(std::move(answer));
}

QCoro::Task<> MediaRoomPeer::onTrickle(room::TrickleRequest trickle) {
    RoomTransport* transport = trickle.target() == room::PUBLISHER ? _publisherSide.get() : _subscriberSide.get();
    if (!transport) {
        _early.append(trickle);
        co_return;
    }
    co_await transport->addRemoteCandidate(std::move(trickle));
}

void MediaRoomPeer::watch(const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel) {
    _incoming.append(channel);
    const bool reliable = channel->label() != QLatin1String("_lossy");
    connect(channel.get(), &rtcweave::RTCDataChannelNative::messageReceived, this,
            [this, reliable](const rtcweave::DataChannelMessage& message) {
                const QByteArray bytes = message.isBinary() ? message.binary() : message.text().toUtf8();
                room::DataPacket packet;
                if (packet.ParseFromArray(bytes.constData(), int(bytes.size())))
                    emit dataReceived(packet, reliable);
            });
}

void MediaRoomPeer::deliver(const room::DataPacket& packet, bool reliable) {
    (reliable ? _heldReliable : _heldLossy).append(packet);
    flush(reliable);
}

void MediaRoomPeer::flush(bool reliable) {
    const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel = reliable ? _reliable : _lossy;
    if (!channel || channel->state() != rtcweave::DataChannelState::open)
        return;
    for (const room::DataPacket& packet : std::exchange(reliable ? _heldReliable : _heldLossy, {})) {
        const std::string bytes = packet.SerializeAsString();
        mediaPeerStep(channel->send({QByteArray(bytes.data(), qsizetype(bytes.size()))}), "data delivery");
    }
}

} // namespace belmiq::devserver
