/*
 * Drives one engine peer connection, known by its id. Requests go through call(), which adds the
 * id, and their replies are read with MapReader into descriptions, states and handles. In the
 * other direction the event subscription feeds handleEvent, which updates the cached states and
 * the remote streams and runs the owner's callbacks. Connection and signaling state are written
 * both by events and by the get methods, so the latest writer wins. The object can only exist once
 * the engine has given an id, which is why create() asks for that first.
 */
#include "rtcweave/peer_connection_native.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/sdp_redundant_audio.h"
#include "rtcweave/sdp_stereo_opus.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

namespace {

// Start of the label that call() hands to invokeWrapped, as in RTCPeerConnection::createOffer.
const QString kPc = QStringLiteral("RTCPeerConnection::");

// Sent by create() when its caller gives no constraints. A map that isn't empty replaces this one
// whole; the two are not merged.
QVariantMap defaultConnectionConstraints() {
    return {{QStringLiteral("mandatory"), QVariantMap()},
            {QStringLiteral("optional"), QVariantList{QVariantMap{{QStringLiteral("DtlsSrtpKeyAgreement"), true}}}}};
}

// create() stores these in the new connection, where createOffer falls back on them and
// createAnswer always sends them. Both flags are true so that an offer asks for audio and video
// even when this side sends neither.
QVariantMap offerConstraints() {
    return {{QStringLiteral("mandatory"),
             QVariantMap{{QStringLiteral("OfferToReceiveAudio"), true}, {QStringLiteral("OfferToReceiveVideo"), true}}},
            {QStringLiteral("optional"), QVariantList()}};
}

SessionDescription descriptionFrom(const QVariant& reply, const QString& what) {
    const MapReader r = MapReader::of(reply, what);
    return {r.string(QStringLiteral("sdp")), r.string(QStringLiteral("type"))};
}

// An invalid value, a null and an empty map all mean that no description is set. Any other reply
// has to read as a full description.
std::optional<SessionDescription> optionalDescription(const QVariant& reply, const QString& what) {
    if (!reply.isValid() || reply.isNull() || (reply.typeId() == QMetaType::QVariantMap && reply.toMap().isEmpty()))
        return std::nullopt;
    return descriptionFrom(reply, what);
}

} // namespace

// The position in the list is cast straight to the enum, so the names must stay in the enum's
// order: "connected" is found at index 2, and PeerConnectionState(2) is connected.
PeerConnectionState peerConnectionStateFrom(const QString& text) {
    static const QStringList names{QStringLiteral("new"), QStringLiteral("connecting"), QStringLiteral("connected"),
                                   QStringLiteral("disconnected"), QStringLiteral("failed"), QStringLiteral("closed")};
    const qsizetype index = names.indexOf(text);
    // Text that is not in the list gives index -1 and reads as closed.
    return index < 0 ? PeerConnectionState::closed : PeerConnectionState(index);
}

// The constraints given here go to the engine only. The new object keeps offerConstraints() for
// its later offers and answers, not these.
QCoro::Task<PeerConnectionPtr> RTCPeerConnectionNative::create(QVariantMap configuration, QVariantMap constraints) {
    const QVariantMap sentConstraints = constraints.isEmpty() ? defaultConnectionConstraints() : constraints;
    auto calling = WebRTC::invokeMethod(QStringLiteral("createPeerConnection"),
                                        QVariantMap{{QStringLiteral("configuration"), configuration},
                                                    {QStringLiteral("constraints"), sentConstraints}});
    const QVariant reply = co_await calling;
    // This id goes into every later request and into the name of the event channel.
    const QString id = MapReader::of(reply, QStringLiteral("createPeerConnection")).string(QStringLiteral("peerConnectionId"));
    co_return std::make_shared<RTCPeerConnectionNative>(id, offerConstraints());
}

// _id is declared before _events, so it is already filled when the channel name is built from it;
// the parameter id has been moved from by then. For the id "7" the channel is
// RtcWeave/peerConnectionEvent7. The handler holds a bare this, so the subscription must not
// outlive the object.
RTCPeerConnectionNative::RTCPeerConnectionNative(QString id, QVariantMap constraints)
    : _id(std::move(id))
    , _constraints(std::move(constraints))
    , _events(std::make_unique<ObjectEventSubscription>(
          QStringLiteral("RtcWeave/peerConnectionEvent") + _id,
          [this](const QString& event, const QVariantMap& map) { handleEvent(event, map); })) {}

// Makes no engine request of its own: releasing the engine's connection takes an awaited
// dispose().
RTCPeerConnectionNative::~RTCPeerConnectionNative() = default;

// The parameters are taken by value because the coroutine may still need them after the caller's
// temporaries are gone. The insert overwrites a peerConnectionId that is already in the map.
QCoro::Task<QVariant> RTCPeerConnectionNative::call(QString label, QString method, QVariantMap arguments) {
    arguments.insert(QStringLiteral("peerConnectionId"), _id);
    auto calling = invokeWrapped(kPc + label, std::move(method), std::move(arguments));
    const QVariant reply = co_await calling;
    co_return reply;
}

// Constraints given for one call replace the stored ones for that call and are not merged with
// them.
QCoro::Task<SessionDescription> RTCPeerConnectionNative::createOffer(std::optional<QVariantMap> constraints) {
    auto calling = call(QStringLiteral("createOffer"), QStringLiteral("createOffer"),
                        {{QStringLiteral("constraints"), constraints.value_or(_constraints)}});
    const QVariant reply = co_await calling;
    SessionDescription offer = descriptionFrom(reply, QStringLiteral("createOffer"));
    // Stereo is written in first, and the redundant audio step then works on that result. Both id
    // lists are read after the reply has come, so a track registered while the engine was working
    // still counts. The changes exist only in the returned text, so that is the one to hand to
    // setLocalDescription.
    offer.sdp = sdpWithRedundantAudio(sdpWithStereoOpus(offer.sdp, OpusStereoTrackIds::instance().ids()),
                                      RedundantAudioTrackIds::instance().ids());
    co_return offer;
}

// Unlike an offer, the answer is returned just as the engine wrote it, and the constraints can't
// be changed for a single call.
QCoro::Task<SessionDescription> RTCPeerConnectionNative::createAnswer() {
    auto calling = call(QStringLiteral("createAnswer"), QStringLiteral("createAnswer"),
                        {{QStringLiteral("constraints"), _constraints}});
    const QVariant reply = co_await calling;
    co_return descriptionFrom(reply, QStringLiteral("createAnswer"));
}

QCoro::Task<> RTCPeerConnectionNative::setLocalDescription(SessionDescription description) {
    auto calling = call(QStringLiteral("setLocalDescription"), QStringLiteral("setLocalDescription"),
                        {{QStringLiteral("description"), description.toMap()}});
    co_await calling;
}

QCoro::Task<> RTCPeerConnectionNative::setRemoteDescription(SessionDescription description) {
    auto calling = call(QStringLiteral("setRemoteDescription"), QStringLiteral("setRemoteDescription"),
                        {{QStringLiteral("description"), description.toMap()}});
    co_await calling;
}

// An empty result means the engine reported no description; it is not an error.
QCoro::Task<std::optional<SessionDescription>> RTCPeerConnectionNative::getLocalDescription() {
    auto calling = call(QStringLiteral("getLocalDescription"), QStringLiteral("getLocalDescription"));
    const QVariant reply = co_await calling;
    co_return optionalDescription(reply, QStringLiteral("getLocalDescription"));
}

QCoro::Task<std::optional<SessionDescription>> RTCPeerConnectionNative::getRemoteDescription() {
    auto calling = call(QStringLiteral("getRemoteDescription"), QStringLiteral("getRemoteDescription"));
    const QVariant reply = co_await calling;
    co_return optionalDescription(reply, QStringLiteral("getRemoteDescription"));
}

QCoro::Task<> RTCPeerConnectionNative::addCandidate(QVariantMap candidate) {
    auto calling = call(QStringLiteral("addCandidate"), QStringLiteral("addCandidate"), {{QStringLiteral("candidate"), candidate}});
    co_await calling;
}

QCoro::Task<> RTCPeerConnectionNative::restartIce() {
    auto calling = call(QStringLiteral("resartIce"), QStringLiteral("restartIce"));
    co_await calling;
}

QCoro::Task<> RTCPeerConnectionNative::setConfiguration(QVariantMap configuration) {
    auto calling = call(QStringLiteral("setConfiguration"), QStringLiteral("setConfiguration"),
                        {{QStringLiteral("configuration"), configuration}});
    co_await calling;
}

// An empty reply gives nullopt and leaves the cached state alone. Otherwise the cache is
// refreshed, but onConnectionState is not called: only events do that.
QCoro::Task<std::optional<PeerConnectionState>> RTCPeerConnectionNative::getConnectionState() {
    auto calling = call(QStringLiteral("getConnectionState"), QStringLiteral("getConnectionState"));
    const QVariant reply = co_await calling;
    if (!reply.isValid() || reply.isNull())
        co_return std::nullopt;
    _connectionState = peerConnectionStateFrom(MapReader::of(reply, QStringLiteral("getConnectionState")).string(QStringLiteral("state")));
    co_return _connectionState;
}

// Works like getConnectionState, except that the state is kept as the engine's text, so an unknown
// word passes through unchanged.
QCoro::Task<std::optional<QString>> RTCPeerConnectionNative::getSignalingState() {
    auto calling = call(QStringLiteral("getSignalingState"), QStringLiteral("getSignalingState"));
    const QVariant reply = co_await calling;
    if (!reply.isValid() || reply.isNull())
        co_return std::nullopt;
    _signalingState = MapReader::of(reply, QStringLiteral("getSignalingState")).string(QStringLiteral("state"));
    co_return _signalingState;
}

QCoro::Task<QList<StatsReport>> RTCPeerConnectionNative::getStats() {
    // The key is sent with an empty value, so the request names no single track.
    auto calling = call(QStringLiteral("getStats"), QStringLiteral("getStats"), {{QStringLiteral("trackId"), QVariant()}});
    const QVariant reply = co_await calling;
    co_return statsFromReply(reply);
}

// Both track and stream must be set, as their ids are read without a check. The one stream id
// travels as a list of one.
QCoro::Task<SenderPtr> RTCPeerConnectionNative::addTrack(TrackPtr track, StreamPtr stream) {
    auto calling = call(QStringLiteral("addTrack"), QStringLiteral("addTrack"),
                        {{QStringLiteral("trackId"), track->id}, {QStringLiteral("streamIds"), QStringList{stream->id}}});
    const QVariant reply = co_await calling;
    co_return RTCRtpSenderNative::fromMap(MapReader::of(reply, QStringLiteral("addTrack")).map(), _id);
}

QCoro::Task<bool> RTCPeerConnectionNative::removeTrack(SenderPtr sender) {
    auto calling = call(QStringLiteral("removeTrack"), QStringLiteral("removeTrack"), {{QStringLiteral("senderId"), sender->senderId}});
    const QVariant reply = co_await calling;
    const bool removed = MapReader::of(reply, QStringLiteral("removeTrack")).boolean(QStringLiteral("result"));
    // The handle lets go of its track only when the engine confirms the removal. After a false
    // answer it still holds the track.
    if (removed)
        sender->track.reset();
    co_return removed;
}

// Senders are not cached in this class, so each call asks the engine again; getReceivers works the
// same way.
QCoro::Task<QList<SenderPtr>> RTCPeerConnectionNative::getSenders() {
    auto calling = call(QStringLiteral("getSenders"), QStringLiteral("getSenders"));
    const QVariant reply = co_await calling;
    co_return sendersFromMaps(MapReader::of(reply, QStringLiteral("getSenders")).list(QStringLiteral("senders")), _id);
}

QCoro::Task<QList<ReceiverPtr>> RTCPeerConnectionNative::getReceivers() {
    auto calling = call(QStringLiteral("getReceivers"), QStringLiteral("getReceivers"));
    const QVariant reply = co_await calling;
    co_return receiversFromMaps(MapReader::of(reply, QStringLiteral("getReceivers")).list(QStringLiteral("receivers")), _id);
}

// The track may be null: an empty trackId is sent then, and mediaType is left to say what the
// transceiver carries.
QCoro::Task<TransceiverPtr> RTCPeerConnectionNative::addTransceiver(TrackPtr track, QString mediaType,
                                                                    RtpTransceiverInit init) {
    auto calling = call(QStringLiteral("addTransceiver"), QStringLiteral("addTransceiver"),
                        {{QStringLiteral("trackId"), track ? track->id : QString()},
                         {QStringLiteral("mediaType"), mediaType},
                         {QStringLiteral("transceiverInit"), init.toMap()}});
    const QVariant reply = co_await calling;
    co_return RTCRtpTransceiverNative::fromMap(MapReader::of(reply, QStringLiteral("addTransceiver")).map(), _id);
}

QCoro::Task<std::shared_ptr<RTCDataChannelNative>> RTCPeerConnectionNative::createDataChannel(QString label,
                                                                                             DataChannelInit init) {
    auto calling = call(QStringLiteral("createDataChannel"), QStringLiteral("createDataChannel"),
                        {{QStringLiteral("label"), label}, {QStringLiteral("dataChannelDict"), init.toMap()}});
    const QVariant reply = co_await calling;
    const MapReader r = MapReader::of(reply, QStringLiteral("createDataChannel"));
    // The engine's reply supplies id and weaveId, while the label is the caller's. No state is
    // passed, unlike for a channel that didOpenDataChannel announces as open.
    co_return std::make_shared<RTCDataChannelNative>(_id, label, r.integer(QStringLiteral("id")),
                                                     r.string(QStringLiteral("weaveId")));
}

// The event subscription stays alive, so state changes caused by closing can still be handled.
// dispose() is the step that ends it.
QCoro::Task<> RTCPeerConnectionNative::close() {
    auto calling = call(QStringLiteral("close"), QStringLiteral("peerConnectionClose"));
    co_await calling;
}

// Calls the engine directly, without the label that call() adds. The cached states and remote
// streams keep their last values.
QCoro::Task<> RTCPeerConnectionNative::dispose() {
    _events->cancel();
    auto calling = WebRTC::invokeMethod(QStringLiteral("peerConnectionDispose"),
                                        QVariantMap{{QStringLiteral("peerConnectionId"), _id}});
    co_await calling;
}

// Looks a stream up by id. With create set, a missing one is made without tracks, tagged with this
// connection's id and added to the list, so that the next event for the same id finds it.
StreamPtr RTCPeerConnectionNative::remoteStream(const QString& streamId, bool create) {
    for (const StreamPtr& stream : _remoteStreams)
        if (stream->id == streamId)
            return stream;
    if (!create)
        return nullptr;
    auto stream = std::make_shared<MediaStreamNative>();
    stream->id = streamId;
    stream->ownerTag = _id;
    _remoteStreams.append(stream);
    return stream;
}

// The event name selects one branch, and a name without a branch is ignored. Cached values are
// written before the callback runs, so a callback that reads connectionState() sees the new state.
// A callback that isn't set is skipped, but the cache is updated all the same.
void RTCPeerConnectionNative::handleEvent(const QString& event, const QVariantMap& map) {
    const MapReader r(map, event);
    if (event == QLatin1String("signalingState")) {
        _signalingState = r.string(QStringLiteral("state"));
    } else if (event == QLatin1String("peerConnectionState")) {
        _connectionState = peerConnectionStateFrom(r.string(QStringLiteral("state")));
        if (onConnectionState)
            onConnectionState(*_connectionState);
    } else if (event == QLatin1String("iceConnectionState")) {
        _iceConnectionState = r.string(QStringLiteral("state"));
        if (onIceConnectionState)
            onIceConnectionState(*_iceConnectionState);
    } else if (event == QLatin1String("onCandidate")) {
        const QVariantMap candidate = r.childMap(QStringLiteral("candidate"));
        if (onIceCandidate)
            onIceCandidate(candidate);
    } else if (event == QLatin1String("onAddStream")) {
        const QString streamId = r.string(QStringLiteral("streamId"));
        // The stream may be here already, because onAddTrack makes one when it comes first. It is
        // then kept as it is, and the track lists of this event are not read.
        if (!remoteStream(streamId, false)) {
            auto stream = std::make_shared<MediaStreamNative>();
            stream->id = streamId;
            stream->ownerTag = _id;
            stream->setMediaTracks(r.list(QStringLiteral("audioTracks")), r.list(QStringLiteral("videoTracks")));
            _remoteStreams.append(stream);
        }
    } else if (event == QLatin1String("onRemoveStream")) {
        const QString streamId = r.string(QStringLiteral("streamId"));
        // Drops the stream as a whole; onRemoveTrack is not called for the tracks it held.
        _remoteStreams.removeIf([&](const StreamPtr& s) { return s->id == streamId; });
    } else if (event == QLatin1String("onAddTrack")) {
        const TrackPtr track = MediaStreamTrackNative::fromMap(r.childMap(QStringLiteral("track")), _id);
        const StreamPtr stream = remoteStream(r.string(QStringLiteral("streamId")), true);
        // A new track replaces the first one of its kind. If a stream holds audio a1 and video v1
        // and audio a2 arrives, a1 is taken out and reported, a2 is added and v1 stays.
        const QList<TrackPtr>& sameKind = track->kind == QLatin1String("audio") ? stream->audioTracks : stream->videoTracks;
        if (!sameKind.isEmpty()) {
            // Copied out before the removal, so the callback still has the track when the stream
            // has let go of it.
            const TrackPtr old = sameKind.first();
            stream->removeTrack(old);
            if (onRemoveTrack)
                onRemoveTrack(stream, old);
        }
        stream->addTrack(track);
    } else if (event == QLatin1String("onRemoveTrack")) {
        const QString trackId = r.string(QStringLiteral("trackId"));
        // Walks a copy of the list, so a callback that leads to a change in _remoteStreams can't
        // upset the loop.
        for (const StreamPtr& stream : QList<StreamPtr>(_remoteStreams)) {
            for (const TrackPtr& track : stream->getTracks()) {
                // The search goes on after a match, so a track that sits in several streams is
                // removed from each of them.
                if (track->id != trackId)
                    continue;
                // Here the callback runs while the stream still holds the track; when onAddTrack
                // replaces a track, the callback runs after the removal.
                if (onRemoveTrack)
                    onRemoveTrack(stream, track);
                stream->removeTrack(track);
            }
        }
    } else if (event == QLatin1String("didOpenDataChannel")) {
        auto channel = std::make_shared<RTCDataChannelNative>(_id, r.string(QStringLiteral("label")),
                                                              r.integer(QStringLiteral("id")),
                                                              r.string(QStringLiteral("weaveId")), DataChannelState::open);
        if (onDataChannel)
            onDataChannel(channel);
    } else if (event == QLatin1String("onTrack")) {
        QList<StreamPtr> streams;
        // These streams are built from the event's own maps, without a lookup in _remoteStreams.
        for (const QVariant& item : r.list(QStringLiteral("streams")))
            streams.append(MediaStreamNative::fromMap(MapReader::of(item, QStringLiteral("stream")).map()));
        if (onTrack)
            onTrack({RTCRtpReceiverNative::fromMap(r.childMap(QStringLiteral("receiver")), _id), streams,
                     MediaStreamTrackNative::fromMap(r.childMap(QStringLiteral("track")), _id)});
    }
}

} // namespace rtcweave
