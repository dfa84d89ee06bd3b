/*
 * Builds the devserver out of one HTTP server and a set of in-memory states, and connects the
 * parts. The constructor registers the routes; listen() then opens the main port, and
 * openDemoCommunity() may open a second one on the same server. Both ports answer the same HTTP
 * routes from the same state, so core and community differ in the event hub a route group pushes
 * to and in the roles a WebSocket gets from its port. Addresses are handed on as callbacks,
 * because the ports are unknown until listening starts.
 */
#include "tools/devserver/dev_server.h"

#include "tools/devserver/activity_routes.h"
#include "tools/devserver/attachment_routes.h"
#include "tools/devserver/bot_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_settings_routes.h"
#include "tools/devserver/dm_call_routes.h"
#include "tools/devserver/dm_conversation_routes.h"
#include "tools/devserver/emoji_routes.h"
#include "tools/devserver/friend_routes.h"
#include "tools/devserver/gif_routes.h"
#include "tools/devserver/health_routes.h"
#include "tools/devserver/hosting_routes.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/key_directory_routes.h"
#include "tools/devserver/link_preview_routes.h"
#include "tools/devserver/member_routes.h"
#include "tools/devserver/message_routes.h"
#include "tools/devserver/moderation_routes.h"
#include "tools/devserver/people_routes.h"
#include "tools/devserver/poll_routes.h"
#include "tools/devserver/presence_routes.h"
#include "tools/devserver/profile_routes.h"
#include "tools/devserver/reaction_routes.h"
#include "tools/devserver/read_state_routes.h"
#include "tools/devserver/report_routes.h"
#include "tools/devserver/role_routes.h"
#include "tools/devserver/tabletop_routes.h"
#include "tools/devserver/voice_routes.h"
#include "tools/devserver/server_list_routes.h"
#include "tools/devserver/server_record_routes.h"
#include "tools/devserver/stored_object_routes.h"
#include "tools/devserver/test_control_routes.h"
#include "tools/devserver/tls_identity.h"
#include "tools/devserver/upload_routes.h"
#include "tools/devserver/voice_routes.h"

namespace belmiq::devserver {

DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent)
    , _auth(options.tokenLifetimeSeconds, options.refreshDelayMs)
    , _api(_state, _auth)
    , _events(_auth)
    , _selfHostedMode(options.selfHosted)
    , _sharedPathsAsCommunity(options.sharedPathsAsCommunity)
    , _media(
          _auth, [this] { return url(); }, options.roomKeys) {
    // url() takes its scheme from _certificate, so without TLS the certificate has to stay unset.
    if (options.tls) {
        const TlsIdentity identity = TlsIdentity::generate();
        _http.sslSetup(identity.certificate, identity.privateKey);
        _certificate = identity.certificate;
    }
    addRoutes();
    connect(&_http, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptWebSockets);
}

DevServer::~DevServer() = default;

void DevServer::advanceHostingClock(qint64 seconds) {
    _account.hosting.advance(seconds);
    settleHostedServers(_account.hosting, _state, _events.core());
}

bool DevServer::listen(quint16 port) {
    // Port 0 lets the system pick a free one, so what is kept is the port that was bound; 0 coming
    // back means that listening failed.
    _port = _http.listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

QUrl DevServer::url() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(_certificate ? "https" : "http").arg(_port));
}

// Call this before seedServers(): it replaces openServerIds, which would drop the seeded ids, and
// seeded servers take their address from the port opened here. The port has to be set before
// api_url is written, as communityUrl() reads it. On failure the state stays as it was and
// communityUrl() goes on giving the main address.
bool DevServer::openDemoCommunity() {
    Json* community = _state.server(_state.communityServerId);
    if (!community)
        return false;
    _communityPort = _http.listen(QHostAddress::LocalHost, 0);
    if (_communityPort == 0)
        return false;
    (*community)["api_url"] = communityUrl().toString();
    (*community)["online"] = true;
    _state.openServerIds = {_state.communityServerId};
    return true;
}

void DevServer::openDemoTable() {
    ChannelState& channels = _community.channels;
    // The table goes to the end of the list, at position 2 if the two seeded channels are all
    // there is. Each call adds another table, and openTableId names the last.
    const QString id = channels.newId("game-");
    channels.channels.push_back({{"id", id},
                                 {"server_id", _state.communityServerId},
                                 {"name", "tabletop"},
                                 {"type", "game"},
                                 {"visibility", "public"},
                                 {"position", int(channels.channels.size())},
                                 {"category_id", nullptr},
                                 {"topic", ""}});
    _community.tabletop.openTableId = id;
}

// seedServers(2, 3) on the seeded state adds seed-1 and seed-2 with the channels seed-1-c0 to
// seed-2-c2. Positions run on over the whole list, here from 2 to 7, rather than starting anew in
// each server. Numbering restarts with every call, so a second call would repeat ids, and lookups
// stop at the first match.
void DevServer::seedServers(int count, int channelsEach) {
    const QString address = communityUrl().toString();
    for (int server = 1; server <= count; ++server) {
        const QString id = QStringLiteral("seed-%1").arg(server);
        _state.servers.push_back({{"id", id},
                                  {"name", QStringLiteral("Seeded %1").arg(server)},
                                  {"slug", id},
                                  {"owner_id", "u1"},
                                  {"api_url", address},
                                  {"online", true}});
        _state.openServerIds.append(id);
        for (int channel = 0; channel < channelsEach; ++channel)
            _community.channels.channels.push_back({{"id", QStringLiteral("%1-c%2").arg(id).arg(channel)},
                                                     {"server_id", id},
                                                     {"name", QStringLiteral("channel-%1").arg(channel)},
                                                     {"type", "text"},
                                                     {"visibility", "public"},
                                                     {"position", int(_community.channels.channels.size())},
                                                     {"category_id", nullptr},
                                                     {"topic", ""}});
    }
}

// Scheme and host come from url(), so a community port on a TLS server is a TLS address too.
QUrl DevServer::communityUrl() const {
    if (_communityPort == 0)
        return url();
    QUrl community = url();
    community.setPort(_communityPort);
    return community;
}

// Qt tries routes in the order they were added, so the order below decides who answers a path that
// two groups claim.
void DevServer::addRoutes() {
    // The upgrade is taken over by the WebSocket side once a route claims the path;
    // the handler itself must not answer.
    _http.route("/ws", [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    if (_selfHostedMode)
        _selfHosted.addRoutes(_http);
    _auth.addRoutes(_http);
    _api.addRoutes(_http);
    addKeyDirectoryRoutes(_http, _api, _events.core(), _keys);
    // The community server, one area per line; read state first ("/channels/unread").
    const RouteContext community{_http, _api, _events.community(), _state, _community, _auth};
    addReadStateRoutes(community);
    addChannelRoutes(community);
    addMessageRoutes(community);
    addReactionRoutes(community);
    addPollRoutes(community);
    addVoiceRoutes(community);
    addMemberRoutes(community);
    // With the flag set, GET "/settings" is registered here, ahead of the account settings further
    // down, so the community answers it.
    addCommunitySettingsRoutes(community, _sharedPathsAsCommunity);
    addEmojiRoutes(community, _sharedPathsAsCommunity);
    addBotRoutes(community);
    addModerationRoutes(community);
    addRoleRoutes(community);
    addTabletopRoutes(community);
    addAttachmentRoutes(community);
    // The core server's servers, lists and links.
    const RouteContext serverList{_http, _api, _events.core(), _state, _community, _auth};
    // This context shares state and sign-in with the community's but holds the core hub, so events
    // pushed through it go out on the core side.
    addServerListRoutes(serverList);
    addServerRecordRoutes(
        serverList, [this] { return communityUrl(); },
        [this](const Json& server) {
            // A hosted server is given the community's address, so an app that follows it comes
            // back to this devserver. The address is read when the build starts, not when the
            // routes are added.
            _account.hosting.startBuild(textMember(server, "id"), textMember(server, "owner_id"),
                                        textMember(server, "name"), communityUrl().toString());
        });
    // The core server's account areas, one per line.
    const AccountRouteContext account{
        _http, _api, _events.core(), _state, _account, _events.community(), [this] { return url(); }};
    addHealthRoutes(account);
    addProfileRoutes(account);
    addUploadRoutes(account);
    addStoredObjectRoutes(account);
    addPresenceRoutes(account);
    addActivityRoutes(account);
    addPeopleRoutes(account);
    addFriendRoutes(account);
    addLinkPreviewRoutes(account);
    addGifRoutes(account);
    addReportRoutes(account);
    addHostingRoutes(account);
    addDmConversationRoutes(account, _keys, _accountSettings.settings);
    addDmCallRoutes(account, _media);
    _accountSettings.addRoutes(_http);
    _sparks.addRoutes(_http);
    _rewards.addRoutes(_http);
    // What a user wears is part of their profile; the community's members learn of a change as
    // of any other change of a member.
    _rewards.wornChanged = [this](const QString& userId, const Json& hat, const Json& weapon, bool announce) {
        const std::string id = userId.toStdString();
        // operator[] would create a missing profile, so the id is looked for first; the same goes
        // for the member below. A user who is no member gets the new profile values without a
        // push.
        if (!_state.profiles.contains(id))
            return;
        _state.profiles[id]["worn_hat_id"] = hat;
        _state.profiles[id]["worn_weapon_id"] = weapon;
        if (announce && _state.members.contains(id))
            _events.community().push({{"type", "member_updated"},
                                      {"server_id", _state.communityServerId},
                                      {"member", listedMember(id, _state.members[id])}});
    };
    _rewards.animatedUntilChanged = [this](const QString& userId, const Json& until) {
        const std::string id = userId.toStdString();
        if (_state.profiles.contains(id))
            _state.profiles[id]["avatar_animated_until"] = until;
    };
    _staff.addRoutes(_http);
    _signIn.addRoutes(_http);
    addUpdateRoutes(_http, _updates, [this] { return url(); });
    addTestControlRoutes(_http, _auth, _api, _events);
    addCaptureRoutes();
    _media.addRoutes(_http);
    // The check runs against the state as it stands when the media side asks, not as it was when
    // the routes were added.
    _media.setRoomAdmission([this](const QString& userId, const QString& room) {
        return voiceRoomRefusal(_state, _community, userId, room);
    });
    // Joins two parts that do not call each other: a prize won in _world is paid out by _sparks as
    // a credit to the server.
    _world.payPrize = [this](const std::string& serverId, qint64 sparks) {
        _sparks.creditServer(serverId, sparks, Json{{"type", "marble_world_win"}});
    };
    _world.addRoutes(_http);
}

// Stands in for the analytics and crash-report services: records what the app posts, and
// hands the records to tests.
void DevServer::addCaptureRoutes() {
    _http.route("/capture/", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        // Parsing without exceptions turns bad JSON into a discarded value, so a body cut off
        // after "{" is answered with 400 and leaves no record.
        const Json body = Json::parse(request.body().toStdString(), nullptr, false);
        if (body.is_discarded())
            return jsonResponse({{"status", 0}}, QHttpServerResponder::StatusCode::BadRequest);
        _state.analyticsCaptures.push_back(body);
        return jsonResponse({{"status", 1}});
    });
    _http.route("/api/<arg>/envelope/", QHttpServerRequest::Method::Post,
                [this](const QString& project, const QHttpServerRequest& request) {
                    // The envelope is kept as raw text, since the format spans several lines and
                    // would not parse as one JSON value. For "/api/7/envelope/" the project is
                    // "7".
                    _state.crashEnvelopes.push_back({{"project", project.toStdString()},
                                                     {"auth", request.value("X-Sentry-Auth").toStdString()},
                                                     {"envelope", request.body().toStdString()}});
                    return jsonResponse({{"id", "accepted"}});
                });
    // Reading does not clear the records, so a later read has the earlier entries too, in the
    // order they came.
    _http.route("/_test/captured", QHttpServerRequest::Method::Get, [this] {
        return jsonResponse({{"captures", _state.analyticsCaptures},
                             {"envelopes", _state.crashEnvelopes},
                             {"first_messages", _state.firstMessageReports}});
    });
}

void DevServer::acceptWebSockets() {
    // One signal may stand for several waiting sockets, so the queue is emptied. The media side is
    // asked about a socket while this function still owns it.
    while (_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = _http.nextPendingWebSocketConnection();
        if (MediaRoomDouble::claims(*socket))
            _media.accept(std::move(socket));
        else
            _events.accept(std::move(socket), socketRolesAt(socket->localPort()));
    }
}

// Until the community has a port of its own, this port is the core and the community server
// both, as tests that talk to one server for both expect.
SocketRoles DevServer::socketRolesAt(quint16 port) const {
    // With the main port on 5000 and the community's on 5001, a socket on 5001 gets the community
    // role and one on 5000 the core role.
    if (_communityPort == 0)
        return kBothRoles;
    return quint8(port == _communityPort ? SocketRole::community : SocketRole::core);
}

} // namespace belmiq::devserver
