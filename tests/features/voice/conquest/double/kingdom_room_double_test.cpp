/*
 * Runs the kingdom game between three real room clients over WebRTC against a devserver started in
 * the test's own process. join() signs a person in and connects a RoomClient, play() puts a
 * MarbleKingdomSession on top of it, and startStepping() drives all sessions from one timer. The
 * test then polls hostOfAll() and agreeWith() until the peers share one host and one game despite
 * dropped packets, and again after that host has left. Clients must outlive the sessions built on
 * them, which sets the order of teardown.
 */
#include "core/livekit/room_client.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_link.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/core/api/await_task.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace belmiq {
namespace {

using belmiq::devserver::Json;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

// Three people of one voice channel on the devserver's media double, each playing the kingdom
// game over the room's data channel with the view open, stepped every 33 ms of wall time.
class KingdomRoomDoubleTest : public ::testing::Test {
protected:
    // The reset runs before and after each test, so that WebRTC state shared by the process does
    // not pass from one test to another.
    KingdomRoomDoubleTest()
        : engine(rtcweave::native::EngineOptions{true, false, 440.0, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~KingdomRoomDoubleTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // The order matters. The timer goes first because its callback walks the sessions, then the
    // sessions because their links hold plain pointers to the clients, then the connections. The
    // wait lets the engine close its peers before it is destroyed itself.
    void TearDown() override {
        Clock::instance().cancel(stepper);
        sessions.clear();
        // A host that left during the test still has its entry here and is disconnected a second
        // time.
        for (auto& [name, client] : clients)
            client->disconnect();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
    }

    // Sends JSON and waits for the answer. Parsing has exceptions switched off, so a body that is
    // not JSON gives a discarded value here and fails later, where a field is read from it.
    Json post(const QString& path, const Json& body, const QByteArray& bearer = {}) {
        QNetworkRequest request(QUrl(server.url().toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer);
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return answer;
    }

    Json rooms() {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.url().toString() + "/_test/livekit/rooms")));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        const Json report = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return report;
    }

    // Signs in directly on the server object, trades the access token for a room token over HTTP,
    // and connects with the address and token from that answer. The client is stored under the
    // identity the room reports, which is why callers must go on with the returned string and not
    // with the name.
    std::string join(const std::string& name) {
        const Json pair = server.auth().signIn(QString::fromStdString(name + "@example.com"));
        const Json answer = post("/livekit/token", {{"room", "channel_9"}, {"username", name}},
                                 QByteArray::fromStdString(pair["access_token"].get<std::string>()));
        auto client = std::make_unique<RoomClient>();
        awaitTask(client->connect(QString::fromStdString(answer["url"].get<std::string>()),
                                  QString::fromStdString(answer["token"].get<std::string>())));
        const std::string identity = client->localParticipant().identity.toStdString();
        clients[identity] = std::move(client);
        return identity;
    }

    // The game of one member, as the voice session attaches it, with the game's view open.
    void play(const std::string& identity, std::uint64_t seed) {
        // The link and the roster function below both keep this plain pointer, so the client has
        // to stay in the map for as long as the session lives.
        RoomClient* room = clients.at(identity).get();
        auto session = std::make_unique<MarbleKingdomSession>(
            std::make_unique<LiveKitMarbleLink>(room),
            [room] {
                // The list is built anew on every call, with the local member first, so someone
                // who leaves the room is missing from the next answer.
                std::vector<std::string> ids{room->localParticipant().identity.toStdString()};
                for (const RoomParticipant& remote : room->remoteParticipants())
                    ids.push_back(remote.identity.toStdString());
                return ids;
            },
            [](const std::string&) { return 0.0; }, false, seed);
        session->viewOpened();
        sessions[identity] = std::move(session);
    }

    void startStepping() {
        // Set before the timer starts; left at 0, the first step would cover the clock's whole
        // running time.
        lastStep = Clock::instance().monotonicMs();
        stepper = Clock::instance().periodic(33, nullptr, [this] {
            // Steps use the time that really passed, so a late tick of 50 ms advances the game by
            // 0.05 s instead of 0.033 s. All sessions get the same reading and therefore the same
            // step.
            const qint64 now = Clock::instance().monotonicMs();
            for (auto& [id, session] : sessions)
                session->step(double(now - lastStep) / 1000.0);
            lastStep = now;
        });
    }

    // Every peer holds the host's game: the same map, owners, garrisons, round and numbers.
    bool agreeWith(const std::string& host) {
        const MarbleKingdomSession& lead = *sessions.at(host);
        if (!lead.game)
            return false;
        // The host's own session takes part too, so this also requires that the host names itself
        // as host.
        for (const auto& [id, session] : sessions) {
            if (!session->game || session->host() != host)
                return false;
            const ConquestGame& copy = *session->game;
            if (copy.id != lead.game->id || copy.owners != lead.game->owners ||
                copy.garrisons != lead.game->garrisons || copy.round != lead.game->round ||
                copy.capitals != lead.game->capitals)
                return false;
            // The count check comes first because at() throws when a peer has not heard of a
            // kingdom yet.
            for (const auto& [who, kingdom] : lead.kingdoms)
                if (session->kingdoms.count(who) == 0 || session->kingdoms.at(who).number != kingdom.number)
                    return false;
        }
        return true;
    }

    // Gives the identity that all sessions name as host, or an empty string while they disagree,
    // while that identity has no session here, or while its session does not see itself as
    // hosting. The lookup in the map must precede at(), and at least one session must exist.
    std::string hostOfAll() {
        const std::string host = sessions.begin()->second->host();
        for (const auto& [id, session] : sessions)
            if (session->host() != host || !sessions.count(host) || !sessions.at(host)->hosting())
                return {};
        return host;
    }

    // Members are destroyed in reverse order, so the engine and the server outlast the clients,
    // and the clients outlast the sessions.
    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
    QNetworkAccessManager network;
    std::map<std::string, std::unique_ptr<RoomClient>> clients;
    std::map<std::string, std::unique_ptr<MarbleKingdomSession>> sessions;
    int stepper = 0;
    qint64 lastStep = 0;
};

TEST_F(KingdomRoomDoubleTest, ThreePeersConvergeDespiteLostPacketsAndAnotherHostCarriesOn) {
    std::vector<std::string> ids;
    for (const char* name : {"ann", "bob", "cat"})
        ids.push_back(join(name));
    // The engine loses a packet that arrives before it has handed the channel to the double.
    ASSERT_TRUE(waitUntil([&] {
        const Json report = rooms();
        // An identity missing from the report counts as zero channels, so the wait goes on instead
        // of throwing.
        return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
            return report["data_channels"].value(id, 0) == 2;
        });
    }, 15000));
    // Loss begins once the channels are up and before the first session exists, so the election
    // already runs with nearly a third of the lossy packets dropped.
    EXPECT_EQ(post("/_test/livekit/lossy-drop", {{"share", 0.3}})["share"], 0.3);
    for (std::size_t i = 0; i < ids.size(); ++i)
        play(ids[i], 11 + i);
    startStepping();

    std::string host;
    // The predicate stores its last answer in host, which therefore holds the elected identity
    // once the wait succeeds. The game is awaited as well, since the election alone does not prove
    // there is one.
    ASSERT_TRUE(waitUntil([&] { return !(host = hostOfAll()).empty() && sessions.at(host)->game; }, 20000))
        << "one host, elected by all";
    EXPECT_FALSE(sessions.at(host)->game->isPlayer("bot")) << "three people play without the bot";
    // Marbles fall and land (a number moves off 1, or a round passes); the peers end up holding
    // the host's game and numbers.
    const auto landed = [&](const MarbleKingdomSession& lead) {
        // Without this condition the peers could agree on the untouched opening position, where
        // every number is still 1, and prove nothing about later updates.
        return lead.game->round >= 2 || std::any_of(lead.kingdoms.begin(), lead.kingdoms.end(),
                                                    [](const auto& entry) { return entry.second.number != 1; });
    };
    ASSERT_TRUE(waitUntil([&] { return landed(*sessions.at(host)) && agreeWith(host); }, 45000));
    EXPECT_GT(rooms()["lossy_dropped"].get<int>(), 0) << "the double did lose lossy packets";

    // The host leaves mid-game: another peer takes the game over and it runs on.
    const int game = sessions.at(host)->game->id;
    const double leftAt = sessions.at(host)->game->clock;
    // The session goes before its connection. With its entry gone, hostOfAll() stays empty until
    // the two who remain name one of themselves.
    sessions.erase(host);
    clients.at(host)->disconnect();
    std::string next;
    ASSERT_TRUE(waitUntil([&] { return !(next = hostOfAll()).empty(); }, 20000));
    EXPECT_NE(next, host);
    // More than three further seconds on the game clock show that the new host really runs the
    // game and does not just keep the last state.
    ASSERT_TRUE(waitUntil([&] { return sessions.at(next)->game->clock > leftAt + 3 && agreeWith(next); }, 30000));
    EXPECT_EQ(sessions.at(next)->game->id, game) << "the same game, not a new one";
    EXPECT_FALSE(sessions.at(next)->game->isPlayer(host)) << "the one who left is out of the game";
}

} // namespace
} // namespace belmiq
