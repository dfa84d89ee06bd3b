#pragma once

#include "core/livekit/protocol/room_signal.pb.h"
#include "tools/devserver/access_tokens.h"
#include "tools/devserver/media_room_peer.h"
#include "tools/devserver/media_room_speakers.h"

#include <QHash>
#include <QHttpServer>
#include <QObject>
#include <QStringList>
#include <QWebSocket>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace belmiq::devserver {

class AuthModule;

// The key pair a media server signs and checks its room tokens with: the key's name is the
// tokens' "iss", the secret their HMAC key.
struct MediaRoomKeys {
    QString apiKey = QStringLiteral("devserver");
    QByteArray apiSecret;
};

// A small media server for tests: hands out room tokens (a media server's grants: "iss", "sub",
// "video" with roomJoin, room and the publish, subscribe and metadata rights), and on its "/rtc"
// socket checks the token (in an "Authorization: Bearer" header or the access_token query), answers the join,
// tells every participant of a room who came, changed and went, answers pings, sends a fresh token after a
// join and every few minutes, marks as speaking whoever's packets carry a speech level, and replaces a
// participant whose identity joins again. Routes: With GStreamer
// started in the process, it also offers each participant a subscriber connection as soon as it joined,
// answers its publisher, announces the tracks it adds and mutes, forwards the RTP of its tracks to the others
// (offering their subscribers again), and relays its data packets to the others (to the named identities
// only, when it names any).
//   POST /livekit/token {"room", "username"} (signed in) -> {"token", "url"}; 403 or 404 as the
//                                                        admission decides (a channel room wants Connect)
//   POST /_test/livekit/token {"room", "identity", "name", "video": {...}} -> {"token"}  (a grant with
//                                                        these rights merged over the usual ones)
//   POST /_test/livekit/drop {"identity"}              -> {"dropped": n}   (socket cut, no leave)
//   POST /_test/livekit/cut-media {"identity"}         -> {"cut": n}   (its media connections dropped, the
//                                                       signalling kept)
//   POST /_test/livekit/leave {"identity", "reason", "reconnect"} -> {"sent": n}  (the server's leave,
//                                                       in the form of the protocol version the client joined
//                                                       with)
//   GET  /_test/livekit/frames?identity=               -> {"frames": [base64]}  (every signalling frame the
//                                                       participant sent, in order, across its joins)
//   POST /_test/livekit/refresh-interval {"ms"}       -> {"ms"}  (how often a fresh token follows; 5 min)
//   POST /_test/livekit/hold-tokens {"count"}          -> {}  (the next token requests get no answer)
//   POST /_test/livekit/refuse-publish {"count"}       -> {}  (the next track announcements go unanswered)
//   POST /_test/livekit/refuse-joins {"count"}         -> {}  (the next joins are closed at once)
//   POST /_test/livekit/hold-departures {"count"}      -> {}  (the next participants whose connection
//                                                       ends, a replaced one's included, stay listed in
//                                                       the joins of others, as while a server has not
//                                                       yet finished with a frozen connection)
//   POST /_test/livekit/release-departures             -> {"released": n}  (their departures announced)
//   POST /_test/livekit/lossy-drop {"share"}           -> {"share"}  (that share, 0..1, of the lossy data
//                                                       packets is lost on the way to each receiver)
//   POST /_test/livekit/server-mute {"identity", "muted"} -> {"sent": n} (its audio tracks, as a moderator
//                                                       would)
//   POST /_test/livekit/unpublish {"identity"}         -> {"sent": n}  (its audio tracks taken away, their
//                                                       forwarding ended)
//   POST /_test/livekit/room-metadata {"room", "metadata"} -> {"sent": n}
//   POST /_test/livekit/track-state {"identity", "publisher", "paused", "allowed"} -> {"sent": n}  (the
//   stream
//                                                       state and subscription permission of each of the
//                                                       publisher's tracks, told to that receiver; either
//                                                       may be left out)
//   POST /_test/livekit/move {"identity", "room"}     -> {"moved": n}  (the participant moved to that room)
//   POST /_test/livekit/join-options {"alternative_url", "enabled_publish_codecs": [mime]} -> {}  (what the
//                                                       next joins' answers carry)
//   POST /_test/livekit/quality {"identity", "quality"} -> {"sent": n}     (0 poor .. 3 lost)
//   POST /_test/livekit/speakers {"room", "speakers": [{"identity", "level", "active"}]} -> {"sent": n} (from
//                                                       then on that room's speakers are these, not the
//                                                       ones its sound levels mark)
//   GET  /_test/livekit/rooms -> {"rooms": {room: [identity]}, "departures": [{"identity", "leave_request"}],
//                                 "joins": n, "refreshed_joins": n, "refreshes_sent": n, "token_requests": n,
//                                 "lossy_dropped": n, "data_channels": {identity: n},
//                                 "published": {identity: [track sid]},
//                                 "sending": {identity: [sid of a published track whose RTP arrives]},
//                                 "offered": {identity: [id of a track its publisher offer sends]},
//                                 "forwarding_sections": {identity: n}  (its subscriber's sections for the
//                                                       others' tracks, in use or left free by a removed
//                                                       one)}
class MediaRoomDouble : public QObject {
    Q_OBJECT
public:
    // `serverUrl` gives the http(s) address of the devserver, turned into the socket URL.
    MediaRoomDouble(const AuthModule& auth, std::function<QUrl()> serverUrl, MediaRoomKeys keys = {},
                    QObject* parent = nullptr);
    ~MediaRoomDouble() override;

    void addRoutes(QHttpServer& http);
    // Asked before a room token is minted: the HTTP status that refuses it, or 0 to mint it.
    using RoomAdmission = std::function<int(const QString& userId, const QString& room)>;
    void setRoomAdmission(RoomAdmission admission) { _admission = std::move(admission); }
    // {"token", "url"} that lets `identity` join `room` under `name`.
    Json roomGrant(const QString& room, const QString& identity, const QString& name) const;
    // A room token; `rights` are merged over the usual "video" grant.
    QString mintRoomToken(const QString& room, const QString& identity, const QString& name, bool refreshed,
                          const Json& rights = Json::object()) const;
    static bool claims(const QWebSocket& socket);
    void accept(std::unique_ptr<QWebSocket> socket);

private:
    struct Member {
        std::unique_ptr<QWebSocket> socket;
        QString room;
        // The protocol version the client joined with: it decides the form of the server's leave.
        int protocol = 0;
        room::ParticipantInfo info;
        bool leaveRequested = false;
        std::unique_ptr<MediaRoomPeer> peer;
        // The published tracks whose RTP has arrived, by track sid.
        std::vector<std::pair<std::string, std::shared_ptr<MediaRoomFanout>>> media;
        // The client's own id of each published track (its AddTrackRequest's cid), by track sid:
        // RTP is bound to a track by the id the offer gives its section.
        std::map<std::string, std::string> cidOfTrack;
        // RTP that arrived before its track was announced, by the client's track id.
        std::map<std::string, std::shared_ptr<MediaRoomFanout>> unboundMedia;
    };

    std::optional<Json> verifiedGrant(const QWebSocket& socket) const;
    room::SignalResponse leaveFor(const Member& member, room::DisconnectReason reason, bool reconnect) const;
    void updateMetadata(Member& member, const room::UpdateParticipantMetadata& update);
    void updateTrackSettings(Member& viewer, const room::UpdateTrackSettings& settings);
    void onTrackStopped(const QWebSocket* from, const QString& trackId);
    void onFrame(QWebSocket* socket, const QByteArray& frame);
    void onClosed(QWebSocket* socket);
    void addTrack(Member& member, const room::AddTrackRequest& request);
    void muteTrack(Member& member, const room::MuteTrackRequest& request);
    void unpublishTrack(Member& member, const std::string& sid);
    void relay(const QWebSocket* from, room::DataPacket packet, bool reliable);
    void onTrackArrived(const QWebSocket* from, const QString& trackId, const std::shared_ptr<MediaRoomFanout>& fanout);
    void bindMedia(Member& sender, const std::string& trackSid, const std::shared_ptr<MediaRoomFanout>& fanout);
    static void forward(const Member& from, const std::string& trackSid, const std::shared_ptr<MediaRoomFanout>& fanout,
                        Member& to);
    // The others' sections of that track go inactive, as a media server frees them for later tracks.
    void stopForwarding(const Member& from, const std::string& trackSid);
    void announce(const Member& member);
    Member* memberOf(const QWebSocket* socket);
    void broadcast(const QString& room, const room::SignalResponse& response, const QWebSocket* except = nullptr);
    void sendTo(QWebSocket& socket, const room::SignalResponse& response);
    room::ParticipantUpdate updateOf(const room::ParticipantInfo& info) const;
    void remove(QWebSocket* socket, bool closeSocket);
    void announceDeparture(const QString& room, room::ParticipantInfo info, bool leaveRequested);
    int releaseDepartures();
    int drop(const QString& identity);
    int cutMedia(const QString& identity);
    // The server ends the participant's session with a reason (the protocol's enum number).
    int sendLeave(const QString& identity, int reason, bool reconnect);
    int sendQuality(const QString& identity, int quality);
    int sendSpeakers(const Json& body);
    // Announces each room's changes of who speaks, from the levels its published sound carried.
    void markSpeakers();
    int serverMute(const QString& identity, bool muted);
    int unpublishAudio(const QString& identity);
    int sendRoomMetadata(const QString& room, const QString& metadata);
    // The stream state ("paused") or subscription permission ("allowed") of each of a publisher's
    // tracks, told to one receiver.
    int sendTrackState(const Json& body);
    int move(const QString& identity, const QString& toRoom);
    Json roomsReport() const;

    const AuthModule& _auth;
    std::function<QUrl()> _serverUrl;
    QString _apiKey;
    RoomAdmission _admission;
    AccessTokens _roomTokens;
    std::vector<Member> _members;
    // Participants whose connection ended while departures were held: still listed to those who
    // join their room, not yet gone to those already in it.
    struct HeldDeparture {
        QString room;
        room::ParticipantInfo info;
    };
    std::vector<HeldDeparture> _heldDepartures;
    int _departuresToHold = 0;
    Json _departures = Json::array();
    // Every signalling frame each identity sent, for the tests that read them with the protocol's own schema.
    std::map<std::string, std::vector<QByteArray>> _framesOf;
    int _joins = 0;
    int _refreshedJoins = 0;
    int _refreshesSent = 0;
    int _refreshIntervalMs = 5 * 60 * 1000;
    int _nextSid = 1;
    int _nextTrackSid = 1;
    int _tokensToHold = 0;
    int _tokenRequests = 0;
    int _joinsToRefuse = 0;
    int _publishesToRefuse = 0;
    double _lossyDrop = 0;
    int _lossyDropped = 0;
    std::mt19937 _lossyCoin{67};
    std::vector<std::unique_ptr<QHttpServerResponder>> _heldTokenAnswers;
    // What the next joins' answers carry beside the room.
    struct JoinOptions {
        QString alternativeUrl;
        QStringList publishCodecs; // empty: every codec
    };
    JoinOptions _joinOptions;
    MediaRoomSpeakers _speakers;
    // Rooms whose speakers a test names: their sound levels mark no one.
    std::set<QString> _namedSpeakerRooms;
};

} // namespace belmiq::devserver
