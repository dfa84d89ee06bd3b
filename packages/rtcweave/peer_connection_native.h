/*
 * Declares the handle for a single engine peer connection and the values it trades in. Instances
 * normally come from create(). Requests are coroutines to await, while news from the engine enters
 * through handleEvent and leaves through the std::function members, which stay empty until the
 * owner sets them. The plain state accessors return the last cached value and ask the engine
 * nothing.
 */
#pragma once

#include "rtcweave/data_channel_native.h"
#include "rtcweave/rtp_handles.h"

#include <QObject>

#include <memory>
#include <optional>

namespace rtcweave {

// toMap() writes the same two keys that are read back from a reply, so a description can go out as
// it came in.
struct SessionDescription {
    QString sdp;
    QString type;
    QVariantMap toMap() const { return {{QStringLiteral("sdp"), sdp}, {QStringLiteral("type"), type}}; }
};

// The order matters: peerConnectionStateFrom casts a list position to this enum, so a new state
// has to be added at the same place in both.
enum class PeerConnectionState { newState, connecting, connected, disconnected, failed, closed };
// The class below stores and reports ICE states as the engine's text, not as this enum; the same
// goes for SignalingState.
enum class IceConnectionState { newState, checking, connected, completed, failed, disconnected, closed, count };
enum class SignalingState { stable, haveLocalOffer, haveRemoteOffer, haveLocalPranswer, haveRemotePranswer, closed };

struct TrackEvent {
    std::shared_ptr<RTCRtpReceiverNative> receiver;
    QList<StreamPtr> streams;
    TrackPtr track;
};

PeerConnectionState peerConnectionStateFrom(const QString& text);

class RTCPeerConnectionNative {
public:
    static QCoro::Task<std::shared_ptr<RTCPeerConnectionNative>> create(QVariantMap configuration,
                                                                       QVariantMap constraints = {});
    // Has to be public for std::make_shared in create(). It subscribes to events for an id the
    // engine has already given out, and creates nothing in the engine.
    RTCPeerConnectionNative(QString id, QVariantMap constraints);
    ~RTCPeerConnectionNative();

    const QString& id() const { return _id; }
    // Empty until the first event or query has brought a state.
    std::optional<PeerConnectionState> connectionState() const { return _connectionState; }
    std::optional<QString> iceConnectionState() const { return _iceConnectionState; }
    std::optional<QString> signalingState() const { return _signalingState; }
    // A reference to the live list, which later events change. Take a copy to keep it across an
    // await.
    const QList<StreamPtr>& remoteStreams() const { return _remoteStreams; }

    // Called from within handleEvent, for each state event, even if the state is the same as
    // before.
    std::function<void(PeerConnectionState)> onConnectionState;
    std::function<void(const QString&)> onIceConnectionState;
    std::function<void(const QVariantMap& candidate)> onIceCandidate;
    std::function<void(const StreamPtr&, const TrackPtr&)> onRemoveTrack;
    std::function<void(const std::shared_ptr<RTCDataChannelNative>&)> onDataChannel;
    std::function<void(const TrackEvent&)> onTrack;

    QCoro::Task<SessionDescription> createOffer(std::optional<QVariantMap> constraints = std::nullopt);
    QCoro::Task<SessionDescription> createAnswer();
    QCoro::Task<> setLocalDescription(SessionDescription description);
    QCoro::Task<> setRemoteDescription(SessionDescription description);
    QCoro::Task<std::optional<SessionDescription>> getLocalDescription();
    QCoro::Task<std::optional<SessionDescription>> getRemoteDescription();
    QCoro::Task<> addCandidate(QVariantMap candidate);
    QCoro::Task<> restartIce();
    QCoro::Task<> setConfiguration(QVariantMap configuration);
    QCoro::Task<std::optional<PeerConnectionState>> getConnectionState();
    QCoro::Task<std::optional<QString>> getSignalingState();
    QCoro::Task<QList<StatsReport>> getStats();
    QCoro::Task<SenderPtr> addTrack(TrackPtr track, StreamPtr stream);
    QCoro::Task<bool> removeTrack(SenderPtr sender);
    QCoro::Task<QList<SenderPtr>> getSenders();
    QCoro::Task<QList<ReceiverPtr>> getReceivers();
    QCoro::Task<TransceiverPtr> addTransceiver(TrackPtr track, QString mediaType, RtpTransceiverInit init);
    QCoro::Task<std::shared_ptr<RTCDataChannelNative>> createDataChannel(QString label, DataChannelInit init);
    QCoro::Task<> close();
    // Ends the event subscription first, so nothing is handled once disposing has begun.
    QCoro::Task<> dispose();

    // The entry point for events: the subscription made in the constructor calls it.
    void handleEvent(const QString& event, const QVariantMap& map);

private:
    QCoro::Task<QVariant> call(QString label, QString method, QVariantMap arguments = {});
    StreamPtr remoteStream(const QString& streamId, bool create);

    QString _id;
    // Constraints for offers and answers, not the ones the connection was created with.
    QVariantMap _constraints;
    std::optional<PeerConnectionState> _connectionState;
    std::optional<QString> _iceConnectionState;
    std::optional<QString> _signalingState;
    QList<StreamPtr> _remoteStreams;
    // Declared last, so it is built after _id, which it needs, and destroyed before the members
    // its handler uses.
    std::unique_ptr<ObjectEventSubscription> _events;
};
using PeerConnectionPtr = std::shared_ptr<RTCPeerConnectionNative>;

} // namespace rtcweave
