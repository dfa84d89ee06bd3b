/*
 * Builds the media side of a room over two peer connections: one the client offers for what it
 * sends, and one that answers the server's offers for what it receives. start() makes the first
 * and waits until both directions work, while handle() must keep feeding in the server's answers,
 * offers and candidates, or those waits run out. Requests leave through the send callback given at
 * construction. Publishing announces a track, waits for the server's reply and then adds it to the
 * sending connection and negotiates again. Most steps are coroutines, so after a wait they check
 * that the session still exists and is not closed. close() ends the session and silences its
 * failure reports.
 */
#include "core/livekit/room_media_session.h"

#include "core/livekit/room_wait.h"
#include "core/livekit/signal_connection.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "rtcweave/peer_connection_native.h"
#include "rtcweave/sdp_redundant_audio.h"

#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <qcoro/qcorosignal.h>

namespace belmiq {

namespace {

constexpr char kReliableLabel[] = "_reliable";
constexpr char kLossyLabel[] = "_lossy";
// Also bounds how long a second subscriber offer waits in onOffer for the connection the first one
// is making.
constexpr qint64 kDataChannelOpenWaitMs = 5000;

// Any kind other than exactly "video" counts as audio, and publishTrack takes its audio branch for
// it.
room::TrackType roomTrackTypeOf(const rtcweave::TrackPtr& track) {
    return track->kind == QLatin1String("video") ? room::VIDEO : room::AUDIO;
}

} // namespace

RoomMediaSession::RoomMediaSession(SendRequest send, QObject* parent) : QObject(parent), _send(std::move(send)) {}

// After close() both pointers are empty and this does nothing, so it matters for a session dropped
// without being closed.
RoomMediaSession::~RoomMediaSession() {
    // Not awaited: the engine releases the connections on its own time.
    if (_publisher)
        spawn(_publisher->close(), nullptr, QStringLiteral("closing the publisher"));
    if (_subscriber)
        spawn(_subscriber->close(), nullptr, QStringLiteral("closing the subscriber"));
}

namespace {

// The codec the engine sends a track of that type in, as the server names codecs.
QString sentCodecOf(room::TrackType type) {
    return type == room::AUDIO ? QStringLiteral("audio/opus") : QStringLiteral("video/vp8");
}

// Whether the server takes tracks in `mime`: neither disabled nor left out of the codecs it
// enables for publishing (an empty list enables all).
bool serverTakesCodec(const room::JoinResponse& join, const QString& mime) {
    // Codec names are compared without regard to case, so a server listing "video/VP8" matches the
    // "video/vp8" of sentCodecOf.
    const auto names = [&](const room::Codec& codec) {
        return QString::fromStdString(codec.mime()).compare(mime, Qt::CaseInsensitive) == 0;
    };
    const room::DisabledCodecs& disabled = join.client_configuration().disabled_codecs();
    // A codec in either disabled list is refused, even when the enabled list below names it.
    if (std::any_of(disabled.codecs().begin(), disabled.codecs().end(), names) ||
        std::any_of(disabled.publish().begin(), disabled.publish().end(), names))
        return false;
    const auto& enabled = join.enabled_publish_codecs();
    return enabled.empty() || std::any_of(enabled.begin(), enabled.end(), names);
}

// A video declared in two or three layers goes out as a simulcast: one encoding per layer,
// smallest first, named by the rid of its quality as a media server reads rids ("q", "h", "f"),
// scaled down from the top layer and capped at the layer's bitrate.
std::optional<rtcweave::RtpTransceiverInit> simulcastInit(const RoomPublishOptions& options,
                                                          const rtcweave::StreamPtr& stream) {
    // With no init returned, publishTrack adds the track plainly with addTrack. That covers a
    // single layer, none at all, and more layers than there are rids.
    if (options.layers.size() < 2 || options.layers.size() > 3)
        return std::nullopt;
    // Relies on the layers being ordered smallest first: the last one is the reference the others
    // are scaled from.
    const RoomPublishOptions::Layer& top = options.layers.last();
    // The rids of LOW, MEDIUM and HIGH, the qualities describeVideoPublish gives the layers.
    const char* const rids[] = {"q", "h", "f"};
    rtcweave::RtpTransceiverInit init;
    for (qsizetype i = 0; i < options.layers.size(); ++i) {
        const RoomPublishOptions::Layer& layer = options.layers[i];
        rtcweave::RtpEncoding encoding;
        encoding.rid = QString::fromLatin1(rids[i]);
        // With widths 320, 640 and 1280 the factors are 4.0, 2.0 and 1.0. A layer of unknown
        // width, or one not narrower than the top, gets 1.0, so the division never meets a zero
        // and nothing is scaled up.
        encoding.scaleResolutionDownBy =
            layer.width > 0 && top.width > layer.width ? double(top.width) / layer.width : 1.0;
        // A layer without a bitrate leaves the cap unset, so the engine decides.
        if (layer.bitrateBps > 0)
            encoding.maxBitrate = layer.bitrateBps;
        init.sendEncodings.append(encoding);
    }
    // A transceiver is not given the stream object as addTrack is, so the stream's id is passed
    // here to keep the track grouped with it.
    if (stream)
        init.streamIds = {stream->id};
    return init;
}

} // namespace

// Reads the join stored by start(), so it has to run after that. Both connections use the same
// servers, and the subscriber's call comes later, when the first offer arrives.
QVariantMap RoomMediaSession::configuration() const {
    QVariantList servers;
    for (const room::ICEServer& server : _join.ice_servers()) {
        QStringList urls;
        for (const std::string& url : server.urls())
            urls.append(QString::fromStdString(url));
        QVariantMap entry{{QStringLiteral("urls"), urls}};
        // Username and credential are left out when empty, as for a STUN server that needs
        // neither.
        if (!server.username().empty())
            entry.insert(QStringLiteral("username"), QString::fromStdString(server.username()));
        if (!server.credential().empty())
            entry.insert(QStringLiteral("credential"), QString::fromStdString(server.credential()));
        servers.append(entry);
    }
    return {{QStringLiteral("iceServers"), servers}, {QStringLiteral("sdpSemantics"), QStringLiteral("unified-plan")}};
}

// The same message type carries both directions: an offer comes from the publisher connection, an
// answer from the subscriber connection.
void RoomMediaSession::sendDescription(bool offer, const room::SessionDescription& description) {
    room::SignalRequest request;
    *(offer ? request.mutable_offer() : request.mutable_answer()) = description;
    _send(request);
}

void RoomMediaSession::sendCandidate(const room::TrickleRequest& trickle) {
    room::SignalRequest request;
    *request.mutable_trickle() = trickle;
    _send(request);
}

// Returns once the publisher is connected and two channels from the server are open; otherwise it
// throws RoomConnectError. The join is taken by value because the coroutine outlives the call that
// started it.
QCoro::Task<> RoomMediaSession::start(room::JoinResponse join, qint64 timeoutMs) {
    // The session can be deleted during any co_await below. The guarded pointer lives in the
    // coroutine frame and turns null then, so it can be tested without touching a member.
    QPointer<RoomMediaSession> self(this);
    _join = std::move(join);
    try {
        // Named first: g++ 12 destroys lambda temporaries inside a co_await expression twice.
        RoomTransport::SendDescription sendOffer = [self](const room::SessionDescription& d) {
            if (self)
                self->sendDescription(true, d);
        };
        RoomTransport::SendCandidate sendTrickle = [self](const room::TrickleRequest& t) {
            if (self)
                self->sendCandidate(t);
        };
        std::unique_ptr<RoomTransport> publisher = co_await RoomTransport::create(
            room::PUBLISHER, configuration(), std::move(sendOffer), std::move(sendTrickle));
        // A session closed in the meantime has not seen this connection, since it is still a local
        // here. It is closed on the spot because close() could not reach it.
        if (!self || _closed) {
            if (publisher)
                co_await publisher->close();
            throw RoomConnectError("the connection was replaced");
        }
        _publisher = std::move(publisher);
        const QString reliableLabel = QString::fromLatin1(kReliableLabel);
        const QString lossyLabel = QString::fromLatin1(kLossyLabel);
        const rtcweave::DataChannelInit ordered{true, -1, -1};
        const rtcweave::DataChannelInit unreliable{false, -1, 0};
        // Both channels exist before the first negotiation so that its offer has a data section.
        // Without one there would be nothing to negotiate in a room where no track is published
        // yet, and the connection would not come up.
        _reliable = co_await _publisher->connection()->createDataChannel(reliableLabel, ordered);
        if (!self || _closed)
            throw RoomConnectError("the connection was replaced");
        _lossy = co_await _publisher->connection()->createDataChannel(lossyLabel, unreliable);
        if (!self || _closed)
            throw RoomConnectError("the connection was replaced");
        co_await _publisher->negotiate();
    } catch (const RoomConnectError&) {
        // Passed on unchanged, so the handler below does not wrap the session's own errors in a
        // second message.
        throw;
    } catch (const std::exception& error) {
        throw RoomConnectError("the media connection could not be made: " + std::string(error.what()));
    }
    if (!self)
        throw RoomConnectError("the connection was replaced");
    RoomTransport* publisher = _publisher.get();
    std::function<bool()> isConnected = [publisher] { return publisher->isConnected(); };
    // The answer that lets this succeed arrives through handle(), so the caller must deliver
    // responses while start() is suspended.
    const bool connected = co_await roomWaitFor(publisher, &RoomTransport::connectionStateChanged,
                                                std::move(isConnected), timeoutMs);
    if (!self || !connected)
        throw RoomConnectError("the media connection did not connect");
    std::function<bool()> channelsOpen = [this] { return incomingChannelsOpen(); };
    // Has the full timeout again, counted from here: with timeoutMs at 10000 the two waits
    // together may take up to 20 seconds. The channels come with the server's offer, which onOffer
    // answers.
    const bool receiving =
        co_await roomWaitFor(this, &RoomMediaSession::incomingChannelsChanged, std::move(channelsOpen), timeoutMs);
    if (!self || !receiving)
        throw RoomConnectError("the server's data channels did not open");
    // Until now a broken connection shows as an error thrown from start(). From here on the
    // watchers report it through mediaFailed instead, which is why they ignore whatever happens
    // before this flag is set.
    _started = true;
    watchForFailure(_publisher.get());
    if (_subscriber)
        watchForFailure(_subscriber.get());
    // These are the client's own two channels; those opened by the server are already watched from
    // watchChannel.
    for (const auto& channel : {_reliable, _lossy})
        watchChannelForFailure(channel);
}

// The data channels close with the connection under them, often well before its state says so.
void RoomMediaSession::watchChannelForFailure(
    const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel) {
    if (!channel)
        return;
    // The handler belongs to the channel itself, so capturing the shared pointer would make the
    // channel keep itself alive. The raw pointer is valid whenever the channel emits.
    rtcweave::RTCDataChannelNative* raw = channel.get();
    QObject::connect(raw, &rtcweave::RTCDataChannelNative::stateChanged, this, [this, raw] {
        // Closing the session closes its channels too, which is no failure. One lost connection
        // can also bring down several channels and both transports, and the first of them is
        // enough.
        if (_closed || !_started || _failed)
            return;
        const auto state = raw->state();
        if (state != rtcweave::DataChannelState::closing && state != rtcweave::DataChannelState::closed)
            return;
        reportFailure(QStringLiteral("a data channel closed"));
    });
}

// Told on the next turn of the event loop: whoever hears it may close this session, and the
// engine's object that signalled must not go away inside its own signal.
void RoomMediaSession::reportFailure(const QString& why) {
    // Set at once rather than in the queued call, so that further signals arriving before the
    // event loop turns do not queue a second report.
    _failed = true;
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            // The session may have been closed between the signal and this call. If it was
            // destroyed, Qt drops the call, because the session is its context object.
            if (!_closed)
                emit mediaFailed(why);
        },
        Qt::QueuedConnection);
}

// Counterpart of watchChannelForFailure for a whole connection, sharing its flags, so whichever
// notices first makes the one report.
void RoomMediaSession::watchForFailure(RoomTransport* transport) {
    const bool publisher = transport->target() == room::PUBLISHER;
    QObject::connect(transport, &RoomTransport::connectionStateChanged, this,
                     [this, publisher](rtcweave::PeerConnectionState state) {
                         if (_closed || !_started || _failed)
                             return;
                         // A merely disconnected state is not reported, since a WebRTC connection
                         // can recover from it by itself.
                         if (state != rtcweave::PeerConnectionState::failed &&
                             state != rtcweave::PeerConnectionState::closed)
                             return;
                         reportFailure(publisher ? QStringLiteral("the publisher connection failed")
                                                 : QStringLiteral("the subscriber connection failed"));
                     });
}

// Counts open channels without looking at their labels. A channel that has closed stays in the
// list but no longer counts.
bool RoomMediaSession::incomingChannelsOpen() const {
    int open = 0;
    for (const auto& channel : _incoming)
        if (channel->state() == rtcweave::DataChannelState::open)
            ++open;
    return open >= 2;
}

// Each message is handled in its own coroutine, so a later one can start while an earlier one is
// suspended. The handlers take their message by value, because the response may be gone by the
// time they resume. Other kinds of response are ignored.
void RoomMediaSession::handle(const room::SignalResponse& response) {
    switch (response.message_case()) {
    case room::SignalResponse::kAnswer:
        spawn(onAnswer(response.answer()), this, QStringLiteral("taking the publisher answer"));
        break;
    case room::SignalResponse::kOffer:
        spawn(onOffer(response.offer()), this, QStringLiteral("answering the subscriber offer"));
        break;
    case room::SignalResponse::kTrickle:
        spawn(onTrickle(response.trickle()), this, QStringLiteral("adding a remote candidate"));
        break;
    case room::SignalResponse::kTrackPublished:
        // Stored before the signal, since the waiting publishTrack looks for its cid in this map
        // when it is woken.
        _publishedByCid.insert(QString::fromStdString(response.track_published().cid()),
                               response.track_published().track());
        emit publishAnswered();
        break;
    default:
        break;
    }
}

QCoro::Task<> RoomMediaSession::onAnswer(room::SessionDescription answer) {
    if (_publisher)
        co_await _publisher->acceptAnswer(std::move(answer));
}

// The first offer creates the subscriber connection; later ones renegotiate it and go straight to
// the last line.
QCoro::Task<> RoomMediaSession::onOffer(room::SessionDescription offer) {
    QPointer<RoomMediaSession> self(this);
    if (!_subscriber) {
        if (_subscriberPending) {
            // A second offer while the first is still making the connection waits for it.
            std::function<bool()> made = [this] { return bool(_subscriber); };
            const bool ready = co_await roomWaitFor(this, &RoomMediaSession::subscriberReady, std::move(made),
                                                    kDataChannelOpenWaitMs);
            if (!self || !ready)
                co_return;
        } else {
            // Set before the first suspension, so that an offer arriving while the connection is
            // being made takes the waiting branch and does not make another.
            _subscriberPending = true;
            RoomTransport::SendDescription sendAnswer = [self](const room::SessionDescription& d) {
                if (self)
                    self->sendDescription(false, d);
            };
            RoomTransport::SendCandidate sendTrickle = [self](const room::TrickleRequest& t) {
                if (self)
                    self->sendCandidate(t);
            };
            std::unique_ptr<RoomTransport> subscriber = co_await RoomTransport::create(
                room::SUBSCRIBER, configuration(), std::move(sendAnswer), std::move(sendTrickle));
            if (!self || _closed) {
                co_await subscriber->close();
                co_return;
            }
            _subscriber = std::move(subscriber);
            _subscriberPending = false;
            // Before start() has finished this is left to start(), which watches the subscriber
            // itself.
            if (_started)
                watchForFailure(_subscriber.get());
            // Both callbacks are in place before the offer is answered, because the answer is what
            // lets channels and tracks arrive.
            _subscriber->connection()->onDataChannel = [self](const std::shared_ptr<rtcweave::RTCDataChannelNative>& c) {
                if (self)
                    self->watchChannel(c);
            };
            _subscriber->connection()->onTrack = [self](const rtcweave::TrackEvent& event) {
                if (!self || !event.track)
                    return;
                // The stream id is expected as two parts joined by a bar: "a|b" gives "a" and "b".
                // Without a stream or a bar, the missing parts are passed on as empty strings.
                const QString streamId = event.streams.isEmpty() ? QString() : event.streams.first()->id;
                const QStringList parts = streamId.split(QLatin1Char('|'));
                emit self->remoteTrackAdded(parts.value(0), parts.value(1), event.track);
            };
            emit subscriberReady();
            for (const room::TrickleRequest& early : std::exchange(_earlySubscriberCandidates, {}))
                co_await _subscriber->addRemoteCandidate(early);
            if (!self || _closed)
                co_return;
        }
    }
    co_await _subscriber->answerOffer(std::move(offer));
}

// Candidates are routed by target, and each must reach the connection it was gathered for.
QCoro::Task<> RoomMediaSession::onTrickle(room::TrickleRequest trickle) {
    if (trickle.target() == room::PUBLISHER) {
        if (_publisher)
            co_await _publisher->addRemoteCandidate(std::move(trickle));
        co_return;
    }
    if (!_subscriber) {
        // The server may send candidates before its offer has produced a connection. They are kept
        // in arrival order, and onOffer hands them over before it answers.
        _earlySubscriberCandidates.append(trickle);
        co_return;
    }
    co_await _subscriber->addRemoteCandidate(std::move(trickle));
}

// Takes a channel the server opened. It is kept in the list both to hold it alive and to be
// counted by incomingChannelsOpen.
void RoomMediaSession::watchChannel(const std::shared_ptr<rtcweave::RTCDataChannelNative>& channel) {
    _incoming.append(channel);
    QObject::connect(channel.get(), &rtcweave::RTCDataChannelNative::stateChanged, this,
                     &RoomMediaSession::incomingChannelsChanged);
    // The channel may already be open when it is announced, and then no state change follows.
    // Without this signal start() could miss it.
    emit incomingChannelsChanged();
    watchChannelForFailure(channel);
    // Any label other than the lossy one counts as reliable.
    const bool reliable = channel->label() != QLatin1String(kLossyLabel);
    QObject::connect(channel.get(), &rtcweave::RTCDataChannelNative::messageReceived, this,
                     [this, reliable](const rtcweave::DataChannelMessage& message) {
                         // A text message is turned back into bytes, so both forms go through the
                         // same parser. What does not parse, or holds no user packet, is dropped
                         // silently.
                         const QByteArray bytes = message.isBinary() ? message.binary() : message.text().toUtf8();
                         room::DataPacket packet;
                         if (!packet.ParseFromArray(bytes.constData(), int(bytes.size())) || !packet.has_user())
                             return;
                         const room::UserPacket& user = packet.user();
                         // The identity on the outer packet takes precedence; the one inside the
                         // user packet fills in when it is empty.
                         QString sender = QString::fromStdString(packet.participant_identity());
                         if (sender.isEmpty())
                             sender = QString::fromStdString(user.participant_identity());
                         emit dataReceived({QByteArray::fromStdString(user.payload()), sender,
                                            QString::fromStdString(user.topic()), reliable});
                     });
}

// The order matters: the server must have accepted the announcement before the track is added and
// offered. The encoder is adjusted last, once the sender exists. Throws RoomConnectError on a
// refused codec, a missing reply or a closed session.
QCoro::Task<room::TrackInfo> RoomMediaSession::publishTrack(rtcweave::TrackPtr track,
                                                            rtcweave::StreamPtr stream,
                                                            RoomTrackSource source, QString name, bool muted,
                                                            qint64 timeoutMs, RoomPublishOptions options) {
    QPointer<RoomMediaSession> self(this);
    if (!_publisher)
        throw RoomConnectError("the room has no media connection");
    const QString cid = track->id;
    // Forgets an earlier reply for the same track. Otherwise publishing it again would find the
    // old entry and go on before the server had answered.
    _publishedByCid.remove(cid);
    // Checked before anything is sent, so a refused codec leaves no half-made publication on the
    // server.
    if (const QString codec = sentCodecOf(roomTrackTypeOf(track)); !serverTakesCodec(_join, codec))
        throw RoomConnectError(QStringLiteral("the server takes no %1 tracks").arg(codec).toStdString());
    room::SignalRequest request;
    room::AddTrackRequest* add = request.mutable_add_track();
    add->set_cid(cid.toStdString());
    add->set_name(name.toStdString());
    add->set_type(roomTrackTypeOf(track));
    add->set_source(roomTrackSourceTo(source));
    add->set_muted(muted);
    if (add->type() == room::AUDIO) {
        // The server's fields say what to switch off, so the values are inverted: with
        // transmission pauses wanted, disable_dtx is false. An option left unset falls back to the
        // session's default.
        add->set_disable_dtx(!options.audioDtx.value_or(_audioDtx));
        const bool red = options.audioRed.value_or(_audioRed);
        add->set_disable_red(!red);
        // The offers that announce the track carry RED too, so the engine sends what the server was told.
        if (red)
            rtcweave::RedundantAudioTrackIds::instance().add(cid);
        else
            rtcweave::RedundantAudioTrackIds::instance().remove(cid);
        add->set_stereo(options.stereo);
    } else {
        describeVideoPublish(*add, options);
    }
    _send(request);
    std::function<bool()> accepted = [this, cid] { return _publishedByCid.contains(cid); };
    const bool answered =
        co_await roomWaitFor(this, &RoomMediaSession::publishAnswered, std::move(accepted), timeoutMs);
    if (!self || !answered)
        throw RoomConnectError("the server did not accept the track");
    // Removes the entry as well, so the map does not grow with each publication.
    const room::TrackInfo info = _publishedByCid.take(cid);
    // The request is still alive here: it sits in the coroutine frame, so the pointer into it
    // survived the wait.
    const std::optional<rtcweave::RtpTransceiverInit> simulcast =
        add->type() == room::VIDEO ? simulcastInit(options, stream) : std::nullopt;
    // Several encodings can be given only when a transceiver is created; addTrack has no way to
    // pass them.
    if (simulcast) {
        const QString kind = QStringLiteral("video");
        co_await _publisher->connection()->addTransceiver(track, kind, *simulcast);
    } else {
        co_await _publisher->connection()->addTrack(track, stream);
    }
    if (!self || _closed)
        throw RoomConnectError("the connection was replaced");
    co_await _publisher->negotiate();
    if (add->type() == room::AUDIO && self && !_closed)
        co_await applyAudioEncoding(track, options.audioMaxBitrate, options.audioDtx.value_or(_audioDtx));
    else if (options.videoMaxBitrate > 0 && self && !_closed)
        co_await capVideoEncoding(track, options.videoMaxBitrate);
    co_return info;
}

// The layers get their qualities by position, matching the rids in simulcastInit: of three, the
// first is LOW and "q", the last HIGH and "f".
void RoomMediaSession::describeVideoPublish(room::AddTrackRequest& add, const RoomPublishOptions& options) {
    // Negative sizes become 0 before the conversion, as -1 would otherwise turn into 4294967295.
    add.set_width(quint32(std::max(0, options.width)));
    add.set_height(quint32(std::max(0, options.height)));
    // Smallest first: low, medium, high; a fourth layer would still be high.
    int quality = room::LOW;
    for (const RoomPublishOptions::Layer& layer : options.layers) {
        room::VideoLayer* described = add.add_layers();
        described->set_quality(room::VideoQuality(std::min<int>(quality++, room::HIGH)));
        described->set_width(quint32(std::max(0, layer.width)));
        described->set_height(quint32(std::max(0, layer.height)));
        // The field holds 32 bits, so a larger bitrate is held at 4294967295 instead of wrapping
        // round to a small one.
        described->set_bitrate(quint32(std::clamp<qint64>(layer.bitrateBps, 0, UINT32_MAX)));
    }
}

// The encoder follows what the server was told: the rate cap (0 keeps the engine's own) and
// discontinuous transmission.
QCoro::Task<> RoomMediaSession::applyAudioEncoding(rtcweave::TrackPtr track, int maxBitrate, bool dtx) {
    QPointer<RoomMediaSession> self(this);
    const rtcweave::SenderPtr sender = co_await senderOf(track);
    // Without a sender or any encoding there is nothing to adjust, and the publication stands as
    // it is.
    if (!self || !sender || sender->parameters.encodings.isEmpty())
        co_return;
    // Works on a copy of the sender's present parameters, so settings not touched here go back
    // unchanged.
    rtcweave::RtpParameters parameters = sender->parameters;
    for (rtcweave::RtpEncoding& encoding : parameters.encodings) {
        if (maxBitrate > 0)
            encoding.maxBitrate = maxBitrate;
        encoding.dtx = dtx;
    }
    co_await sender->setParameters(parameters);
}

// Set at every publication, so that a track published again by a rejoin keeps its cap.
QCoro::Task<> RoomMediaSession::capVideoEncoding(rtcweave::TrackPtr track, int maxBitrate) {
    QPointer<RoomMediaSession> self(this);
    const rtcweave::SenderPtr sender = co_await senderOf(track);
    if (!self || !sender)
        co_return;
    rtcweave::RtpParameters parameters = sender->parameters;
    // Makes sure there is an entry for the cap even when the sender reports no encodings.
    parameters.encodings.resize(1);
    parameters.encodings.first().maxBitrate = maxBitrate;
    co_await sender->setParameters(parameters);
}

// Finds the sender by track id, not by object. A sender whose track was removed has none and is
// passed over. The result is null when nothing matches or there is no publisher.
QCoro::Task<rtcweave::SenderPtr> RoomMediaSession::senderOf(rtcweave::TrackPtr track) {
    if (!_publisher || !track)
        co_return rtcweave::SenderPtr();
    // The local copy keeps the connection alive during the wait, and no member is used after it,
    // so the session may go away meanwhile.
    const rtcweave::PeerConnectionPtr connection = _publisher->connection();
    const QList<rtcweave::SenderPtr> senders = co_await connection->getSenders();
    for (const rtcweave::SenderPtr& sender : senders)
        if (sender && sender->track && sender->track->id == track->id)
            co_return sender;
    co_return rtcweave::SenderPtr();
}

// The same search on the subscriber connection, for tracks received from others.
QCoro::Task<rtcweave::ReceiverPtr> RoomMediaSession::receiverOf(rtcweave::TrackPtr track) {
    if (!_subscriber || !track)
        co_return rtcweave::ReceiverPtr();
    const rtcweave::PeerConnectionPtr connection = _subscriber->connection();
    const QList<rtcweave::ReceiverPtr> receivers = co_await connection->getReceivers();
    for (const rtcweave::ReceiverPtr& receiver : receivers)
        if (receiver && receiver->track && receiver->track->id == track->id)
            co_return receiver;
    co_return rtcweave::ReceiverPtr();
}

// Does nothing more when the track is not being sent, so calling it twice is harmless.
QCoro::Task<> RoomMediaSession::unpublishTrack(rtcweave::TrackPtr track) {
    QPointer<RoomMediaSession> self(this);
    // Done before the new offer, so that the negotiation below no longer asks for redundant audio
    // for this track.
    if (track)
        rtcweave::RedundantAudioTrackIds::instance().remove(track->id);
    const rtcweave::SenderPtr sender = co_await senderOf(track);
    if (!self || _closed || !sender || !_publisher)
        co_return;
    const rtcweave::PeerConnectionPtr connection = _publisher->connection();
    co_await connection->removeTrack(sender);
    if (!self || _closed || !_publisher)
        co_return;
    // The removal takes effect for the server with this new offer.
    co_await _publisher->negotiate();
}

QCoro::Task<> RoomMediaSession::publishData(QByteArray payload, bool reliable, QString topic, QStringList destinations,
                                            QString senderIdentity) {
    QPointer<RoomMediaSession> self(this);
    // A copy of the shared pointer: close() resets the members, and the channel must outlast the
    // wait and the send.
    const std::shared_ptr<rtcweave::RTCDataChannelNative> channel = reliable ? _reliable : _lossy;
    if (!channel)
        throw RoomConnectError("the room has no data channel");
    rtcweave::RTCDataChannelNative* raw = channel.get();
    std::function<bool()> isOpen = [raw] { return raw->state() == rtcweave::DataChannelState::open; };
    // A packet sent soon after joining may find its channel still opening, so it waits instead of
    // failing at once.
    const bool open = co_await roomWaitFor(raw, &rtcweave::RTCDataChannelNative::stateChanged, std::move(isOpen),
                                           kDataChannelOpenWaitMs);
    if (!self || !open)
        throw RoomConnectError("the data channel is not open");
    room::DataPacket packet;
    packet.set_kind(reliable ? room::DataPacket::RELIABLE : room::DataPacket::LOSSY);
    // The sender and the destinations are written to both the packet and the user part, so a
    // receiver reading either finds them. watchChannel reads the sender the same way.
    packet.set_participant_identity(senderIdentity.toStdString());
    room::UserPacket* user = packet.mutable_user();
    user->set_payload(payload.toStdString());
    user->set_participant_identity(senderIdentity.toStdString());
    if (!topic.isEmpty())
        user->set_topic(topic.toStdString());
    for (const QString& destination : destinations) {
        packet.add_destination_identities(destination.toStdString());
        user->add_destination_identities(destination.toStdString());
    }
    const std::string bytes = packet.SerializeAsString();
    rtcweave::DataChannelMessage message{QByteArray(bytes.data(), qsizetype(bytes.size()))};
    co_await channel->send(std::move(message));
}

// Raises the flag first, so the state changes caused by closing are not taken for failures and
// suspended coroutines stop when they resume.
QCoro::Task<> RoomMediaSession::close() {
    _closed = true;
    // The connections move into the coroutine frame before anything is awaited. Calls made
    // meanwhile find no publisher, the destructor has nothing left to close, and the session may
    // be deleted during the waits, since no member is used after them.
    std::unique_ptr<RoomTransport> publisher = std::move(_publisher);
    std::unique_ptr<RoomTransport> subscriber = std::move(_subscriber);
    _reliable.reset();
    _lossy.reset();
    _incoming.clear();
    if (publisher)
        co_await publisher->close();
    if (subscriber)
        co_await subscriber->close();
}

} // namespace belmiq
