/*
 * Drives one WebRTC peer connection through its offer, answer and candidate exchange as
 * coroutines. Descriptions and candidates leave through the two callbacks given to create(), and
 * the remote ones come in through acceptAnswer(), answerOffer() and addRemoteCandidate(). Remote
 * candidates that arrive too early wait in a list, which flushCandidates() empties once the remote
 * description is set. The object may be destroyed while a coroutine is suspended, so methods that
 * use members after a wait hold a QPointer and stop when it is null or close() has run.
 */
#include "core/livekit/protocol/room_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace belmiq {

namespace {

rtcweave::SessionDescription bridgeDescription(const room::SessionDescription& description) {
    return {QString::fromStdString(description.sdp()), QString::fromStdString(description.type())};
}

room::SessionDescription signalDescription(const rtcweave::SessionDescription& description) {
    room::SessionDescription out;
    out.set_type(description.type.toStdString());
    out.set_sdp(description.sdp.toStdString());
    return out;
}

} // namespace

QCoro::Task<std::unique_ptr<RoomTransport>> RoomTransport::create(room::SignalTarget target, QVariantMap configuration,
                                                                  SendDescription sendDescription,
                                                                  SendCandidate sendCandidate) {
    rtcweave::PeerConnectionPtr connection = co_await rtcweave::RTCPeerConnectionNative::create(configuration);
    co_return std::unique_ptr<RoomTransport>(
        new RoomTransport(target, std::move(connection), std::move(sendDescription), std::move(sendCandidate)));
}

RoomTransport::RoomTransport(room::SignalTarget target, rtcweave::PeerConnectionPtr connection,
                             SendDescription sendDescription, SendCandidate sendCandidate)
    : _target(target), _connection(std::move(connection)), _sendDescription(std::move(sendDescription)),
      _sendCandidate(std::move(sendCandidate)) {
    QPointer<RoomTransport> self(this);
    // The connection is shared and can outlive this object, so the callbacks hold a weak pointer,
    // and the destructor takes them off again.
    _connection->onIceCandidate = [self](const QVariantMap& candidate) {
        if (!self || self->_closed)
            return;
        room::TrickleRequest trickle;
        trickle.set_candidateinit(candidateText(candidate));
        trickle.set_target(self->_target);
        self->_sendCandidate(trickle);
    };
    _connection->onConnectionState = [self](rtcweave::PeerConnectionState state) {
        if (self)
            emit self->connectionStateChanged(state);
    };
}

RoomTransport::~RoomTransport() {
    _connection->onIceCandidate = nullptr;
    _connection->onConnectionState = nullptr;
}

bool RoomTransport::isConnected() const {
    return _connection->connectionState() == rtcweave::PeerConnectionState::connected;
}

QCoro::Task<> RoomTransport::negotiate() {
    // One offer is out at a time: _offering stays set until acceptAnswer() or a failed offer step
    // clears it. Calls made in between, however many, fold into the single _offerAgain flag.
    if (_offering) {
        _offerAgain = true;
        co_return;
    }
    QPointer<RoomTransport> self(this);
    _offering = true;
    try {
        const rtcweave::SessionDescription offer = co_await _connection->createOffer();
        if (!self || _closed)
            co_return;
        co_await _connection->setLocalDescription(offer);
        if (!self || _closed)
            co_return;
        _sendDescription(signalDescription(offer));
    } catch (...) {
        if (self)
            _offering = false;
        throw;
    }
}

QCoro::Task<> RoomTransport::acceptAnswer(room::SessionDescription answer) {
    QPointer<RoomTransport> self(this);
    co_await _connection->setRemoteDescription(bridgeDescription(answer));
    if (!self || _closed)
        co_return;
    _remoteSet = true;
    _offering = false;
    co_await flushCandidates();
    // The exchange comes last so that a destroyed object is not touched, and it clears the request
    // before the new offer starts. Three negotiate() calls made during one offer thus lead to one
    // further offer.
    if (!self || _closed || !std::exchange(_offerAgain, false))
        co_return;
    co_await negotiate();
}

QCoro::Task<> RoomTransport::answerOffer(room::SessionDescription offer) {
    QPointer<RoomTransport> self(this);
    co_await _connection->setRemoteDescription(bridgeDescription(offer));
    if (!self || _closed)
        co_return;
    // Set before the answer is made, so candidates that arrive during the waits below go straight
    // to the connection; those that came earlier are flushed after the answer is sent.
    _remoteSet = true;
    const rtcweave::SessionDescription answer = co_await _connection->createAnswer();
    if (!self || _closed)
        co_return;
    co_await _connection->setLocalDescription(answer);
    if (!self || _closed)
        co_return;
    _sendDescription(signalDescription(answer));
    co_await flushCandidates();
}

QCoro::Task<> RoomTransport::addRemoteCandidate(room::TrickleRequest trickle) {
    const QVariantMap candidate = candidateFromText(trickle.candidateinit());
    // Text that is no JSON object becomes an empty map, so it is dropped here together with an
    // empty candidate.
    if (candidate.value(QStringLiteral("candidate")).toString().isEmpty())
        co_return;
    if (!_remoteSet) {
        _pendingCandidates.append(candidate);
        co_return;
    }
    co_await _connection->addCandidate(candidate);
}

QCoro::Task<> RoomTransport::flushCandidates() {
    QPointer<RoomTransport> self(this);
    while (self && !_closed && !_pendingCandidates.isEmpty()) {
        // Taken out before the wait, so that another flush running meanwhile cannot add the same
        // candidate again.
        const QVariantMap candidate = _pendingCandidates.takeFirst();
        co_await _connection->addCandidate(candidate);
    }
}

QCoro::Task<> RoomTransport::close() {
    // The first call does the work; a later one returns at once and does not wait for the disposal
    // to finish.
    if (std::exchange(_closed, true))
        co_return;
    // The local copy keeps the connection alive through dispose(), even if this object is
    // destroyed meanwhile.
    const rtcweave::PeerConnectionPtr connection = _connection;
    connection->onIceCandidate = nullptr;
    connection->onConnectionState = nullptr;
    co_await connection->dispose();
}

std::string RoomTransport::candidateText(const QVariantMap& candidate) {
    return QJsonDocument(QJsonObject::fromVariantMap(candidate)).toJson(QJsonDocument::Compact).toStdString();
}

QVariantMap RoomTransport::candidateFromText(const std::string& text) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

} // namespace belmiq
