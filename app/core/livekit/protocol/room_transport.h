#pragma once

#include "core/livekit/protocol/room_signal.pb.h"
#include "rtcweave/peer_connection_native.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace belmiq {

// One peer connection of a room, on either side of the signalling: it offers or answers,
// trickles its candidates out as signalling requests or responses of its target, and holds
// remote candidates back until the remote description is set. The room client and the
// devserver's double both use it.
class RoomTransport : public QObject {
    Q_OBJECT
public:
    using SendDescription = std::function<void(const room::SessionDescription& description)>;
    using SendCandidate = std::function<void(const room::TrickleRequest& trickle)>;

    // Fails with the bridge's error when the engine cannot make the connection.
    static QCoro::Task<std::unique_ptr<RoomTransport>> create(room::SignalTarget target, QVariantMap configuration,
                                                              SendDescription sendDescription,
                                                              SendCandidate sendCandidate);
    ~RoomTransport() override;

    room::SignalTarget target() const { return _target; }
    const rtcweave::PeerConnectionPtr& connection() const { return _connection; }
    bool isConnected() const;

    // Makes and sends an offer; asked again while one is out, it offers once more after the answer.
    QCoro::Task<> negotiate();
    QCoro::Task<> acceptAnswer(room::SessionDescription answer);
    // Sets the offer and sends the answer.
    QCoro::Task<> answerOffer(room::SessionDescription offer);
    QCoro::Task<> addRemoteCandidate(room::TrickleRequest trickle);
    QCoro::Task<> close();

    // "{"candidate", "sdpMid", "sdpMLineIndex"}" as the signalling carries it.
    static std::string candidateText(const QVariantMap& candidate);
    static QVariantMap candidateFromText(const std::string& text);

signals:
    void connectionStateChanged(rtcweave::PeerConnectionState state);

private:
    RoomTransport(room::SignalTarget target, rtcweave::PeerConnectionPtr connection, SendDescription sendDescription,
                  SendCandidate sendCandidate);
    QCoro::Task<> flushCandidates();

    room::SignalTarget _target;
    rtcweave::PeerConnectionPtr _connection;
    SendDescription _sendDescription;
    SendCandidate _sendCandidate;
    bool _remoteSet = false;
    bool _offering = false;
    bool _offerAgain = false;
    bool _closed = false;
    QList<QVariantMap> _pendingCandidates;
};

} // namespace belmiq
