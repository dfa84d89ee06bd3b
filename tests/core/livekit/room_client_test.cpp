/*
 * Runs RoomClient's signalling against a DevServer on the local machine, after a table of address
 * cases for SignalConnection::rtcUrl. In the fixture's tests a user is signed in and given a room
 * token over HTTP, a client connects with it, and posts to the server's /_test/livekit paths make
 * the server act: drop a socket, move a member, send a leave. The result comes back to the client
 * as signals and changed state, which waitUntil polls for. A QSignalSpy records from its
 * construction on, so where it is built decides which events it counts.
 */
#include "core/livekit/room_client.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;
using belmiq::devserver::Json;

namespace {

struct RtcUrlCase {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    const char* serverUrl;
    const char* expected; // empty: refused
};

class RtcUrlTest : public ::testing::TestWithParam<RtcUrlCase> {};

TEST_P(RtcUrlTest, MapsOrRefusesTheServerAddress) {
    // The token holds three characters with a meaning of their own in a query; they must come out
    // as %2B, %2F and %3D, or a server could read the plus as a space.
    const std::optional<QUrl> url = SignalConnection::rtcUrl(GetParam().serverUrl, "t+k/=");
    if (QString(GetParam().expected).isEmpty()) {
        EXPECT_FALSE(url.has_value());
        return;
    }
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(url.has_value());
    // Compared as text, so the order of the query parameters counts as well as their values.
    EXPECT_EQ(url->toString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RtcUrlTest,
    ::testing::Values(
        RtcUrlCase{"Wss", "wss://media.example.com", "wss://media.example.com/rtc?access_token=t%2Bk%2F%3D&auto_subscribe=1&protocol=9"},
        RtcUrlCase{"HttpsBecomesWss", "https://media.example.com/", "wss://media.example.com/rtc?access_token=t%2Bk%2F%3D&auto_subscribe=1&protocol=9"},
        RtcUrlCase{"HttpBecomesWsAndKeepsPath", "http://127.0.0.1:7880/lk", "ws://127.0.0.1:7880/lk/rtc?access_token=t%2Bk%2F%3D&auto_subscribe=1&protocol=9"},
        RtcUrlCase{"FileRefused", "file:///etc/passwd", ""},
        RtcUrlCase{"JavascriptRefused", "javascript:alert(1)", ""},
        RtcUrlCase{"FtpRefused", "ftp://media.example.com", ""},
        RtcUrlCase{"EmptyRefused", "", ""},
        RtcUrlCase{"NoHostRefused", "wss://", ""}),
    [](const ::testing::TestParamInfo<RtcUrlCase>& info) { return std::string(info.param.name); });

// Two users of one devserver, each with a room token of the same room.
class RoomClientTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // that is not listening.
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Token and URL come from the token endpoint, the identity from the sign-in. An aggregate:
    // braces fill it in this order, which the test of the refused attributes relies on.
    struct Grant {
        QString token;
        QString url;
        QString identity;
    };

    // Signs in directly on the server object, then asks for the room token over HTTP with the
    // access token as bearer. Signing in twice with one email gives the same identity, which the
    // tests of duplicate connections build on.
    Grant grantFor(const QString& email, const QString& roomName, const QString& username) {
        const Json pair = server.auth().signIn(email);
        QNetworkRequest request(QUrl(server.url().toString() + "/livekit/token"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(pair["access_token"].get<std::string>()));
        const Json body = {{"room", roomName.toStdString()}, {"username", username.toStdString()}};
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
        // EXPECT and not ASSERT, since the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        // The last argument turns a parse error into a discarded value instead of an exception;
        // value() below then throws for whatever is not an object.
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        // The caller has to free a finished reply. The deletion waits for the event loop, and the
        // body has been read by then.
        reply->deleteLater();
        return {QString::fromStdString(answer.value("token", "")), QString::fromStdString(answer.value("url", "")),
                QString::fromStdString(pair["user"]["id"].get<std::string>())};
    }

    // A null body, the default, sends a GET; any other sends a POST. A POST with nothing to say
    // therefore has to pass Json::object(), as release-departures does.
    Json control(const QString& path, const Json& body = Json()) {
        QNetworkRequest request(QUrl(server.url().toString() + path));
        QNetworkReply* reply = body.is_null() ? network.get(request)
                                              : network.post(request, QByteArray::fromStdString(body.dump()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return answer;
    }

    // Returns once the client is in the room; a failed connect leaves awaitTask as an exception.
    void join(RoomClient& client, const Grant& grant) { awaitTask(client.connect(grant.url, grant.token)); }

    // Declared first so that it is destroyed last: the clients and the network manager go while
    // the server still exists.
    devserver::DevServer server;
    QNetworkAccessManager network;
    // Signalling only: the media connections have their own tests.
    RoomClient ada{RoomClientOptions{.media = false}};
    RoomClient bob{RoomClientOptions{.media = false}};
};

TEST_F(RoomClientTest, TwoParticipantsSeeEachOtherAndTheirAttributes) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    EXPECT_TRUE(adaGrant.url.startsWith("ws://127.0.0.1:"));
    // Built before bob joins, or his arrival could go unrecorded.
    QSignalSpy adaSawJoin(&ada, &RoomClient::participantConnected);

    join(ada, adaGrant);
    EXPECT_EQ(ada.state(), RoomConnectionState::connected);
    EXPECT_EQ(ada.roomName(), "channel_7");
    EXPECT_EQ(ada.localParticipant().name, "Ada");
    EXPECT_TRUE(ada.remoteParticipants().isEmpty());

    join(bob, bobGrant);
    // Bob finds ada without waiting, since the members present are known when his connect
    // completes. Ada learns of bob from a later message, so her side has to be waited for.
    ASSERT_EQ(bob.remoteParticipants().size(), 1);
    EXPECT_EQ(bob.remoteParticipants().first().identity, adaGrant.identity);
    ASSERT_TRUE(waitUntil([&] { return adaSawJoin.size() == 1; }));
    EXPECT_EQ(adaSawJoin.first().first().value<RoomParticipant>().name, "Bob");
    ASSERT_NE(ada.remoteParticipant(bobGrant.identity), nullptr);

    ada.setAttributes({{"belmiq.screen_share", "{\"layers\":2}"}});
    // The participant is looked up anew at each poll and may be null, so no pointer is held while
    // the client handles messages.
    ASSERT_TRUE(waitUntil([&] {
        const RoomParticipant* seen = bob.remoteParticipant(adaGrant.identity);
        return seen && seen->attribute("belmiq.screen_share") == "{\"layers\":2}";
    }));
    ASSERT_TRUE(waitUntil([&] { return ada.localParticipant().attribute("belmiq.screen_share") == "{\"layers\":2}"; }));
    // An empty value removes the attribute: bob's map ends up empty instead of holding the key
    // with an empty text.
    ada.setAttributes({{"belmiq.screen_share", ""}});
    ASSERT_TRUE(waitUntil([&] { return bob.remoteParticipant(adaGrant.identity)->attributes.isEmpty(); }));
}

// A server that moves a participant to another room keeps its connection: the client is in the
// new room with its members, the old room's members see it go, and a later rejoin (with the token
// the move brought) goes back to the new room.
TEST_F(RoomClientTest, AMovedParticipantGoesOnInTheOtherRoom) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    const Grant carolGrant = grantFor("carol@example.com", "channel_8", "Carol");
    RoomClient carol{RoomClientOptions{.media = false}};
    join(ada, adaGrant);
    join(bob, bobGrant);
    join(carol, carolGrant);
    // Ada must have seen bob first; otherwise his absence after the move could just mean that he
    // had not arrived yet.
    ASSERT_TRUE(waitUntil([&] { return ada.remoteParticipant(bobGrant.identity) != nullptr; }));

    EXPECT_EQ(control("/_test/livekit/move",
                      {{"identity", adaGrant.identity.toStdString()}, {"room", "channel_8"}})["moved"],
              1);
    // Once the name has changed, the members are checked without another wait, so the client has
    // to switch the room's name and its member list together.
    ASSERT_TRUE(waitUntil([&] { return ada.roomName() == "channel_8"; }));
    EXPECT_NE(ada.remoteParticipant(carolGrant.identity), nullptr);
    EXPECT_EQ(ada.remoteParticipant(bobGrant.identity), nullptr);
    // Bob and carol hear of the move on sockets of their own, in no fixed order to ada's, so each
    // is waited for.
    EXPECT_TRUE(waitUntil([&] { return bob.remoteParticipant(adaGrant.identity) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return carol.remoteParticipant(adaGrant.identity) != nullptr; }));
    EXPECT_EQ(ada.state(), RoomConnectionState::connected);

    QSignalSpy reconnected(&ada, &RoomClient::reconnected);
    control("/_test/livekit/drop", {{"identity", adaGrant.identity.toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; }, 10000));
    // The token ada first joined with names channel_7; a rejoin using that one would show here.
    EXPECT_EQ(ada.roomName(), "channel_8");
    EXPECT_NE(ada.remoteParticipant(carolGrant.identity), nullptr);
    carol.disconnect();
}

TEST_F(RoomClientTest, TheServersRoomUpdatesReachEveryParticipant) {
    join(ada, grantFor("ada@example.com", "channel_7", "Ada"));
    join(bob, grantFor("bob@example.com", "channel_7", "Bob"));
    QSignalSpy changed(&bob, &RoomClient::changed);
    // One message for each of the two members.
    EXPECT_EQ(control("/_test/livekit/room-metadata",
                      {{"room", "channel_7"}, {"metadata", "{\"topic\":\"raid\"}"}})["sent"],
              2);
    ASSERT_TRUE(waitUntil([&] { return bob.roomMetadata() == "{\"topic\":\"raid\"}"; }));
    EXPECT_EQ(ada.roomMetadata(), "{\"topic\":\"raid\"}");
    EXPECT_GE(changed.size(), 1) << "the views are told";
}

TEST_F(RoomClientTest, LeaveTellsTheServerBeforeTheSocketCloses) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    join(ada, adaGrant);
    join(bob, bobGrant);
    QSignalSpy adaSawLeave(&ada, &RoomClient::participantDisconnected);
    QSignalSpy bobEnded(&bob, &RoomClient::disconnected);

    // The checks after this line do not wait: the client reports its own leave at once, with a
    // single disconnected signal, and does not depend on an answer from the server.
    bob.disconnect();
    EXPECT_EQ(bob.state(), RoomConnectionState::disconnected);
    ASSERT_EQ(bobEnded.size(), 1);
    EXPECT_EQ(bobEnded.first().first().value<RoomDisconnectReason>(), RoomDisconnectReason::clientInitiated);
    ASSERT_TRUE(waitUntil([&] { return adaSawLeave.size() == 1; }));
    EXPECT_TRUE(ada.remoteParticipants().isEmpty());
    // Read after ada saw the leave, so the server has already recorded it. The leave_request flag
    // tells an announced leave from a socket that just closed.
    const Json departures = control("/_test/livekit/rooms")["departures"];
    ASSERT_EQ(departures.size(), 1u);
    EXPECT_EQ(departures[0]["leave_request"], true);
}

TEST_F(RoomClientTest, ARefusedTokenFailsTheJoinAndLeavesNothingOpen) {
    const Grant grant = grantFor("ada@example.com", "channel_7", "Ada");
    // One more character spoils the token's signature.
    EXPECT_THROW(awaitTask(ada.connect(grant.url, grant.token + "x")), RoomConnectError);
    EXPECT_EQ(ada.state(), RoomConnectionState::disconnected);
    EXPECT_THROW(awaitTask(ada.connect("file:///tmp/room", grant.token)), RoomConnectError);
    // Neither attempt may count as a join: not the one with the bad token, nor the one with an
    // address that is no web or socket URL.
    EXPECT_EQ(control("/_test/livekit/rooms")["joins"], 0);
}

TEST_F(RoomClientTest, TheTokenIsNeverPrinted) {
    const Grant grant = grantFor("ada@example.com", "channel_7", "Ada");
    // Starts before the join, so that what is printed while connecting is searched too.
    DebugPrintCapture capture;
    join(ada, grant);
    control("/_test/livekit/drop", {{"identity", grant.identity.toStdString()}});
    // Waiting for this line first matters: until the client notices the drop its state is still
    // connected, and the next wait would pass at once without any rejoin.
    ASSERT_TRUE(waitUntil([&] { return capture.contains("rejoining"); }));
    ASSERT_TRUE(waitUntil([&] { return ada.state() == RoomConnectionState::connected; }));
    ada.disconnect();
    // Without a captured line the loop below would pass with nothing checked.
    EXPECT_FALSE(capture.lines().isEmpty());
    // Searches for the first 20 characters, so a line that prints a shortened token fails as well.
    for (const QString& line : capture.lines())
        EXPECT_FALSE(line.contains(grant.token.left(20))) << line.toStdString();
}

TEST_F(RoomClientTest, ADroppedSocketRejoinsWithTheRefreshedToken) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    // Fresh tokens keep coming while the room lasts; the client keeps the latest.
    control("/_test/livekit/refresh-interval", {{"ms", 50}});
    join(ada, adaGrant);
    join(bob, bobGrant);
    // Lets several refreshes go out before the drop, so that bob holds a newer token than the one
    // he joined with; refreshed_joins below counts on it.
    ASSERT_TRUE(waitUntil([&] { return control("/_test/livekit/rooms")["refreshes_sent"].get<int>() >= 6; }));
    QSignalSpy reconnecting(&bob, &RoomClient::reconnecting);
    QSignalSpy reconnected(&bob, &RoomClient::reconnected);
    QSignalSpy bobEnded(&bob, &RoomClient::disconnected);
    // Built after bob's first join, so the one arrival it counts is his return.
    QSignalSpy adaSawJoin(&ada, &RoomClient::participantConnected);

    EXPECT_EQ(control("/_test/livekit/drop", {{"identity", bobGrant.identity.toStdString()}})["dropped"], 1);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; }));
    EXPECT_EQ(reconnecting.size(), 1);
    // A rejoin that succeeds is not an end: only reconnecting and reconnected may fire.
    EXPECT_EQ(bobEnded.size(), 0);
    EXPECT_EQ(bob.state(), RoomConnectionState::connected);
    ASSERT_EQ(bob.remoteParticipants().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return adaSawJoin.size() == 1; }));
    const Json rooms = control("/_test/livekit/rooms");
    EXPECT_EQ(rooms["refreshed_joins"], 1);
    // The socket was cut, so no leave request came before this departure.
    EXPECT_EQ(rooms["departures"][0]["leave_request"], false);
}

TEST_F(RoomClientTest, TheSameIdentityJoiningElsewhereEndsTheFirstRoom) {
    const Grant first = grantFor("ada@example.com", "channel_7", "Ada");
    // A second token for the same user: same identity, another connection.
    const Grant second = grantFor("ada@example.com", "channel_7", "Ada");
    join(ada, first);
    QSignalSpy ended(&ada, &RoomClient::disconnected);
    QSignalSpy reconnecting(&ada, &RoomClient::reconnecting);
    join(bob, second);
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended.first().first().value<RoomDisconnectReason>(), RoomDisconnectReason::duplicateIdentity);
    // The displaced client must stay out. If it rejoined, it would displace the newer connection
    // in turn, and the two could go on throwing each other out.
    EXPECT_EQ(reconnecting.size(), 0);
    EXPECT_EQ(bob.state(), RoomConnectionState::connected);
}

// After a freeze the server may still list a member's earlier connection beside the new one
// when somebody joins, and announce its end later: the joiner shows the member once, as the
// newer connection, before and after that end arrives.
TEST_F(RoomClientTest, AMemberTheServerListsTwiceIsOneParticipantOfItsNewerConnection) {
    const Grant bobFirst = grantFor("bob@example.com", "channel_7", "Bob");
    const Grant bobAgain = grantFor("bob@example.com", "channel_7", "Bob");
    const Grant carolGrant = grantFor("carol@example.com", "channel_7", "Carol");
    join(bob, bobFirst);
    // Set before the second connection joins, because that join is what ends the first one and
    // causes the departure to be held back.
    control("/_test/livekit/hold-departures", {{"count", 1}});
    RoomClient bobRejoined{RoomClientOptions{.media = false}};
    QSignalSpy firstEnded(&bob, &RoomClient::disconnected);
    join(bobRejoined, bobAgain);
    ASSERT_TRUE(waitUntil([&] { return firstEnded.size() == 1; }));
    // Both connections share one identity; the sid is what tells them apart.
    const QString newerSid = bobRejoined.localParticipant().sid;

    RoomClient carol{RoomClientOptions{.media = false}};
    join(carol, carolGrant);
    ASSERT_EQ(carol.remoteParticipants().size(), 1);
    EXPECT_EQ(carol.remoteParticipants().first().identity, bobFirst.identity);
    EXPECT_EQ(carol.remoteParticipants().first().sid, newerSid);

    // The empty object makes this a POST.
    EXPECT_EQ(control("/_test/livekit/release-departures", Json::object())["released"], 1);
    ASSERT_TRUE(waitUntil([&] { return control("/_test/livekit/rooms")["departures"].size() == 1; }));
    // The earlier connection's end has reached Carol by the time a later change does.
    bobRejoined.setAttributes({{"belmiq.screen_share", "{\"layers\":2}"}});
    ASSERT_TRUE(waitUntil([&] {
        const RoomParticipant* seen = carol.remoteParticipant(bobFirst.identity);
        return seen && seen->attribute("belmiq.screen_share") == "{\"layers\":2}";
    }));
    // A client that removed members by identity alone would have dropped bob when the old
    // connection's end arrived.
    ASSERT_EQ(carol.remoteParticipants().size(), 1);
    EXPECT_EQ(carol.remoteParticipants().first().sid, newerSid);
    carol.disconnect();
    bobRejoined.disconnect();
}

TEST_F(RoomClientTest, ConnectionQualityIsKeptPerParticipant) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    join(ada, adaGrant);
    join(bob, bobGrant);
    QSignalSpy quality(&bob, &RoomClient::connectionQualityChanged);
    control("/_test/livekit/quality", {{"identity", adaGrant.identity.toStdString()}, {"quality", 0}});
    // Quality 0 from the server must show as poor, both announced by the signal and kept on the
    // participant.
    ASSERT_TRUE(waitUntil([&] { return quality.size() == 1; }));
    EXPECT_EQ(quality.first().at(0).toString(), adaGrant.identity);
    EXPECT_EQ(bob.remoteParticipant(adaGrant.identity)->quality, RoomConnectionQuality::poor);
}

TEST_F(RoomClientTest, ActiveSpeakersComeLoudestFirstAndChangesMerge) {
    const Grant adaGrant = grantFor("ada@example.com", "channel_7", "Ada");
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    join(ada, adaGrant);
    join(bob, bobGrant);
    QSignalSpy speakers(&bob, &RoomClient::activeSpeakersChanged);
    const std::string adaId = adaGrant.identity.toStdString();
    const std::string bobId = bobGrant.identity.toStdString();

    // Bob is sent first with 0.2 and ada second with 0.8, so the expected order, ada then bob, can
    // only come from sorting by level.
    control("/_test/livekit/speakers", {{"room", "channel_7"},
                                        {"speakers", {{{"identity", bobId}, {"level", 0.2}},
                                                      {{"identity", adaId}, {"level", 0.8}}}}});
    ASSERT_TRUE(waitUntil([&] { return speakers.size() == 1; }));
    EXPECT_EQ(speakers.last().first().toStringList(), QStringList({adaGrant.identity, bobGrant.identity}));
    EXPECT_TRUE(bob.localParticipant().speaking);

    // Only the change is sent: ada stops, bob keeps speaking.
    control("/_test/livekit/speakers",
            {{"room", "channel_7"}, {"speakers", {{{"identity", adaId}, {"level", 0.0}, {"active", false}}}}});
    ASSERT_TRUE(waitUntil([&] { return speakers.size() == 2; }));
    // Had the client taken the message as the whole list, bob would be missing here, since the
    // update names only ada.
    EXPECT_EQ(speakers.last().first().toStringList(), QStringList({bobGrant.identity}));
    EXPECT_FALSE(bob.remoteParticipant(adaGrant.identity)->speaking);
}

// A server that drains a node or moves the room sends a leave that asks for a reconnect; to a
// client of protocol 9 it carries can_reconnect and no action. Only a leave without it ends the call.
TEST_F(RoomClientTest, AServerLeaveEndsTheCallUnlessItAsksForAReconnect) {
    const Grant grant = grantFor("ada@example.com", "channel_7", "Ada");
    join(ada, grant);
    QSignalSpy reconnected(&ada, &RoomClient::reconnected);
    QSignalSpy ended(&ada, &RoomClient::disconnected);
    const std::string identity = grant.identity.toStdString();

    // Both leaves carry reason 3, so the reconnect flag alone decides between a rejoin and the end
    // of the call.
    EXPECT_EQ(
        control("/_test/livekit/leave", {{"identity", identity}, {"reason", 3}, {"reconnect", true}})["sent"],
        1);
    ASSERT_TRUE(waitUntil([&] { return reconnected.size() == 1; })) << "the reconnect ended the call";
    EXPECT_EQ(ended.size(), 0);
    EXPECT_EQ(ada.state(), RoomConnectionState::connected);
    // A running total and not the number present: the first join and the rejoin make 2.
    EXPECT_EQ(control("/_test/livekit/rooms")["joins"], 2);

    control("/_test/livekit/leave", {{"identity", identity}, {"reason", 3}, {"reconnect", false}});
    ASSERT_TRUE(waitUntil([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended.first().first().value<RoomDisconnectReason>(), RoomDisconnectReason::serverShutdown);
    // Still the one from the first leave: the second brought no further rejoin.
    EXPECT_EQ(reconnected.size(), 1);
}

// The room token is a media server's grant, signed with the server's key pair.
TEST_F(RoomClientTest, TheRoomTokenIsAGrantOfTheRoomAndItsRights) {
    const Grant grant = grantFor("ada@example.com", "channel_7", "Ada");
    const QList<QByteArray> parts = grant.token.toLatin1().split('.');
    // A JWT is header, claims and signature, joined by dots. Fatal, since the claims are read from
    // parts[1].
    ASSERT_EQ(parts.size(), 3);
    const Json claims =
        Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString());
    EXPECT_EQ(claims["iss"], "devserver");
    EXPECT_EQ(claims["sub"], grant.identity.toStdString());
    EXPECT_EQ(claims["video"]["room"], "channel_7");
    for (const char* right :
         {"roomJoin", "canPublish", "canSubscribe", "canPublishData", "canUpdateOwnMetadata"})
        EXPECT_EQ(claims["video"][right], true) << right;
    EXPECT_GT(claims["exp"].get<qint64>(), claims["nbf"].get<qint64>());
}

// An update the server refuses (the grant does not let the participant change its own
// metadata) is answered by the request's id, and the client says so.
TEST_F(RoomClientTest, ARefusedAttributeUpdateIsReported) {
    const Grant bobGrant = grantFor("bob@example.com", "channel_7", "Bob");
    join(bob, bobGrant);
    // The usual token endpoint takes just a room and a name, so a grant with a right withheld
    // comes from this test path.
    const Json restricted = control("/_test/livekit/token", {{"room", "channel_7"},
                                                             {"identity", "ada"},
                                                             {"name", "Ada"},
                                                             {"video", {{"canUpdateOwnMetadata", false}}}});
    // The identity is the plain text "ada" that the token was made for, not a user id from a
    // sign-in. The URL is bob's, as both use one server.
    join(ada, {QString::fromStdString(restricted["token"].get<std::string>()), bobGrant.url, "ada"});
    DebugPrintCapture capture;
    ada.setAttributes({{"belmiq.screen_share", "{\"layers\":2}"}});
    ASSERT_TRUE(waitUntil([&] { return capture.contains("refused the attributes belmiq.screen_share"); }));
    EXPECT_TRUE(bob.remoteParticipant("ada")->attributes.isEmpty());
}

// Time moves by hand: the pongs that the server sends are never read before the time-out.
TEST_F(RoomClientTest, MissingPongsRejoinAfterTheTimeout) {
    const Grant grant = grantFor("ada@example.com", "channel_7", "Ada");
    ManualClock clock;
    // Installed before the join, so that the connection's timers run on this clock.
    Clock::setInstance(&clock);
    join(ada, grant);
    QSignalSpy reconnecting(&ada, &RoomClient::reconnecting);
    // The time-out must lie above 10 s and at most at 15 s: nothing happens after the first step,
    // and the second, 15 s in total, starts the rejoin. The event loop does not run in between, so
    // the signal has to come from within advance().
    clock.advance(10000);
    EXPECT_EQ(reconnecting.size(), 0);
    clock.advance(5000);
    EXPECT_EQ(reconnecting.size(), 1);
    // Kept in a variable and checked last. A fatal check here would return early and leave the
    // global clock pointing at a local that is gone.
    const bool rejoined = waitUntil([&] { return ada.state() == RoomConnectionState::connected; });
    // Ada belongs to the fixture and outlives the local clock, so she is disconnected before the
    // clock is taken away.
    ada.disconnect();
    Clock::setInstance(nullptr);
    EXPECT_TRUE(rejoined);
}

} // namespace
