/*
 * Sets up a community server beside the core server and lets tests act on it as the app's user or
 * as peers. Members and channels are written straight into the server's state, while peers go
 * through real HTTP requests and a WebSocket. Waiting is done by waitUntil on conditions such as a
 * reply's end or the server's count of authenticated sockets.
 */
#include "tests/support/community_fixture.h"

#include "core/api/api_client.h"

#include <QNetworkReply>

namespace belmiq::testing {

Json memberRecord(const std::string& userId, qint64 permissions, qint64 position) {
    Json roles = Json::array();
    if (permissions != 0)
        roles.push_back({{"permissions", permissions}, {"position", position}});
    return {{"user_id", userId}, {"roles", roles}};
}

// The token comes from `issuer` but is used on `server`, which must already accept it;
// CommunityTest::SetUp arranges that with acceptTokensOf.
PeerUser::PeerUser(devserver::DevServer& server, devserver::DevServer& issuer, const QString& email) : _server(server) {
    const Json pair = issuer.auth().signIn(email);
    _token = jsonToQString(pair["access_token"]);
    _userId = jsonToQString(pair["user"]["id"]);
}

PeerUser::PeerUser(devserver::DevServer& server, const QString& accessToken, const QString& userId)
    : _server(server), _token(accessToken), _userId(userId) {}

bool PeerUser::connectSocket(std::optional<QUrl> at) {
    // Read before the socket opens, since the wait below looks for exactly one more. With the
    // app's own socket counted as 1, the first peer waits for 2, so sockets have to connect one
    // after another.
    const int before = _server.events().authenticatedCount();
    _socket = std::make_unique<QWebSocket>();
    QObject::connect(_socket.get(), &QWebSocket::textMessageReceived, [this](const QString& text) {
        const Json event = Json::parse(text.toStdString(), nullptr, false);
        if (event.is_object() && event.value("type", "") != "hello")
            _events.append(event);
    });
    // The token can only go out once the connection is up, so it is sent from the signal rather
    // than after open().
    QObject::connect(_socket.get(), &QWebSocket::connected,
                     [this] { sendFrame({{"type", "auth"}, {"token", _token.toStdString()}}); });
    // Another address must still lead to this same server, whose count is the one awaited; its
    // scheme and path are replaced.
    QUrl url = at.value_or(_server.url());
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/ws"));
    _socket->open(url);
    return waitUntil([&] { return _server.events().authenticatedCount() == before + 1; });
}

// Replaces the user's whole record, so a second call changes the role instead of adding one.
void PeerUser::becomeMember(qint64 permissions, qint64 position) {
    _server.state().members[_userId.toStdString()] = memberRecord(_userId.toStdString(), permissions, position);
}

void PeerUser::sendFrame(const Json& frame) {
    _socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

std::pair<int, Json> PeerUser::request(const QByteArray& method, const QString& path, const Json& body) {
    QNetworkRequest request(_server.url().resolved(QUrl(path)));
    request.setRawHeader("Authorization", "Bearer " + _token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        _network.sendCustomRequest(request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump())));
    waitUntil([&] { return reply->isFinished(); });
    // A body that is not JSON becomes a null Json, and a reply without an HTTP status gives 0.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), answer.is_discarded() ? Json() : answer};
}

QString PeerUser::post(const QString& channelId, const QString& content) {
    const auto [status, message] = request("POST", "/channels/" + channelId + "/messages", {{"content", content}});
    EXPECT_EQ(status, 201) << message.dump();
    return message.is_object() ? QString::fromStdString(message.value("id", "")) : QString();
}

QList<Json> PeerUser::eventsOf(const QString& type) const {
    QList<Json> found;
    for (const Json& event : _events)
        if (event.value("type", "") == type.toStdString())
            found.append(event);
    return found;
}

// Every poll searches all events collected since the peer was made, so one that came before the
// call also counts; `matches` has to tell a new event from an earlier one of its type.
bool PeerUser::waitForEvent(const QString& type, const std::function<bool(const Json&)>& matches) {
    return waitUntil([&] {
        for (const Json& event : eventsOf(type))
            if (!matches || matches(event))
                return true;
        return false;
    });
}

void CommunityTest::SetUp() {
    EndpointsTest::SetUp();
    ASSERT_TRUE(community.listen());
    // Comes before the app connects to the community, which would otherwise meet a token of the
    // core server it does not know.
    community.acceptTokensOf(*server);
    initEndpoints();
    signIn();
    awaitTask(config.setCurrentCommunityBaseUrl(communityUrl()));
    ASSERT_TRUE(waitUntil([&] { return community.events().authenticatedCount() == 1; }));
}

void CommunityTest::TearDown() {
    EXPECT_TRUE(waitUntil([&] { return config.communityApi()->requestsInFlight() == 0; }));
    EndpointsTest::TearDown();
}

// Peers are held by pointer, so the returned reference stays valid when later calls grow the
// vector.
PeerUser& CommunityTest::addPeer(const QString& email) {
    peers.push_back(std::make_unique<PeerUser>(community, *server, email));
    return *peers.back();
}

void CommunityTest::grant(qint64 bits) {
    community.state().members[ownId()] = memberRecord(ownId(), bits);
}

namespace {

Json publicChannel(const QString& id, const char* type) {
    return {{"id", id}, {"name", id}, {"type", type}, {"visibility", "public"}, {"position", 5}, {"topic", ""}};
}

} // namespace

// Appends without looking for the id, so each call needs a new one.
void CommunityTest::addTextChannel(const QString& id) {
    state().channels.channels.push_back(publicChannel(id, "text"));
}

void CommunityTest::addVoiceChannel(const QString& id) {
    state().channels.channels.push_back(publicChannel(id, "voice"));
}

} // namespace belmiq::testing
