/*
 * Acts as a media room server inside the dev server: it mints room tokens over HTTP, takes
 * WebSockets at /rtc and keeps a Member for each accepted one. accept() checks the token, builds
 * the Member with its peer and answers with the room as it stands. onFrame() then turns signal
 * frames into changes of that Member, which announce() tells the room. Media arriving at a peer is
 * matched by client id to an announced track and forwarded to the other peers in the room. The
 * /_test routes inject failures and server events, or report state; nearly all of it works on
 * _members.
 */
#include "tools/devserver/media_room_double.h"

#include "tools/devserver/auth_module.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// Taken from the 4000 to 4999 range that WebSocket leaves to applications, so a client can tell it
// from a close by the protocol itself.
constexpr auto kRoomTokenRefused = QWebSocketProtocol::CloseCode(4401);
constexpr qint64 kRoomTokenLifetimeS = 3600;
// From this protocol version on a server's leave names its action; before it, can_reconnect
// alone tells a reconnect from the end of the session.
constexpr int kLeaveActionProtocol = 13;
// How often the room hears who started or stopped speaking.
constexpr int kSpeakerUpdateMs = 400;

// With no secret configured, each instance makes its own, so a token from one run does not verify
// in the next. The buffer may start uninitialized because generate() overwrites all 32 bytes.
QByteArray roomSecretOrRandom(const QByteArray& secret) {
    if (!secret.isEmpty())
        return secret;
    QByteArray made(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(made.begin(), made.end());
    return made;
}

std::string roomBytes(const QString& text) {
    return text.toStdString();
}

qint64 roomNowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

MediaRoomDouble::MediaRoomDouble(const AuthModule& auth, std::function<QUrl()> serverUrl, MediaRoomKeys keys,
                                 QObject* parent)
    : QObject(parent)
    , _auth(auth)
    , _serverUrl(std::move(serverUrl))
    , _apiKey(keys.apiKey)
    , _roomTokens(roomSecretOrRandom(keys.apiSecret)) {
    // The timer is a child of this object and calls it as receiver, so no tick can arrive after
    // destruction.
    auto* speakerTimer = new QTimer(this);
    connect(speakerTimer, &QTimer::timeout, this, &MediaRoomDouble::markSpeakers);
    speakerTimer->start(kSpeakerUpdateMs);
}

// Sockets may report `disconnected` while they are destroyed. Without this, that signal would run
// onClosed(), which erases from _members in the middle of its own destruction.
MediaRoomDouble::~MediaRoomDouble() {
    for (Member& member : _members)
        member.socket->disconnect(this);
}

// `rights` is laid over the default grant key by key: {"canPublish": false} takes away publishing
// and leaves the other rights, and a "room" in it would replace the room too. `refreshed` marks
// tokens sent by the server during a session, so that accept() can count joins made with them.
QString MediaRoomDouble::mintRoomToken(const QString& room, const QString& identity, const QString& name,
                                       bool refreshed, const Json& rights) const {
    Json video = {{"roomJoin", true},     {"room", roomBytes(room)}, {"canPublish", true},
                  {"canSubscribe", true}, {"canPublishData", true},  {"canUpdateOwnMetadata", true}};
    if (rights.is_object())
        video.update(rights);
    // One clock reading serves both "nbf" and "exp", so a token is valid from the second it is
    // minted and for exactly 3600 seconds.
    const qint64 now = roomNowSeconds();
    return _roomTokens.mint({{"iss", roomBytes(_apiKey)},
                             {"sub", roomBytes(identity)},
                             {"name", roomBytes(name)},
                             {"video", video},
                             {"refreshed", refreshed},
                             {"nbf", now},
                             {"exp", now + kRoomTokenLifetimeS}});
}

// The server's address is asked for at each grant instead of being stored, so it follows whatever
// the callback returns at that time. Only the scheme changes: https gives wss, any other scheme
// gives ws.
Json MediaRoomDouble::roomGrant(const QString& room, const QString& identity, const QString& name) const {
    QUrl url = _serverUrl();
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return {{"token", roomBytes(mintRoomToken(room, identity, name, false))},
            {"url", url.toString().toStdString()}};
}

void MediaRoomDouble::addRoutes(QHttpServer& http) {
    // The upgrade is taken over by the WebSocket side; the handler must not answer.
    http.route("/rtc", [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    // This handler takes the responder itself instead of returning a response, because a held
    // request must stay open without an answer. The order is sign-in, counting, holding, then the
    // checks of room and admission.
    http.route("/livekit/token", Method::Post,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                   const std::optional<Json> user = _auth.authenticate(request);
                   if (!user)
                       return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"))
                           .write(std::move(responder));
                   // Counted before the room and admission are checked, so held and refused
                   // requests are included, but callers who are not signed in are not.
                   ++_tokenRequests;
                   if (_tokensToHold > 0) {
                       --_tokensToHold;
                       // Keeping the responder leaves the client waiting. A held request skips the
                       // room and admission checks as well.
                       _heldTokenAnswers.push_back(
                           std::make_unique<QHttpServerResponder>(std::move(responder)));
                       return;
                   }
                   const Json body = jsonBody(request);
                   const QString room = textMember(body, "room");
                   if (room.isEmpty())
                       return errorResponse(Status::BadRequest, QStringLiteral("room is required"))
                           .write(std::move(responder));
                   const QString identity = QString::fromStdString(user->value("sub", std::string()));
                   // Admission answers 0 for yes. 404 is passed on as a channel that does not
                   // exist, and any other number becomes a 403. Without an admission callback
                   // every room is open.
                   if (const int refusal = _admission ? _admission(identity, room) : 0; refusal == 404)
                       return errorResponse(Status::NotFound, QStringLiteral("channel not found"))
                           .write(std::move(responder));
                   else if (refusal != 0)
                       return errorResponse(Status::Forbidden, QStringLiteral("missing permission: connect"))
                           .write(std::move(responder));
                   QString name = textMember(body, "username");
                   if (name.isEmpty())
                       name = identity;
                   jsonResponse(roomGrant(room, identity, name)).write(std::move(responder));
               });
    // Here the identity and the rights come from the body and admission is not asked, so a test
    // can join as anyone and with a right switched off through "video".
    http.route("/_test/livekit/token", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const QString identity = textMember(body, "identity");
        return jsonResponse(
            {{"token", roomBytes(mintRoomToken(textMember(body, "room"), identity, textMember(body, "name"),
                                               false, body.value("video", Json::object())))}});
    });
    // Lists every frame received from an identity, over all its sockets so far, in order of
    // arrival. Base64 is needed because the frames are binary and JSON holds only text.
    http.route("/_test/livekit/frames", Method::Get, [this](const QHttpServerRequest& request) {
        const std::string identity = QUrlQuery(request.url())
                                         .queryItemValue(QStringLiteral("identity"), QUrl::FullyDecoded)
                                         .toStdString();
        Json frames = Json::array();
        if (const auto sent = _framesOf.find(identity); sent != _framesOf.end())
            for (const QByteArray& frame : sent->second)
                frames.push_back(frame.toBase64().toStdString());
        return jsonResponse({{"frames", frames}});
    });
    // Sets a counter that the next matching events use up one by one, as do the three routes after
    // it. A new call replaces the count instead of adding to it, a body without "count" means 1,
    // and 0 switches the effect off.
    http.route("/_test/livekit/hold-tokens", Method::Post, [this](const QHttpServerRequest& request) {
        _tokensToHold = jsonBody(request).value("count", 1);
        return jsonResponse(Json::object());
    });
    http.route("/_test/livekit/refuse-publish", Method::Post, [this](const QHttpServerRequest& request) {
        _publishesToRefuse = jsonBody(request).value("count", 1);
        return jsonResponse(Json::object());
    });
    http.route("/_test/livekit/refuse-joins", Method::Post, [this](const QHttpServerRequest& request) {
        _joinsToRefuse = jsonBody(request).value("count", 1);
        return jsonResponse(Json::object());
    });
    http.route("/_test/livekit/hold-departures", Method::Post, [this](const QHttpServerRequest& request) {
        _departuresToHold = jsonBody(request).value("count", 1);
        return jsonResponse(Json::object());
    });
    http.route("/_test/livekit/release-departures", Method::Post, [this] {
        return jsonResponse({{"released", releaseDepartures()}});
    });
    http.route("/_test/livekit/lossy-drop", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // Without a number the share stays as it is and the route only reports it. Values outside
        // the range are clamped, so 1.7 becomes 1, which loses every lossy packet.
        if (body.value("share", Json()).is_number())
            _lossyDrop = std::clamp(body["share"].get<double>(), 0.0, 1.0);
        return jsonResponse({{"share", _lossyDrop}});
    });
    http.route("/_test/livekit/drop", Method::Post, [this](const QHttpServerRequest& request) {
        return jsonResponse({{"dropped", drop(textMember(jsonBody(request), "identity"))}});
    });
    http.route("/_test/livekit/refresh-interval", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // Intervals below 10 ms are ignored. A socket's refresh timer takes the interval when it
        // is started in accept(), so a change reaches only later joins.
        if (body.value("ms", Json()).is_number_integer() && body["ms"].get<int>() >= 10)
            _refreshIntervalMs = body["ms"].get<int>();
        return jsonResponse({{"ms", _refreshIntervalMs}});
    });
    http.route("/_test/livekit/cut-media", Method::Post, [this](const QHttpServerRequest& request) {
        return jsonResponse({{"cut", cutMedia(textMember(jsonBody(request), "identity"))}});
    });
    http.route("/_test/livekit/leave", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const int reason = body.value("reason", Json()).is_number_integer() ? body["reason"].get<int>() : 0;
        return jsonResponse(
            {{"sent", sendLeave(textMember(body, "identity"), reason, body.value("reconnect", false))}});
    });
    http.route("/_test/livekit/quality", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        const int quality = body.value("quality", Json()).is_number_integer() ? body["quality"].get<int>() : 1;
        return jsonResponse({{"sent", sendQuality(textMember(body, "identity"), quality)}});
    });
    http.route("/_test/livekit/speakers", Method::Post, [this](const QHttpServerRequest& request) {
        return jsonResponse({{"sent", sendSpeakers(jsonBody(request))}});
    });
    http.route("/_test/livekit/server-mute", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        return jsonResponse({{"sent", serverMute(textMember(body, "identity"), body.value("muted", true))}});
    });
    http.route("/_test/livekit/unpublish", Method::Post, [this](const QHttpServerRequest& request) {
        return jsonResponse({{"sent", unpublishAudio(textMember(jsonBody(request), "identity"))}});
    });
    http.route("/_test/livekit/track-state", Method::Post, [this](const QHttpServerRequest& request) {
        return jsonResponse({{"sent", sendTrackState(jsonBody(request))}});
    });
    http.route("/_test/livekit/move", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        return jsonResponse({{"moved", move(textMember(body, "identity"), textMember(body, "room"))}});
    });
    http.route("/_test/livekit/join-options", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // Both options are replaced together, so a field left out clears its earlier value and an
        // empty object resets everything. Participants already in a room are not told; accept()
        // reads the options at each join.
        _joinOptions = {textMember(body, "alternative_url"), {}};
        for (const Json& mime : body.value("enabled_publish_codecs", Json::array()))
            if (mime.is_string())
                _joinOptions.publishCodecs.append(QString::fromStdString(mime.get<std::string>()));
        return jsonResponse(Json::object());
    });
    http.route("/_test/livekit/room-metadata", Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        return jsonResponse(
            {{"sent", sendRoomMetadata(textMember(body, "room"), textMember(body, "metadata"))}});
    });
    http.route("/_test/livekit/rooms", Method::Get, [this] { return jsonResponse(roomsReport()); });
}

// Only the path decides whose socket this is. The token is checked afterwards in accept(), which
// can then close the socket with a code the client can read.
bool MediaRoomDouble::claims(const QWebSocket& socket) {
    return socket.requestUrl().path() == QLatin1String("/rtc");
}

// The grant of the join's token, from the "Authorization: Bearer" header that a media server's
// own clients send or the access_token query; none when it is not one of this server's room
// grants or has expired.
std::optional<Json> MediaRoomDouble::verifiedGrant(const QWebSocket& socket) const {
    // The header wins: once it starts with "Bearer ", the query is not looked at, even if the
    // header's token turns out to be invalid. mid(7) skips those seven characters.
    QString token;
    const QByteArray authorization = socket.request().rawHeader("Authorization");
    if (authorization.startsWith("Bearer "))
        token = QString::fromLatin1(authorization.mid(7).trimmed());
    else
        token =
            QUrlQuery(socket.requestUrl()).queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    std::optional<Json> claims = _roomTokens.verify(token, roomNowSeconds());
    // The issuer must be this server's own key, and a token whose "nbf" lies in the future is not
    // valid yet. A token without "nbf" counts as valid from the start.
    if (!claims || claims->value("iss", std::string()) != roomBytes(_apiKey) ||
        claims->value("nbf", qint64(0)) > roomNowSeconds())
        return std::nullopt;
    // A join needs only "roomJoin" and a room that is a non-empty string. accept() relies on this
    // when it reads the room without checking again; the publishing rights are not required and
    // become the participant's permissions.
    const Json video = claims->value("video", Json::object());
    if (!video.is_object() || !video.value("roomJoin", false) || !video.value("room", Json()).is_string() ||
        video["room"].get<std::string>().empty())
        return std::nullopt;
    return claims;
}

// Takes ownership of the socket, either handing it to a Member or, on refusal, leaving it to
// delete itself. The order of the steps matters: an earlier participant of the same identity is
// told to go, the newcomer gets its join answer before anything else, and only then does the room
// hear of it and its peer start.
void MediaRoomDouble::accept(std::unique_ptr<QWebSocket> socket) {
    QWebSocket* raw = socket.get();
    const std::optional<Json> grant = verifiedGrant(*raw);
    // A planned refusal is used up by the next join of any kind, also by one whose token would
    // have failed anyway.
    const bool refused = _joinsToRefuse > 0;
    if (refused)
        --_joinsToRefuse;
    if (refused || !grant) {
        // Closing needs a round trip, so the socket must outlive this call for the client to
        // receive the code. It is connected to its own deletion first and only then released from
        // the unique_ptr.
        connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
        raw->close(kRoomTokenRefused, QStringLiteral("invalid room token"));
        socket.release();
        return;
    }
    const Json& video = (*grant)["video"];
    const QString room = QString::fromStdString(video["room"].get<std::string>());
    const QString identity = QString::fromStdString(grant->value("sub", std::string()));
    const QString name = QString::fromStdString(grant->value("name", std::string()));

    // The same identity joining again replaces the earlier participant.
    for (Member& member : _members) {
        if (member.room == room && QString::fromStdString(member.info.identity()) == identity) {
            // The leave goes out before the close, so the old client learns why and does not try
            // to reconnect. Its Member goes later, in onClosed(). The loop ends right after the
            // close, because onClosed() erases from the vector that is being walked here.
            sendTo(*member.socket, leaveFor(member, room::DUPLICATE_IDENTITY, false));
            member.socket->close();
            break;
        }
    }

    // The lambdas hold the socket and look the Member up each time, since Members move in memory
    // as the vector grows or shrinks. The frame is recorded before it is handled: a leave removes
    // the Member, and its frame would otherwise be lost from the record.
    connect(raw, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray& frame) {
        if (const Member* member = memberOf(raw))
            _framesOf[member->info.identity()].push_back(frame);
        onFrame(raw, frame);
    });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { onClosed(raw); });

    // The Member stays local until the end of this method, so the loops over _members below meet
    // only the other participants.
    Member member;
    member.socket = std::move(socket);
    member.room = room;
    // A missing or unreadable version becomes 0, which leaveFor() treats as an old client.
    member.protocol = QUrlQuery(raw->requestUrl()).queryItemValue(QStringLiteral("protocol")).toInt();
    member.info.set_sid(roomBytes(QStringLiteral("PA_%1").arg(_nextSid++)));
    member.info.set_identity(roomBytes(identity));
    member.info.set_name(roomBytes(name));
    member.info.set_state(room::ParticipantInfo::JOINED);
    member.info.set_joined_at(roomNowSeconds());
    member.info.set_version(1);
    // A right that the token does not name counts as not granted. The last of these is the one
    // updateMetadata() checks.
    member.info.mutable_permission()->set_can_publish(video.value("canPublish", false));
    member.info.mutable_permission()->set_can_subscribe(video.value("canSubscribe", false));
    member.info.mutable_permission()->set_can_publish_data(video.value("canPublishData", false));
    member.info.mutable_permission()->set_can_update_metadata(video.value("canUpdateOwnMetadata", false));
    // The peer writes through the bare socket pointer, so it must not outlive the socket. remove()
    // keeps to that: the peer dies with its Member there, while the released socket is deleted
    // later.
    member.peer = std::make_unique<MediaRoomPeer>([raw](const room::SignalResponse& response) {
        const std::string frame = response.SerializeAsString();
        raw->sendBinaryMessage(QByteArray(frame.data(), qsizetype(frame.size())));
    });
    connect(member.peer.get(), &MediaRoomPeer::dataReceived, this,
            [this, raw](const room::DataPacket& packet, bool reliable) { relay(raw, packet, reliable); });
    connect(member.peer.get(), &MediaRoomPeer::trackArrived, this,
            [this, raw](const QString&, const QString& trackId, const std::shared_ptr<MediaRoomFanout>& fanout) {
                onTrackArrived(raw, trackId, fanout);
            });
    connect(member.peer.get(), &MediaRoomPeer::trackStopped, this,
            [this, raw](const QString& trackId) { onTrackStopped(raw, trackId); });
    // What the others already publish is forwarded from the start.
    for (const Member& other : _members)
        if (other.room == room && other.info.identity() != member.info.identity())
            for (const auto& [trackSid, fanout] : other.media)
                forward(other, trackSid, fanout, member);

    // The answer shows the room as the newcomer should see it: itself, those whose departure is
    // still held back, and everyone else present.
    room::SignalResponse joined;
    room::JoinResponse* join = joined.mutable_join();
    join->mutable_room()->set_sid(roomBytes(QStringLiteral("RM_") + room));
    join->mutable_room()->set_name(roomBytes(room));
    *join->mutable_participant() = member.info;
    // The room has not been told that these participants left, so a newcomer must see them too. A
    // held entry with the newcomer's own identity is left out, or a client that rejoins would meet
    // its earlier self.
    for (const HeldDeparture& held : _heldDepartures)
        if (held.room == room && held.info.identity() != member.info.identity())
            *join->add_other_participants() = held.info;
    // Comparing identities also leaves out the participant just replaced, whose socket may still
    // be closing.
    for (const Member& other : _members)
        if (other.room == room && other.info.identity() != member.info.identity())
            *join->add_other_participants() = other.info;
    join->set_server_version("devserver");
    // Given to the client for its own pinging; on this side a ping is only answered, in onFrame().
    join->set_ping_interval(5);
    join->set_ping_timeout(15);
    join->set_alternative_url(_joinOptions.alternativeUrl.toStdString());
    for (const QString& mime : _joinOptions.publishCodecs)
        join->add_enabled_publish_codecs()->set_mime(mime.toStdString());
    sendTo(*raw, joined);

    // As a real server does, a fresh token follows the join and then comes again and again, so
    // the client always rejoins with one that has not expired.
    const auto sendRefresh = [this, raw, room, identity, name] {
        // For the room the participant is in now: the server may have moved it.
        const Member* member = memberOf(raw);
        // The Member is missing on the first call, which runs before it enters the vector; the
        // room from the join's token serves then. After move(), later refreshes name the new room.
        room::SignalResponse refresh;
        refresh.set_refresh_token(
            roomBytes(mintRoomToken(member ? member->room : room, identity, name, true)));
        sendTo(*raw, refresh);
        ++_refreshesSent;
    };
    sendRefresh();
    // As a child of the socket, the timer ends with it, so no refresh is sent through a deleted
    // pointer.
    auto* refreshTimer = new QTimer(raw);
    connect(refreshTimer, &QTimer::timeout, raw, sendRefresh);
    refreshTimer->start(_refreshIntervalMs);

    ++_joins;
    // Tells a rejoin with a token from sendRefresh or move() apart from one with the token first
    // granted over HTTP.
    if (grant->value("refreshed", false))
        ++_refreshedJoins;

    // The update is filled before the Member is moved into the vector, because a moved-from Member
    // no longer holds its info. The newcomer is left out of the broadcast, having already received
    // its own info in the join answer.
    room::SignalResponse update;
    *update.mutable_update() = updateOf(member.info);
    _members.push_back(std::move(member));
    broadcast(room, update, raw);
    // Started last, because the peer's signals look their Member up in _members by socket and
    // would find nothing earlier.
    _members.back().peer->start();
}

// The pointer is good only until _members changes; an added or removed participant can move every
// Member.
MediaRoomDouble::Member* MediaRoomDouble::memberOf(const QWebSocket* socket) {
    const auto found = std::find_if(_members.begin(), _members.end(),
                                    [socket](const Member& m) { return m.socket.get() == socket; });
    return found == _members.end() ? nullptr : &*found;
}

// Frames from a socket without a Member, and frames that do not parse, are dropped without an
// answer.
void MediaRoomDouble::onFrame(QWebSocket* socket, const QByteArray& frame) {
    Member* member = memberOf(socket);
    room::SignalRequest request;
    if (!member || !request.ParseFromArray(frame.constData(), int(frame.size())))
        return;
    switch (request.message_case()) {
    case room::SignalRequest::kLeave:
        // Set before remove(), which passes it on to the departures report. After remove()
        // `member` points to an erased entry, so nothing may use it past this point.
        member->leaveRequested = true;
        remove(socket, true);
        break;
    case room::SignalRequest::kPingReq: {
        room::SignalResponse pong;
        // The client's own timestamp comes back unchanged, so it can work out the round trip
        // without the two clocks agreeing.
        pong.mutable_pong_resp()->set_last_ping_timestamp(request.ping_req().timestamp());
        pong.mutable_pong_resp()->set_timestamp(QDateTime::currentMSecsSinceEpoch());
        sendTo(*socket, pong);
        break;
    }
    case room::SignalRequest::kPing: {
        room::SignalResponse pong;
        pong.set_pong(QDateTime::currentMSecsSinceEpoch());
        sendTo(*socket, pong);
        break;
    }
    case room::SignalRequest::kOffer:
        // A participant whose media starts is active, as a real server tells the room.
        if (member->info.state() == room::ParticipantInfo::JOINED) {
            // Happens once per participant: a later offer, as when a track is added, finds the
            // state already ACTIVE and goes straight to the peer.
            member->info.set_state(room::ParticipantInfo::ACTIVE);
            member->info.set_version(member->info.version() + 1);
            announce(*member);
        }
        member->peer->handle(request);
        break;
    case room::SignalRequest::kAnswer:
    case room::SignalRequest::kTrickle:
        member->peer->handle(request);
        break;
    case room::SignalRequest::kAddTrack:
        addTrack(*member, request.add_track());
        break;
    case room::SignalRequest::kMute:
        muteTrack(*member, request.mute());
        break;
    case room::SignalRequest::kUpdateMetadata:
        updateMetadata(*member, request.update_metadata());
        break;
    case room::SignalRequest::kTrackSetting:
        updateTrackSettings(*member, request.track_setting());
        break;
    default:
        break;
    }
}

namespace {

// The layer (0 the lowest, of `count`) a subscriber's settings ask for: given a size, the smallest
// layer the track declares at least that large, the top one when none is; otherwise the highest
// layer of at most the quality asked for.
int layerAskedFor(const room::TrackInfo& track, const room::UpdateTrackSettings& settings, int count) {
    // Sorted by quality because a track may declare its layers in any order, while the result is
    // an index counted from the lowest layer.
    std::vector<room::VideoLayer> layers(track.layers().begin(), track.layers().end());
    std::sort(layers.begin(), layers.end(),
              [](const room::VideoLayer& a, const room::VideoLayer& b) { return a.quality() < b.quality(); });
    // With layers of 320x180, 640x360 and 1280x720, a request for 500x300 passes over the first
    // and returns 1, and one for 1920x1080 fits none and returns 2. If only one side is given, the
    // other is 0 and always satisfied. A track that declares no layers also gets the top one here.
    if (settings.width() > 0 || settings.height() > 0) {
        for (int i = 0; i < count && i < int(layers.size()); ++i)
            if (layers[size_t(i)].width() >= settings.width() &&
                layers[size_t(i)].height() >= settings.height())
                return i;
        return count - 1;
    }
    // With nothing declared, the quality's number serves as the index, clamped so that quality 2
    // on a track with two layers gives 1.
    if (layers.empty())
        return std::clamp(int(settings.quality()), 0, count - 1);
    // Starting at 0 means the lowest layer is sent even when every declared quality is above the
    // one asked for. With qualities 0 and 2 declared, asking for 1 gives index 0.
    int chosen = 0;
    for (int i = 0; i < count && i < int(layers.size()); ++i)
        if (layers[size_t(i)].quality() <= settings.quality())
            chosen = i;
    return chosen;
}

} // namespace

// As a media server does, a subscriber's settings choose the layer it is forwarded of each
// track published in simulcast layers.
void MediaRoomDouble::updateTrackSettings(Member& viewer, const room::UpdateTrackSettings& settings) {
    for (const std::string& trackSid : settings.track_sids())
        for (const Member& sender : _members) {
            if (&sender == &viewer || sender.room != viewer.room)
                continue;
            // The layers that really arrive come from the media, and their sizes from the track's
            // announcement, so a track lacking either is passed over.
            const auto media =
                std::find_if(sender.media.begin(), sender.media.end(),
                             [&](const auto& published) { return published.first == trackSid; });
            const auto track =
                std::find_if(sender.info.tracks().begin(), sender.info.tracks().end(),
                             [&](const room::TrackInfo& info) { return info.sid() == trackSid; });
            if (media == sender.media.end() || track == sender.info.tracks().end())
                continue;
            const QStringList rids = media->second->layerRids();
            // No layer names means the track is not sent in simulcast, so there is nothing to
            // choose.
            if (rids.isEmpty())
                continue;
            // The stream is named as forward() named it, publisher sid and track sid joined by
            // "|". The index stays in range because layerAskedFor() returns at most count - 1 and
            // `rids` is not empty here.
            viewer.peer->forwardLayer(QString::fromStdString(sender.info.sid() + "|" + trackSid),
                                      rids[layerAskedFor(*track, settings, int(rids.size()))]);
        }
}

// As a media server does, an update from a participant whose grant lacks canUpdateOwnMetadata is
// refused, and the verdict is sent when the request carried an id.
void MediaRoomDouble::updateMetadata(Member& member, const room::UpdateParticipantMetadata& update) {
    const bool allowed = member.info.permission().can_update_metadata();
    // An id of 0 is the field's default and means the client expects no verdict. When there is
    // one, it is sent before the room hears of the change.
    if (update.request_id() != 0) {
        room::SignalResponse response;
        room::RequestResponse* verdict = response.mutable_request_response();
        verdict->set_request_id(update.request_id());
        verdict->set_reason(allowed ? room::RequestResponse::OK : room::RequestResponse::NOT_ALLOWED);
        if (!allowed)
            verdict->set_message("does not have permission to update own metadata");
        sendTo(*member.socket, response);
    }
    if (!allowed)
        return;
    // Metadata is replaced as a whole, but attributes are merged: an empty value deletes its key,
    // and keys not named stay. From {a: 1, b: 2}, an update of {a: "", c: 3} leaves {b: 2, c: 3}.
    member.info.set_metadata(update.metadata());
    for (const auto& [key, value] : update.attributes()) {
        if (value.empty())
            member.info.mutable_attributes()->erase(key);
        else
            (*member.info.mutable_attributes())[key] = value;
    }
    member.info.set_version(member.info.version() + 1);
    announce(member);
}

// Sends the participant's whole info to the room, the participant included. Callers that changed
// the info raise its version first, so that each update outranks the one before.
void MediaRoomDouble::announce(const Member& member) {
    room::SignalResponse response;
    *response.mutable_update() = updateOf(member.info);
    broadcast(member.room, response);
}

void MediaRoomDouble::addTrack(Member& member, const room::AddTrackRequest& request) {
    // A server that does not take the track never answers its announcement.
    if (_publishesToRefuse > 0) {
        // One refusal is used up and the track gets no entry. Should its media arrive all the
        // same, onTrackArrived() finds no match and only parks it.
        --_publishesToRefuse;
        return;
    }
    room::TrackInfo* track = member.info.add_tracks();
    // The counter is shared by all rooms, so a track sid stays unique when a participant is moved
    // to another room.
    track->set_sid(roomBytes(QStringLiteral("TR_%1").arg(_nextTrackSid++)));
    track->set_type(request.type());
    track->set_name(request.name());
    track->set_source(request.source());
    track->set_muted(request.muted());
    track->set_stereo(request.stereo());
    track->set_width(request.width());
    track->set_height(request.height());
    *track->mutable_layers() = request.layers();
    // The publisher is answered first, since only this message ties its client id to the new sid.
    // The room update that follows names the track by sid alone.
    room::SignalResponse published;
    published.mutable_track_published()->set_cid(request.cid());
    *published.mutable_track_published()->mutable_track() = *track;
    sendTo(*member.socket, published);
    member.info.set_version(member.info.version() + 1);
    announce(member);
    member.cidOfTrack[track->sid()] = request.cid();
    // Media can start before its track is announced; onTrackArrived() then leaves it here under
    // the client id. It is bound only now, after the track entry exists, because forward() sends
    // nothing for a track it cannot find. The pointer is copied before the entry holding it is
    // erased.
    if (const auto waiting = member.unboundMedia.find(request.cid()); waiting != member.unboundMedia.end()) {
        const std::shared_ptr<MediaRoomFanout> fanout = waiting->second;
        member.unboundMedia.erase(waiting);
        bindMedia(member, track->sid(), fanout);
    }
}

// The publisher's offer no longer sends the section of one of its tracks: as a media server
// does, the publication ends with its media.
void MediaRoomDouble::onTrackStopped(const QWebSocket* from, const QString& trackId) {
    Member* sender = memberOf(from);
    if (!sender)
        return;
    const std::string cid = trackId.toStdString();
    // Media that was still waiting for its announcement is dropped as well, so a later
    // announcement with the same client id does not pick up a dead stream.
    sender->unboundMedia.erase(cid);
    for (const auto& [trackSid, trackCid] : sender->cidOfTrack)
        if (trackCid == cid) {
            // A copy is needed: unpublishTrack() erases this very map entry, which would leave a
            // reference dangling. The loop must end for the same reason.
            const std::string sid = trackSid;
            unpublishTrack(*sender, sid);
            return;
        }
}

// The track is gone: the room hears it, and its media is no longer bound to it.
void MediaRoomDouble::unpublishTrack(Member& member, const std::string& sid) {
    // `sid` must not refer into the track list or cidOfTrack, as both entries are deleted while it
    // is still in use; the callers pass strings of their own. A sid that is not found changes
    // nothing.
    auto* tracks = member.info.mutable_tracks();
    for (int i = 0; i < tracks->size(); ++i) {
        if (tracks->Get(i).sid() != sid)
            continue;
        tracks->DeleteSubrange(i, 1);
        // The media entry, the forwarding to the others and the client id go together. If the
        // client id stayed, media arriving later would be bound to a track that no longer exists.
        std::erase_if(member.media, [&](const auto& published) { return published.first == sid; });
        stopForwarding(member, sid);
        member.cidOfTrack.erase(sid);
        member.info.set_version(member.info.version() + 1);
        announce(member);
        return;
    }
}

// Only the flag the room sees changes. The media stays bound and forwarded, so unmuting needs no
// new binding. An unknown sid is ignored.
void MediaRoomDouble::muteTrack(Member& member, const room::MuteTrackRequest& request) {
    for (room::TrackInfo& track : *member.info.mutable_tracks()) {
        if (track.sid() != request.sid())
            continue;
        track.set_muted(request.muted());
        member.info.set_version(member.info.version() + 1);
        announce(member);
        return;
    }
}

// The packet is taken by value because the sender fields are rewritten before it goes out. Packets
// that carry no user data are not relayed.
void MediaRoomDouble::relay(const QWebSocket* from, room::DataPacket packet, bool reliable) {
    const Member* sender = nullptr;
    for (const Member& member : _members)
        if (member.socket.get() == from)
            sender = &member;
    if (!sender || !packet.has_user())
        return;
    // The sender is who the server says it is, whatever the packet claims.
    packet.set_participant_identity(sender->info.identity());
    packet.mutable_user()->set_participant_identity(sender->info.identity());
    packet.mutable_user()->set_participant_sid(sender->info.sid());
    // Receivers may be named on the packet or on the user part inside it; both lists are joined,
    // and a set drops duplicates. With none named, everyone else in the room receives the packet.
    std::set<std::string> destinations;
    for (const std::string& identity : packet.destination_identities())
        destinations.insert(identity);
    for (const std::string& identity : packet.user().destination_identities())
        destinations.insert(identity);
    for (const Member& member : _members) {
        if (&member == sender || member.room != sender->room)
            continue;
        if (!destinations.empty() && !destinations.count(member.info.identity()))
            continue;
        // A lossy packet may be lost on its way to each receiver on its own, as on a real network.
        if (!reliable && _lossyDrop > 0 && std::uniform_real_distribution<double>(0, 1)(_lossyCoin) < _lossyDrop) {
            // Counted per receiver, so one packet lost on its way to three participants adds
            // three. Reliable packets never get here.
            ++_lossyDropped;
            continue;
        }
        member.peer->deliver(packet, reliable);
    }
}

// As a media server does, the RTP is bound to the announced track whose client id its offer
// section names, whatever the order in which tracks were announced or their media started.
void MediaRoomDouble::onTrackArrived(const QWebSocket* from, const QString& trackId,
                                     const std::shared_ptr<MediaRoomFanout>& fanout) {
    Member* sender = memberOf(from);
    // Without a track id there is no client id to match the media by, so it can be neither bound
    // nor parked.
    if (!sender || trackId.isEmpty())
        return;
    const std::string cid = trackId.toStdString();
    for (const auto& [trackSid, trackCid] : sender->cidOfTrack) {
        if (trackCid != cid)
            continue;
        // An earlier stream of the same track is replaced, so the track never has two entries
        // whose media would both be forwarded to newcomers.
        std::erase_if(sender->media, [&](const auto& published) { return published.first == trackSid; });
        bindMedia(*sender, trackSid, fanout);
        return;
    }
    // Not announced yet: parked under its client id until addTrack() collects it. A second stream
    // with the same id replaces the first.
    sender->unboundMedia[cid] = fanout;
}

// Covers those already in the room. Participants who come later get the stream from accept() or
// move(), which walk the `media` list filled here.
void MediaRoomDouble::bindMedia(Member& sender, const std::string& trackSid, const std::shared_ptr<MediaRoomFanout>& fanout) {
    sender.media.emplace_back(trackSid, fanout);
    for (Member& member : _members)
        if (&member != &sender && member.room == sender.room)
            forward(sender, trackSid, fanout, member);
}

void MediaRoomDouble::forward(const Member& from, const std::string& trackSid,
                              const std::shared_ptr<MediaRoomFanout>& fanout, Member& to) {
    const room::TrackInfo* track = nullptr;
    for (const room::TrackInfo& published : from.info.tracks())
        if (published.sid() == trackSid)
            track = &published;
    if (!track)
        return;
    const QString kind = track->type() == room::VIDEO ? QStringLiteral("video") : QStringLiteral("audio");
    // A stream's name joins both sids, as in "PA_1|TR_2". stopForwarding(), updateTrackSettings()
    // and move() build the same string to find the stream again, so the four must change together.
    to.peer->forward(fanout, kind, QString::fromStdString(from.info.sid() + "|" + trackSid));
}

// Reaches the receivers in the room the publisher is in at the time, so it must be called before
// the room is changed or the Member leaves the vector. The publisher's own `media` list is left to
// the caller.
void MediaRoomDouble::stopForwarding(const Member& from, const std::string& trackSid) {
    const QString streamId = QString::fromStdString(from.info.sid() + "|" + trackSid);
    for (Member& member : _members)
        if (&member != &from && member.room == from.room)
            member.peer->stopForwarding(streamId);
}

void MediaRoomDouble::onClosed(QWebSocket* socket) {
    remove(socket, false);
}

// Runs for a leave request and for a closed socket alike; the second of the two finds no Member
// and returns.
void MediaRoomDouble::remove(QWebSocket* socket, bool closeSocket) {
    const auto found = std::find_if(_members.begin(), _members.end(),
                                    [socket](const Member& m) { return m.socket.get() == socket; });
    if (found == _members.end())
        return;
    // Done while the Member is still in its place, because stopForwarding() tells the publisher
    // from the receivers by address.
    for (const auto& [trackSid, fanout] : found->media)
        stopForwarding(*found, trackSid);
    // Taken out before the departure is announced, so the broadcast no longer writes to the socket
    // that is going away.
    Member member = std::move(*found);
    _members.erase(found);
    if (_departuresToHold > 0) {
        // The room goes on believing the participant is there, and accept() keeps listing it,
        // until releaseDepartures() is called. Whether it had asked to leave is not kept.
        --_departuresToHold;
        _heldDepartures.push_back({member.room, member.info});
    } else {
        announceDeparture(member.room, member.info, member.leaveRequested);
    }
    QWebSocket* raw = member.socket.release();
    // Otherwise the close below would bring `disconnected` back into onClosed() for a participant
    // already removed.
    raw->disconnect(this);
    // Deleted later: this may run inside the socket's own signal.
    if (closeSocket && raw->state() == QAbstractSocket::ConnectedState) {
        connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
        raw->close();
    } else {
        raw->deleteLater();
    }
}

// Works on a copy of the info: marking it disconnected and clearing its tracks must not touch the
// original, because move() passes the info of a participant who lives on in another room.
// `leaveRequested` goes only into the report, not to the room.
void MediaRoomDouble::announceDeparture(const QString& room, room::ParticipantInfo info,
                                        bool leaveRequested) {
    _departures.push_back({{"identity", info.identity()}, {"leave_request", leaveRequested}});
    info.set_state(room::ParticipantInfo::DISCONNECTED);
    info.clear_tracks();
    room::SignalResponse update;
    *update.mutable_update() = updateOf(info);
    broadcast(room, update);
}

int MediaRoomDouble::releaseDepartures() {
    // The list is emptied before the first announcement, so each departure is released once. Each
    // goes out under the sid it had, which tells it from a new participant who has since rejoined
    // with the same identity.
    const std::vector<HeldDeparture> held = std::exchange(_heldDepartures, {});
    for (const HeldDeparture& departure : held)
        announceDeparture(departure.room, departure.info, false);
    return int(held.size());
}

int MediaRoomDouble::drop(const QString& identity) {
    // The sockets are collected first, because abort() can run onClosed() at once and erase from
    // the vector. No leave and no close frame is sent, so to the client this looks like a lost
    // network.
    std::vector<QWebSocket*> sockets;
    for (const Member& member : _members)
        if (QString::fromStdString(member.info.identity()) == identity)
            sockets.push_back(member.socket.get());
    for (QWebSocket* socket : sockets)
        socket->abort();
    return int(sockets.size());
}

// Ends the media while the signalling socket stays open. The announced tracks and their client ids
// are kept, so media that arrives later under the same id is bound again by onTrackArrived().
int MediaRoomDouble::cutMedia(const QString& identity) {
    int cut = 0;
    for (Member& member : _members)
        if (QString::fromStdString(member.info.identity()) == identity && member.peer) {
            member.peer->cut();
            for (const auto& [trackSid, fanout] : member.media)
                stopForwarding(member, trackSid);
            member.media.clear();
            ++cut;
        }
    return cut;
}

// A client of an older protocol is told a reconnect by can_reconnect alone, with no action; a
// newer one gets the action too.
room::SignalResponse MediaRoomDouble::leaveFor(const Member& member, room::DisconnectReason reason,
                                               bool reconnect) const {
    room::SignalResponse response;
    room::LeaveRequest* leave = response.mutable_leave();
    leave->set_reason(reason);
    leave->set_can_reconnect(reconnect);
    if (member.protocol >= kLeaveActionProtocol)
        leave->set_action(reconnect ? room::LeaveRequest::RECONNECT : room::LeaveRequest::DISCONNECT);
    return response;
}

// Only the message is sent; the socket and the Member stay until the client acts on it. A number
// that is no known reason goes out as UNKNOWN_REASON. An identity present in two rooms is told in
// both, and the result is then 2.
int MediaRoomDouble::sendLeave(const QString& identity, int reason, bool reconnect) {
    int sent = 0;
    for (const Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != identity)
            continue;
        sendTo(*member.socket,
               leaveFor(member,
                        room::DisconnectReason_IsValid(reason) ? room::DisconnectReason(reason)
                                                               : room::UNKNOWN_REASON,
                        reconnect));
        ++sent;
    }
    return sent;
}

int MediaRoomDouble::sendQuality(const QString& identity, int quality) {
    int sent = 0;
    for (const Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != identity)
            continue;
        room::SignalResponse response;
        room::ConnectionQualityInfo* info = response.mutable_connection_quality()->add_updates();
        info->set_participant_sid(member.info.sid());
        // Clamped before the cast, so a quality of 9 is sent as 3. The whole room hears it, while
        // the result counts the participants reported on.
        info->set_quality(room::ConnectionQuality(std::clamp(quality, 0, 3)));
        broadcast(member.room, response);
        ++sent;
    }
    return sent;
}

// Feeds the loudest sound of each participant since the last tick to _speakers and tells each room
// it returns. Rooms whose speakers a test has named are passed over, or the sound would overrule
// the test.
void MediaRoomDouble::markSpeakers() {
    std::vector<MediaRoomSpeakers::Heard> heard;
    for (const Member& member : _members) {
        if (_namedSpeakerRooms.count(member.room))
            continue;
        // Levels run downwards, the smaller number being the louder sound, hence std::min: tracks
        // at 40 and 25 give 25. A participant without media is still reported, as silent.
        int loudest = MediaRoomFanout::kSilentLevel;
        for (const auto& [trackSid, fanout] : member.media)
            loudest = std::min(loudest, fanout->takeLoudestLevel());
        heard.push_back({member.room, member.info.sid(), loudest});
    }
    for (auto& [room, speakers] : _speakers.update(heard)) {
        room::SignalResponse response;
        for (room::SpeakerInfo& speaker : speakers)
            *response.mutable_speakers_changed()->add_speakers() = std::move(speaker);
        broadcast(room, response);
    }
}

int MediaRoomDouble::sendSpeakers(const Json& body) {
    const QString room = textMember(body, "room");
    // From now on markSpeakers() leaves this room alone. The room is added before the list is
    // checked, so a body without a usable list hands it over as well.
    _namedSpeakerRooms.insert(room);
    const Json speakers = body.value("speakers", Json::array());
    if (!speakers.is_array())
        return 0;
    room::SignalResponse response;
    std::set<std::string> named;
    for (const Json& speaker : speakers)
        if (speaker.is_object())
            named.insert(textMember(speaker, "identity").toStdString());
    // Whom the sound marked stops speaking, unless named.
    for (const Member& member : _members)
        if (member.room == room && !named.count(member.info.identity()) &&
            _speakers.isActive(member.info.sid())) {
            room::SpeakerInfo* info = response.mutable_speakers_changed()->add_speakers();
            info->set_sid(member.info.sid());
            info->set_active(false);
        }
    for (const Json& speaker : speakers) {
        if (!speaker.is_object())
            continue;
        const QString identity = textMember(speaker, "identity");
        for (const Member& member : _members) {
            if (member.room != room || QString::fromStdString(member.info.identity()) != identity)
                continue;
            room::SpeakerInfo* info = response.mutable_speakers_changed()->add_speakers();
            info->set_sid(member.info.sid());
            // A speaker named with an identity alone is sent as active at level 0; ending one
            // takes "active": false.
            info->set_level(speaker.value("level", 0.0f));
            info->set_active(speaker.value("active", true));
        }
    }
    broadcast(room, response);
    // Counts the participants the message went to, not the speakers it named.
    return int(std::count_if(_members.begin(), _members.end(), [&](const Member& m) { return m.room == room; }));
}

int MediaRoomDouble::sendTrackState(const Json& body) {
    const std::string publisher = textMember(body, "publisher").toStdString();
    const Member* from = nullptr;
    for (const Member& member : _members)
        if (member.info.identity() == publisher)
            from = &member;
    // An unknown publisher has no tracks to report on, so nothing is sent. The receiver must be in
    // the publisher's room as well.
    if (!from)
        return 0;
    int sent = 0;
    for (Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != textMember(body, "identity") ||
            member.room != from->room)
            continue;
        for (const room::TrackInfo& track : from->info.tracks()) {
            if (body.contains("paused")) {
                room::SignalResponse state;
                room::StreamStateInfo* info = state.mutable_stream_state_update()->add_stream_states();
                info->set_participant_sid(from->info.sid());
                info->set_track_sid(track.sid());
                info->set_state(body.value("paused", false) ? room::PAUSED : room::ACTIVE);
                sendTo(*member.socket, state);
            }
            if (body.contains("allowed")) {
                room::SignalResponse permission;
                room::SubscriptionPermissionUpdate* update =
                    permission.mutable_subscription_permission_update();
                update->set_participant_sid(from->info.sid());
                update->set_track_sid(track.sid());
                update->set_allowed(body.value("allowed", true));
                sendTo(*member.socket, permission);
            }
            // Counted per track and receiver, not per message: for a publisher with two tracks, a
            // body holding both "paused" and "allowed" sends four messages and adds 2.
            ++sent;
        }
    }
    return sent;
}

// As a server moves a participant: it leaves the room it was in, the tracks on both sides stop
// and start forwarding, it arrives in the other, and it is told the new room with a token for it.
int MediaRoomDouble::move(const QString& identity, const QString& toRoom) {
    int moved = 0;
    for (Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != identity || member.room == toRoom ||
            toRoom.isEmpty())
            continue;
        // Both directions are stopped while member.room is still the old one, since the receivers
        // and the other publishers are found by it.
        for (const auto& [trackSid, fanout] : member.media)
            stopForwarding(member, trackSid);
        for (const Member& other : _members)
            if (&other != &member && other.room == member.room)
                for (const auto& [trackSid, fanout] : other.media)
                    member.peer->stopForwarding(QString::fromStdString(other.info.sid() + "|" + trackSid));
        // The room is switched before the departure is announced, so the old room hears it and the
        // participant does not receive word of its own disconnection.
        const QString from = std::exchange(member.room, toRoom);
        announceDeparture(from, member.info, false);
        room::SignalResponse response;
        room::RoomMovedResponse* movedTo = response.mutable_room_moved();
        movedTo->mutable_room()->set_sid(roomBytes(QStringLiteral("RM_") + toRoom));
        movedTo->mutable_room()->set_name(roomBytes(toRoom));
        movedTo->set_token(
            roomBytes(mintRoomToken(toRoom, identity, QString::fromStdString(member.info.name()), true)));
        *movedTo->mutable_participant() = member.info;
        // One pass lists those already in the new room and starts the forwarding both ways, which
        // replaces what accept() and bindMedia() do for an ordinary join.
        for (Member& other : _members) {
            if (&other == &member || other.room != toRoom)
                continue;
            *movedTo->add_other_participants() = other.info;
            for (const auto& [trackSid, fanout] : member.media)
                forward(member, trackSid, fanout, other);
            for (const auto& [trackSid, fanout] : other.media)
                forward(other, trackSid, fanout, member);
        }
        // Told of the new room first, so that the announcement after it, which reaches the
        // participant too, already concerns the room it knows it is in.
        sendTo(*member.socket, response);
        announce(member);
        ++moved;
    }
    return moved;
}

// Mutes or unmutes the audio tracks only. The publisher gets one message per track, while the room
// gets a single update with a single version step after all of them have changed.
int MediaRoomDouble::serverMute(const QString& identity, bool muted) {
    int sent = 0;
    for (Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != identity)
            continue;
        for (room::TrackInfo& track : *member.info.mutable_tracks()) {
            if (track.type() != room::AUDIO)
                continue;
            track.set_muted(muted);
            room::SignalResponse mute;
            mute.mutable_mute()->set_sid(track.sid());
            mute.mutable_mute()->set_muted(muted);
            sendTo(*member.socket, mute);
            ++sent;
        }
        member.info.set_version(member.info.version() + 1);
        announce(member);
    }
    return sent;
}

int MediaRoomDouble::unpublishAudio(const QString& identity) {
    int sent = 0;
    for (Member& member : _members) {
        if (QString::fromStdString(member.info.identity()) != identity)
            continue;
        // The sids are copied out first, because unpublishTrack() deletes from the very list of
        // tracks they are read from.
        std::vector<std::string> audio;
        for (const room::TrackInfo& track : member.info.tracks())
            if (track.type() == room::AUDIO)
                audio.push_back(track.sid());
        for (const std::string& sid : audio) {
            // This message is for the publisher alone; the room learns of the missing track
            // through the announcement in unpublishTrack().
            room::SignalResponse unpublished;
            unpublished.mutable_track_unpublished()->set_track_sid(sid);
            sendTo(*member.socket, unpublished);
            unpublishTrack(member, sid);
            ++sent;
        }
    }
    return sent;
}

// The metadata is passed on but not stored, so someone who joins afterwards does not find it in
// the join answer. The result is the number of participants in the room, 0 when it is empty.
int MediaRoomDouble::sendRoomMetadata(const QString& roomName, const QString& metadata) {
    room::SignalResponse update;
    update.mutable_room_update()->mutable_room()->set_sid(roomBytes(QStringLiteral("RM_") + roomName));
    update.mutable_room_update()->mutable_room()->set_name(roomBytes(roomName));
    update.mutable_room_update()->mutable_room()->set_metadata(roomBytes(metadata));
    broadcast(roomName, update);
    return int(
        std::count_if(_members.begin(), _members.end(), [&](const Member& m) { return m.room == roomName; }));
}

// A null `except` leaves nobody out, since no Member has a null socket.
void MediaRoomDouble::broadcast(const QString& room, const room::SignalResponse& response, const QWebSocket* except) {
    for (Member& member : _members)
        if (member.room == room && member.socket.get() != except)
            sendTo(*member.socket, response);
}

void MediaRoomDouble::sendTo(QWebSocket& socket, const room::SignalResponse& response) {
    const std::string frame = response.SerializeAsString();
    socket.sendBinaryMessage(QByteArray(frame.data(), qsizetype(frame.size())));
}

room::ParticipantUpdate MediaRoomDouble::updateOf(const room::ParticipantInfo& info) const {
    room::ParticipantUpdate update;
    *update.add_participants() = info;
    return update;
}

// Describes the participants present now, together with counters that run for the life of this
// object. A participant whose departure is held back is already missing here, although its room
// still shows it.
Json MediaRoomDouble::roomsReport() const {
    Json rooms = Json::object();
    Json channels = Json::object();
    Json published = Json::object();
    Json sending = Json::object();
    Json offered = Json::object();
    Json forwardingSections = Json::object();
    for (const Member& member : _members) {
        rooms[roomBytes(member.room)].push_back(member.info.identity());
        forwardingSections[member.info.identity()] = member.peer->forwardingSections();
        channels[member.info.identity()] = member.peer->receivingChannels();
        // Three views of the same publishing: "published" lists the announced tracks, "sending"
        // those with media bound to them, and "offered" the client ids in the peer's offer. A sid
        // in the first but not in the second was announced without its media having arrived.
        Json& tracks = published[member.info.identity()] = Json::array();
        for (const room::TrackInfo& track : member.info.tracks())
            tracks.push_back(track.sid());
        Json& media = sending[member.info.identity()] = Json::array();
        for (const auto& [trackSid, fanout] : member.media)
            media.push_back(trackSid);
        Json& sections = offered[member.info.identity()] = Json::array();
        for (const QString& trackId : member.peer->offeredTracks())
            sections.push_back(trackId.toStdString());
    }
    return {{"rooms", rooms},
            {"departures", _departures},
            {"joins", _joins},
            {"refreshed_joins", _refreshedJoins},
            {"refreshes_sent", _refreshesSent},
            {"token_requests", _tokenRequests},
            {"lossy_dropped", _lossyDropped},
            {"data_channels", channels},
            {"published", published},
            {"sending", sending},
            {"offered", offered},
            {"forwarding_sections", forwardingSections}};
}

} // namespace belmiq::devserver
