/*
 * Serves one participant's media on the server side over two WebRTC connections: one answers the
 * participant's own offers and takes in its tracks and data, the other is offered by the server
 * and carries other participants' tracks and data out. Signalling requests enter through handle()
 * and replies leave through the _send callback, while arriving tracks, stopped tracks and data
 * packets are emitted as signals. The stored texts of both offers are shared state: candidates,
 * track ids, header extension ids and simulcast layers are looked up in them, so each is stored
 * before the events that need it. Tracks, packets and candidates that come too early wait in lists
 * until their connection, channel or offer exists.
 */
#include "tools/devserver/media_room_peer.h"

#include "core/livekit/protocol/room_transport.h"

namespace belmiq::devserver {

namespace {

const QLatin1String kAudioLevelUri("urn:ietf:params:rtp-hdrext:ssrc-audio-level");
const QLatin1String kMidUri("urn:ietf:params:rtp-hdrext:sdes:mid");
const QLatin1String kRtpStreamIdUri("urn:ietf:params:rtp-hdrext:sdes:rtp-stream-id");

// The rids the offer's section `mid` sends in simulcast ("a=simulcast:send q;h;f"), in that
// order; of alternatives ("q,x") the first, without a paused mark ("~q"). Empty for a section
// sent in one stream.
QStringList simulcastRidsOfSection(const QString& sdp, const QString& mid) {
    // A section's attributes may stand before or after its a=mid line, so values are collected
    // from each "m=" on and thrown away at the next one unless the mid matched meanwhile. The
    // final check of inSection covers a mid that never occurred. The two functions that follow
    // search the same way.
    bool inSection = false;
    QStringList rids;
    for (const QString& line : QString(sdp).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection)
                break;
            rids.clear();
        } else if (line == QLatin1String("a=mid:") + mid) {
            inSection = true;
        } else if (line.startsWith(QLatin1String("a=simulcast:send "))) {
            rids.clear();
            // The prefix is 17 characters long. "a=simulcast:send q,x;~h;f recv z" leaves
            // "q,x;~h;f" up to the next space, which gives q, h and f.
            for (const QString& group : line.mid(17).section(QLatin1Char(' '), 0, 0).split(QLatin1Char(';')))
                if (const QString rid = group.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('~'));
                    !rid.isEmpty())
                    rids << rid;
        }
    }
    return inSection ? rids : QStringList();
}

// The track id that the offer's section `mid` carries: "a=msid:<stream> <track>", or the
// source's "a=ssrc:<n> msid:<stream> <track>".
QString trackIdOfSection(const QString& sdp, const QString& mid) {
    bool inSection = false;
    QString trackId;
    for (const QString& line : QString(sdp).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection)
                break;
            trackId.clear();
        } else if (line == QLatin1String("a=mid:") + mid) {
            inSection = true;
        } else if (line.startsWith(QLatin1String("a=msid:"))) {
            // "a=msid:s1 t1" gives "t1". This line wins over an a=ssrc line wherever it stands: it
            // overwrites an id found earlier, and the ssrc form is read only while no id is known.
            trackId = line.section(QLatin1Char(' '), 1, 1);
        } else if (trackId.isEmpty() && line.startsWith(QLatin1String("a=ssrc:")) &&
                   line.section(QLatin1Char(' '), 1, 1).startsWith(QLatin1String("msid:"))) {
            trackId = line.section(QLatin1Char(' '), 2, 2);
        }
    }
    return inSection ? trackId : QString();
}

// The id the offer's section `mid` gives the header extension `uri` (its a=extmap line), or 0.
int extensionIdOfSection(const QString& sdp, const QString& mid, const QString& uri) {
    bool inSection = false;
    int id = 0;
    for (const QString& line : QString(sdp).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m="))) {
            if (inSection)
                break;
            id = 0;
        } else if (line == QLatin1String("a=mid:") + mid) {
            inSection = true;
        } else if (line.startsWith(QLatin1String("a=extmap:")) &&
                   line.section(QLatin1Char(' '), 1, 1) == uri) {
            // The id may carry a direction behind a slash: "a=extmap:3/sendonly urn:..." is cut to
            // "3/sendonly", then to "3". Lines ahead of the first "m=" do not count, since the id
            // is reset there.
            id = line.section(QLatin1Char(' '), 0, 0).mid(9).section(QLatin1Char('/'), 0, 0).toInt();
        }
    }
    return inSection ? id : 0;
}

// The answer with the offer's a=extmap lines of the header extensions this side reads, each in
// the section of its mid, as a server accepts the extensions it uses.
QString withReadExtensions(const QString& answer, const QString& offer) {
    const QStringList offered = QString(offer).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    QStringList lines = QString(answer).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("a=mid:")))
            continue;
        bool inSection = false;
        QStringList kept;
        for (const QString& line : offered) {
            if (line.startsWith(QLatin1String("m=")) && inSection)
                break;
            if (line == lines[i])
                inSection = true;
            else if (line.startsWith(QLatin1String("a=extmap:")) && !lines.contains(line) &&
                     (line.section(QLatin1Char(' '), 1, 1) == kAudioLevelUri ||
                      line.section(QLatin1Char(' '), 1, 1) == kMidUri ||
                      line.section(QLatin1Char(' '), 1, 1) == kRtpStreamIdUri))
                kept.append(line);
        }
        if (!inSection)
            continue;
        // Each line goes in right behind the a=mid line, in the offer's order. Moving i along
        // makes the outer loop continue after the inserted lines.
        for (const QString& line : kept)
            lines.insert(++i, line);
    }
    return lines.join(QStringLiteral("\r\n"));
}

struct SdpSection {
    QString mid;
    QString direction; // "sendrecv" when the section names none
};

// Gives one entry for each "m=" line, in order, so that an index in this list is also a
// candidate's sdpMLineIndex. Lines ahead of the first section are skipped, a direction given there
// included. A section without an a=mid line keeps an empty mid.
QList<SdpSection> sdpSections(const QString& sdp) {
    QList<SdpSection> sections;
    for (const QString& line : QString(sdp).remove(QLatin1Char('\r')).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m=")))
            sections.append({QString(), QStringLiteral("sendrecv")});
        else if (sections.isEmpty())
            continue;
        else if (line.startsWith(QLatin1String("a=mid:")))
            sections.last().mid = line.mid(6);
        else if (line == QLatin1String("a=inactive") || line == QLatin1String("a=recvonly") ||
                 line == QLatin1String("a=sendonly") || line == QLatin1String("a=sendrecv"))
            sections.last().direction = line.mid(2);
    }
    return sections;
}

// The mid of the section at `mline`, as a media server names a candidate's section; empty when
// the description has no such section.
QString midOfSection(const QString& sdp, int mline) {
    const QList<SdpSection> sections = sdpSections(sdp);
    return mline >= 0 && mline < sections.size() ? sections[mline].mid : QString();
}

// The index of a candidate's section: its sdpMLineIndex, or the section its sdpMid names.
int mlineOfCandidate(const QString& sdp, const QVariantMap& candidate) {
    // The index wins when it is present and not null, and is returned without comparing it with
    // the number of sections. Otherwise the mid is searched for, and -1 means that no section
    // bears it.
    if (candidate.contains(QStringLiteral("sdpMLineIndex")) &&
        !candidate.value(QStringLiteral("sdpMLineIndex")).isNull())
        return candidate.value(QStringLiteral("sdpMLineIndex")).toInt();
    const QString mid = candidate.value(QStringLiteral("sdpMid")).toString();
    const QList<SdpSection> sections = sdpSections(sdp);
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].mid == mid)
            return i;
    return -1;
}

} // namespace

// Creates no connection yet: the publisher side comes with the first offer, the subscriber side
// with start().
MediaRoomPeer::MediaRoomPeer(SendResponse send, QObject* parent) : QObject(parent), _send(std::move(send)) {}

MediaRoomPeer::~MediaRoomPeer() = default;

// Final for this peer, as nothing here resets _cut: later signalling requests and forwards are
// ignored, and no subscriber connection is started any more. The signalling socket is not touched.
void MediaRoomPeer::cut() {
    _cut = true;
    _waitingForwards.clear();
    // The channels go down with the association under them, as when the server's media side
    // is lost; the client hears of it on its channels.
    for (MediaRoomChannel* channel : {_reliable.get(), _lossy.get()})
        if (channel)
            channel->close();
    for (const std::shared_ptr<MediaRoomChannel>& channel : _incoming)
        channel->close();
}

void MediaRoomPeer::handle(const room::SignalRequest& request) {
    if (_cut)
        return;
    // Without the engine only an offer is worth a warning; answers and candidates are dropped
    // silently.
    if (!MediaRoomWebrtc::available()) {
        if (request.message_case() == room::SignalRequest::kOffer)
            qWarning("[devserver] media: this devserver runs without the WebRTC engine (start it with --media)");
        return;
    }
    switch (request.message_case()) {
    case room::SignalRequest::kOffer:
        onOffer(request.offer());
        break;
    case room::SignalRequest::kAnswer:
        onAnswer(request.answer());
        break;
    case room::SignalRequest::kTrickle:
        onTrickle(request.trickle());
        break;
    default:
        break;
    }
}

// A subscriber candidate gathered before the first offer has gone out is held back, because its
// mid is read from that offer and the client needs the description first. Publisher candidates
// need no such wait, since onOffer() stores the client's offer before it asks for the answer.
void MediaRoomPeer::sendCandidate(room::SignalTarget target, int mline, const QString& candidate) {
    if (target == room::SUBSCRIBER && _subscriberOffer.isEmpty()) {
        _heldSubscriberCandidates.append({mline, candidate});
        return;
    }
    room::SignalResponse response;
    response.mutable_trickle()->set_target(target);
    const QString& description = target == room::PUBLISHER ? _publisherOffer : _subscriberOffer;
    response.mutable_trickle()->set_candidateinit(
        RoomTransport::candidateText({{QStringLiteral("candidate"), candidate},
                                      {QStringLiteral("sdpMid"), midOfSection(description, mline)},
                                      {QStringLiteral("sdpMLineIndex"), mline}}));
    _send(response);
}

// Compares each section with what earlier offers sent under the same mid. If mid "1" was sendonly
// with track "cam" and a new offer makes it inactive, trackStopped("cam") is emitted. The entry is
// taken out at the same time, so a further offer with the section still inactive emits nothing.
void MediaRoomPeer::noteStoppedSections(const QString& offer) {
    for (const SdpSection& section : sdpSections(offer)) {
        if (section.mid.isEmpty())
            continue;
        const bool sending =
            section.direction == QLatin1String("sendrecv") || section.direction == QLatin1String("sendonly");
        if (sending) {
            if (const QString trackId = trackIdOfSection(offer, section.mid); !trackId.isEmpty())
                _sentTrackOfMid.insert(section.mid, trackId);
        } else if (const QString stopped = _sentTrackOfMid.take(section.mid); !stopped.isEmpty()) {
            emit trackStopped(stopped);
        }
    }
}

// Handles the first offer and each later one. The connection and its signal handlers are made
// once, and renegotiation reuses them; the handlers read _publisherOffer when they run, so they
// see the latest offer.
void MediaRoomPeer::onOffer(const room::SessionDescription& offer) {
    if (!_publisherSide) {
        _publisherSide = std::make_unique<MediaRoomWebrtc>();
        connect(_publisherSide.get(), &MediaRoomWebrtc::candidateGathered, this,
                [this](int mline, const QString& candidate) { sendCandidate(room::PUBLISHER, mline, candidate); });
        connect(_publisherSide.get(), &MediaRoomWebrtc::dataChannelArrived, this, &MediaRoomPeer::watch);
        connect(_publisherSide.get(), &MediaRoomWebrtc::trackArrived, this,
                [this](const QString& kind, const QString& mid,
                       const std::shared_ptr<MediaRoomFanout>& fanout) {
                    // A media server marks a speaker by the level the sender writes into each packet.
                    if (const int id = extensionIdOfSection(_publisherOffer, mid, kAudioLevelUri);
                        kind == QLatin1String("audio") && id > 0)
                        fanout->readAudioLevel(id);
                    // Stays empty when the stream has no mid or its section names no track; the
                    // arrival is still emitted, with an empty id.
                    const QString trackId =
                        mid.isEmpty() ? QString() : trackIdOfSection(_publisherOffer, mid);
                    if (const QStringList rids = simulcastRidsOfSection(_publisherOffer, mid);
                        !rids.isEmpty()) {
                        // Each layer arrives as a stream of its own: the first stands for the
                        // track, and those after it of the same track are its other layers.
                        Layered& layered = _layeredOfMid[mid];
                        // With rids q, h and f, three streams arrive under one mid. The first to
                        // come is recorded and announced; the other two find it here, are adopted
                        // as its layers and return without a second trackArrived. If the recorded
                        // fanout is gone, or the mid now carries another track id, the stream
                        // starts a new track instead.
                        if (const auto track = layered.fanout.lock(); track && layered.trackId == trackId) {
                            track->adoptLayer(fanout);
                            return;
                        }
                        // The extension id is 0 when the offer's section does not list the stream
                        // id extension. The rids are passed in the offer's order.
                        fanout->readLayers(extensionIdOfSection(_publisherOffer, mid, kRtpStreamIdUri), rids);
                        layered = {trackId, fanout};
                    }
                    emit trackArrived(kind, trackId, fanout);
                });
    }
    _publisherOffer = QString::fromStdString(offer.sdp());
    noteStoppedSections(_publisherOffer);
    const QString offered = QString::fromStdString(offer.sdp());
    // Holds its own copy of the offer, so the answer is matched with the offer it belongs to even
    // if _publisherOffer has been replaced by then.
    const auto edit = [offered](const QString& answer) { return withReadExtensions(answer, offered); };
    _publisherSide->answer(offered, edit, [this](const QString& sdp) {
        // An empty text means failure: the client gets no answer to this offer, only the log tells
        // of it.
        if (sdp.isEmpty()) {
            qWarning("[devserver] media: the publisher's offer could not be answered");
            return;
        }
        room::SignalResponse response;
        response.mutable_answer()->set_type("answer");
        response.mutable_answer()->set_sdp(sdp.toStdString());
        _send(response);
    });
    // GStreamer was not running yet when the participant joined (it starts with the first client).
    start();
}

// Can be called repeatedly, as onOffer() does with each offer: it has no effect once the
// subscriber side exists, after cut(), or while the engine is unavailable.
void MediaRoomPeer::start() {
    // As a real server does: the subscriber connection is offered as soon as the participant
    // joined, whether or not it has offered its publisher yet.
    if (!_subscriberSide && !_cut && MediaRoomWebrtc::available())
        startSubscriber();
}

void MediaRoomPeer::startSubscriber() {
    _subscriberSide = std::make_unique<MediaRoomWebrtc>();
    connect(_subscriberSide.get(), &MediaRoomWebrtc::candidateGathered, this,
            [this](int mline, const QString& candidate) { sendCandidate(room::SUBSCRIBER, mline, candidate); });
    // Both channels are created before the first offer, so that its description already has a
    // section for data. Packets delivered before a channel opens are sent by the flush its opened
    // signal triggers.
    _reliable = _subscriberSide->createDataChannel(QStringLiteral("_reliable"), true);
    _lossy = _subscriberSide->createDataChannel(QStringLiteral("_lossy"), false);
    connect(_reliable.get(), &MediaRoomChannel::opened, this, [this] { flush(true); });
    connect(_lossy.get(), &MediaRoomChannel::opened, this, [this] { flush(false); });
    // Tracks forwarded before this connection existed are added ahead of the offer, so one offer
    // covers them all.
    for (const Forward& waiting : std::exchange(_waitingForwards, {}))
        _subscriberSide->addForwardedTrack(waiting.fanout, waiting.kind, waiting.streamId);
    offerSubscriber();
}

// Keeps one offer in flight at a time. While _offering is set, a further request only leaves a
// mark, so three tracks forwarded during one exchange lead to a single new offer once the answer
// is in.
void MediaRoomPeer::offerSubscriber() {
    if (_offering) {
        _offerAgain = true;
        return;
    }
    _offering = true;
    _subscriberSide->offer([this](const QString& sdp) {
        if (sdp.isEmpty()) {
            // Without an offer sent no answer will come to clear the flag, and later offers would
            // wait forever.
            _offering = false;
            qWarning("[devserver] media: the subscriber offer could not be made");
            return;
        }
        _subscriberOffer = sdp;
        room::SignalResponse response;
        response.mutable_offer()->set_type("offer");
        response.mutable_offer()->set_sdp(sdp.toStdString());
        _send(response);
        // The offer is stored and sent by now, so sendCandidate() passes these on instead of
        // holding them again, and the client gets them after the description they refer to.
        for (const auto& [mline, candidate] : std::exchange(_heldSubscriberCandidates, {}))
            sendCandidate(room::SUBSCRIBER, mline, candidate);
    });
}

// An answer counts only while an offer is open; others are ignored. _offering must be cleared
// before the repeated offer, or offerSubscriber() would merely mark it again and send nothing.
void MediaRoomPeer::onAnswer(const room::SessionDescription& answer) {
    if (!_subscriberSide || !_offering)
        return;
    _subscriberSide->acceptAnswer(QString::fromStdString(answer.sdp()));
    _offering = false;
    if (std::exchange(_offerAgain, false))
        offerSubscriber();
}

// Adding a track changes the connection's description, so a new offer follows. Before the
// subscriber side exists the track waits for startSubscriber(). The streamId is the key by which
// forwardLayer() and stopForwarding() find it later.
void MediaRoomPeer::forward(const std::shared_ptr<MediaRoomFanout>& fanout, const QString& kind,
                            const QString& streamId) {
    if (_cut)
        return;
    if (!_subscriberSide) {
        _waitingForwards.append({fanout, kind, streamId});
        return;
    }
    _subscriberSide->addForwardedTrack(fanout, kind, streamId);
    offerSubscriber();
}

// Switches the layer without a new offer. A choice made before the subscriber side exists is not
// remembered.
void MediaRoomPeer::forwardLayer(const QString& streamId, const QString& rid) {
    if (_subscriberSide)
        _subscriberSide->selectLayer(streamId, rid);
}

void MediaRoomPeer::stopForwarding(const QString& streamId) {
    // A track still waiting must be taken off the list too, or startSubscriber() would add it
    // after all.
    _waitingForwards.removeIf([&](const Forward& waiting) { return waiting.streamId == streamId; });
    // The client is offered a new description only if a forwarded track was really removed.
    if (_subscriberSide && !_cut && _subscriberSide->removeForwardedTrack(streamId))
        offerSubscriber();
}

// The target says which connection, and which stored offer, the candidate belongs to. It is
// dropped, not kept for later, when that connection does not exist yet or the section cannot be
// determined.
void MediaRoomPeer::onTrickle(const room::TrickleRequest& trickle) {
    MediaRoomWebrtc* side = trickle.target() == room::PUBLISHER ? _publisherSide.get() : _subscriberSide.get();
    const QVariantMap candidate = RoomTransport::candidateFromText(trickle.candidateinit());
    const int mline =
        mlineOfCandidate(trickle.target() == room::PUBLISHER ? _publisherOffer : _subscriberOffer, candidate);
    if (side && mline >= 0)
        side->addCandidate(mline, candidate.value(QStringLiteral("candidate")).toString());
}

void MediaRoomPeer::watch(const std::shared_ptr<MediaRoomChannel>& channel) {
    // Holding the channel here lets cut() close it later.
    _incoming.append(channel);
    // Any label other than "_lossy" counts as reliable.
    const bool reliable = channel->label() != QLatin1String("_lossy");
    connect(channel.get(), &MediaRoomChannel::messageReceived, this, [this, reliable](const QByteArray& bytes) {
        room::DataPacket packet;
        // Bytes that do not parse as a packet are dropped without notice.
        if (packet.ParseFromArray(bytes.constData(), int(bytes.size())))
            emit dataReceived(packet, reliable);
    });
}

// Every packet goes through the held list, even with the channel open, so that it cannot overtake
// packets still waiting.
void MediaRoomPeer::deliver(const room::DataPacket& packet, bool reliable) {
    (reliable ? _heldReliable : _heldLossy).append(packet);
    flush(reliable);
}

void MediaRoomPeer::flush(bool reliable) {
    MediaRoomChannel* channel = (reliable ? _reliable : _lossy).get();
    // While the channel is missing or not open the packets stay in their list; the next delivery
    // or the opened signal tries again.
    if (!channel || !channel->isOpen())
        return;
    // The list is emptied before the first send, so no packet is sent twice.
    for (const room::DataPacket& packet : std::exchange(reliable ? _heldReliable : _heldLossy, {})) {
        const std::string bytes = packet.SerializeAsString();
        channel->send(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
}

} // namespace belmiq::devserver
