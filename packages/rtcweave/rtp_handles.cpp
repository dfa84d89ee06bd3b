/*
 * Builds sender, receiver and transceiver handles from the maps the native side sends, and runs
 * their operations as asynchronous channel calls. Each handle keeps the id of its peer connection,
 * and its calls send that id along with the sender, transceiver or track id so that the native
 * side can find the object. Parsing runs from the outside in: a transceiver map holds a sender and
 * a receiver map, and these hold track and parameter maps. Both getStats methods share one call
 * and one reply parser.
 */
#include "rtcweave/rtp_handles.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

QList<StatsReport> statsFromReply(const QVariant& reply) {
    QList<StatsReport> reports;
    // No reply counts as no reports; any other reply has to be a map with a stats list.
    if (!reply.isValid() || reply.isNull())
        return reports;
    for (const QVariant& item : MapReader::of(reply, QStringLiteral("getStats")).list(QStringLiteral("stats"))) {
        const MapReader r = MapReader::of(item, QStringLiteral("report"));
        reports.append({r.string(QStringLiteral("id")), r.string(QStringLiteral("type")),
                        r.number(QStringLiteral("timestamp")), r.childMap(QStringLiteral("values"))});
    }
    return reports;
}

namespace {

// The label and arguments are taken by value because a coroutine may outlive the caller's
// temporaries.
QCoro::Task<QList<StatsReport>> statsCall(QString label, QVariantMap arguments) {
    auto calling = invokeWrapped(std::move(label), QStringLiteral("getStats"), std::move(arguments));
    const QVariant reply = co_await calling;
    co_return statsFromReply(reply);
}

// An empty track map stands for a sender without a track and gives null instead of being parsed.
TrackPtr trackOrNone(const QVariantMap& map, const QString& peerConnectionId) {
    if (map.isEmpty())
        return nullptr;
    return MediaStreamTrackNative::fromMap(map, peerConnectionId);
}

} // namespace

SenderPtr RTCRtpSenderNative::fromMap(const QVariantMap& map, const QString& peerConnectionId) {
    const MapReader r(map, QStringLiteral("sender"));
    auto sender = std::make_shared<RTCRtpSenderNative>();
    sender->peerConnectionId = peerConnectionId;
    sender->senderId = r.string(QStringLiteral("senderId"));
    sender->track = trackOrNone(r.childMap(QStringLiteral("track")), peerConnectionId);
    sender->parameters = RtpParameters::fromMap(r.childMap(QStringLiteral("rtpParameters")));
    // Read but not kept: the handle has no field for ownership.
    r.boolean(QStringLiteral("ownsTrack"));
    return sender;
}

// A null newTrack is allowed and is sent as an empty trackId. The handle must stay alive until the
// task ends, since its track is written after the reply.
QCoro::Task<> RTCRtpSenderNative::replaceTrack(TrackPtr newTrack) {
    auto calling = invokeWrapped(QStringLiteral("RTCRtpSenderNative::replaceTrack"), QStringLiteral("rtpSenderReplaceTrack"),
                                 QVariantMap{{QStringLiteral("peerConnectionId"), peerConnectionId},
                                             {QStringLiteral("rtpSenderId"), senderId},
                                             {QStringLiteral("trackId"), newTrack ? newTrack->id : QString()}});
    co_await calling;
    // Reached only when the call succeeded; if it throws, the handle still names the old track.
    track = std::move(newTrack);
}

QCoro::Task<bool> RTCRtpSenderNative::setParameters(RtpParameters newParameters) {
    // Stored before the call, unlike the track in replaceTrack, so the handle shows the new
    // parameters while the reply is pending and keeps them whatever the reply says.
    parameters = newParameters;
    auto calling = invokeWrapped(QStringLiteral("RTCRtpSenderNative::setParameters"), QStringLiteral("rtpSenderSetParameters"),
                                 QVariantMap{{QStringLiteral("peerConnectionId"), peerConnectionId},
                                             {QStringLiteral("rtpSenderId"), senderId},
                                             {QStringLiteral("parameters"), newParameters.toMap()}});
    const QVariant reply = co_await calling;
    // The result flag goes to the caller; a false result does not raise an error here.
    co_return MapReader::of(reply, QStringLiteral("rtpSenderSetParameters")).boolean(QStringLiteral("result"));
}

QCoro::Task<QList<StatsReport>> RTCRtpSenderNative::getStats() {
    QVariantMap arguments{{QStringLiteral("peerConnectionId"), peerConnectionId}};
    // Without a track the trackId key is left out, whereas the receiver's getStats sends the key
    // with an empty string.
    if (track)
        arguments.insert(QStringLiteral("trackId"), track->id);
    auto reading = statsCall(QStringLiteral("RTCRtpSenderNative::getStats"), arguments);
    const QList<StatsReport> reports = co_await reading;
    co_return reports;
}

ReceiverPtr RTCRtpReceiverNative::fromMap(const QVariantMap& map, const QString& peerConnectionId) {
    const MapReader r(map, QStringLiteral("receiver"));
    auto receiver = std::make_shared<RTCRtpReceiverNative>();
    receiver->peerConnectionId = peerConnectionId;
    // The track map goes to the parser even when empty: a receiver is expected to have a track, so
    // the shortcut of trackOrNone is not used.
    receiver->track = MediaStreamTrackNative::fromMap(r.childMap(QStringLiteral("track")), peerConnectionId);
    // The parameters and the receiverId are parsed but not stored, so a parsing exception from
    // either still stops the receiver from being built.
    RtpParameters::fromMap(r.childMap(QStringLiteral("rtpParameters")));
    r.string(QStringLiteral("receiverId"));
    return receiver;
}

QCoro::Task<QList<StatsReport>> RTCRtpReceiverNative::getStats() {
    auto reading = statsCall(QStringLiteral("RTCRtpReceiverNative::getStats"),
                             {{QStringLiteral("peerConnectionId"), peerConnectionId},
                              {QStringLiteral("trackId"), track ? track->id : QString()}});
    const QList<StatsReport> reports = co_await reading;
    co_return reports;
}

TransceiverPtr RTCRtpTransceiverNative::fromMap(const QVariantMap& map, const QString& peerConnectionId) {
    static const QStringList directions{QStringLiteral("sendrecv"), QStringLiteral("sendonly"),
                                        QStringLiteral("recvonly"), QStringLiteral("inactive"),
                                        QStringLiteral("stopped")};
    const MapReader r(map, QStringLiteral("transceiver"));
    auto transceiver = std::make_shared<RTCRtpTransceiverNative>();
    transceiver->peerConnectionId = peerConnectionId;
    // A missing id becomes an empty string, and setCodecPreferences would then send that empty
    // string as the transceiverId.
    transceiver->transceiverId = r.optionalString(QStringLiteral("transceiverId")).value_or(QString());
    // The direction is compared with the five known texts and then dropped; a reader who needs it
    // must add a field to the handle.
    if (!directions.contains(r.string(QStringLiteral("direction"))))
        r.fail(QStringLiteral("direction"), "a transceiver direction");
    r.optionalString(QStringLiteral("mid"));
    transceiver->sender = RTCRtpSenderNative::fromMap(r.childMap(QStringLiteral("sender")), peerConnectionId);
    // The receiver is parsed and let go, because the transceiver handle holds only its sender; an
    // exception from it still ends the whole parse.
    RTCRtpReceiverNative::fromMap(r.childMap(QStringLiteral("receiver")), peerConnectionId);
    return transceiver;
}

// The codecs are sent in the caller's order, which carries the preference.
QCoro::Task<> RTCRtpTransceiverNative::setCodecPreferences(QList<RtpCodecCapability> codecs) {
    QVariantList maps;
    for (const RtpCodecCapability& codec : codecs)
        maps.append(codec.toMap());
    auto calling = invokeWrapped(QStringLiteral("RTCRtpTransceiver::setCodecPreferences"), QStringLiteral("setCodecPreferences"),
                                 QVariantMap{{QStringLiteral("peerConnectionId"), peerConnectionId},
                                             {QStringLiteral("transceiverId"), transceiverId},
                                             {QStringLiteral("codecs"), maps}});
    co_await calling;
}

// An exception from one entry leaves the function, so the caller gets the full list or none of it.
QList<SenderPtr> sendersFromMaps(const QVariantList& maps, const QString& peerConnectionId) {
    QList<SenderPtr> senders;
    for (const QVariant& item : maps)
        senders.append(RTCRtpSenderNative::fromMap(MapReader::of(item, QStringLiteral("sender")).map(), peerConnectionId));
    return senders;
}

QList<ReceiverPtr> receiversFromMaps(const QVariantList& maps, const QString& peerConnectionId) {
    QList<ReceiverPtr> receivers;
    for (const QVariant& item : maps)
        receivers.append(RTCRtpReceiverNative::fromMap(MapReader::of(item, QStringLiteral("receiver")).map(), peerConnectionId));
    return receivers;
}

// Needs no peer connection, so it takes only the media kind. Of the reply, the codec list alone is
// returned.
QCoro::Task<QList<RtpCodecCapability>> getRtpReceiverCapabilities(QString kind) {
    auto calling = WebRTC::invokeMethod(QStringLiteral("getRtpReceiverCapabilities"), QVariantMap{{QStringLiteral("kind"), kind}});
    const QVariant reply = co_await calling;
    co_return capabilitiesFromMap(MapReader::of(reply, QStringLiteral("capabilities")).map());
}

} // namespace rtcweave
