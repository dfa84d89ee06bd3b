/*
 * Drives the devserver's world game through its HTTP routes on a clock that moves only when a test
 * says so. The fixture starts the server, puts clan and gear into the users' profiles and hands
 * the game a clock that reads a member of the fixture. Tests act through post(), let time pass
 * through play() and read the outcome through snapshot(). Expected values come from the game's own
 * constants and map, so most of them follow when the game is tuned. A player has to join before a
 * test asks for their capital.
 */
#include "features/voice/games/marble_world/engine/world_map.h"
#include "tests/devserver/dev_server_user.h"
#include "tools/devserver/dev_server.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace belmiq::devserver;
using belmiq::devserver::testing::DevServerUser;

namespace {

// The devserver's world game on a clock of the test's own. Ada and Cleo wear the tag of
// "s1", Brook that of "s2"; Ada fights with a hat and a weapon.
class MarbleWorldRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        // The lambda reads the member at every call, so changing `now` is enough to move the
        // game's time. It is set before settle(), which then works by the test's time and not the
        // real one.
        server.world().setClock([this] { return now; });
        server.state().servers = Json::array({{{"id", "s1"}, {"name", "Ada's"}, {"clan_tag", "ADA"}},
                                              {{"id", "s2"}, {"name", "Brook's"}, {"clan_tag", "BRK"}}});
        wear(ada, "s1");
        wear(brook, "s2");
        wear(cleo, "s1");
        // Only Ada gets gear, so the siege test can tell a side that wears something from one that
        // wears nothing.
        server.state().profiles[ada.id.toStdString()]["worn_hat_id"] = "viking";
        server.state().profiles[ada.id.toStdString()]["worn_weapon_id"] = "katana";
        server.world().settle();
    }
    void wear(DevServerUser& user, const char* serverId) {
        server.state().profiles[user.id.toStdString()]["clan_server_id"] = serverId;
    }
    // The clock moves first and the game settles after it; the other way round, whatever falls due
    // in these milliseconds would still be pending at the next snapshot. The whole span is one
    // jump, however long it is.
    void play(qint64 ms) {
        now = now.addMSecs(ms);
        server.world().settle();
    }
    // Only the body is kept. Where the status matters, use request() or post(), which return both.
    Json snapshot(DevServerUser& user) { return user.request("GET", "/marble-world?map=0").second; }
    std::pair<int, Json> post(DevServerUser& user, const char* path, const Json& body = Json::object()) {
        return user.request("POST", QString::fromLatin1(path), body);
    }
    Json marchToCapitalOf(DevServerUser& other, const char* path, bool move);
    // Asked of the game itself and not over HTTP. The id also serves as the index into the
    // "cities" of a snapshot.
    qint64 capital(const DevServerUser& user) { return server.world().game().capitalOf(user.id); }
    // The time an army takes over the road between two cities.
    qint64 marchMs(qint64 a, qint64 b) {
        const belmiq::WorldRoad* road = server.world().game().map().road(a, b);
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing road is
        // reported here and the 0 below avoids reading through the null pointer.
        EXPECT_TRUE(road);
        return road ? MarbleWorldGame::marchMs(road->length) : 0;
    }

    // One hour before April begins in UTC. The season check relies on this date: its round must
    // count for "2026-04" and leave "2026-03" empty.
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-31T23:00:00Z"), Qt::ISODate);
    // Members are built in this order and destroyed in reverse. The users are made from the
    // server, so they come after it, and `now` comes before it because the server's clock reads
    // it.
    DevServer server;
    DevServerUser ada{server, QStringLiteral("ada@example.com")};
    DevServerUser brook{server, QStringLiteral("brook@example.com")};
    DevServerUser cleo{server, QStringLiteral("cleo@example.com")};
};

// The first two capitals of the game's first map meet: Ada sends 4 soldiers from hers to the
// other player's. They leave at once, are seen on the road by everyone, halfway after half the
// road's time, and the state is returned as it stands when they arrive.
Json MarbleWorldRoutesTest::marchToCapitalOf(DevServerUser& other, const char* path, bool move) {
    // The order of joining gives the player numbers: Ada is 0, the "owner" of the army below, and
    // the other player is 1.
    EXPECT_EQ(post(ada, "/marble-world/join").first, 200);
    EXPECT_EQ(post(other, "/marble-world/join").first, 200);
    const qint64 from = capital(ada);
    const qint64 to = capital(other);
    EXPECT_EQ(post(ada, path, {{"from", from}, {"to", to}, {"count", 4}}).first, 200);
    // Brook looks even when the army marches to Cleo, so in the move test the viewer is somebody
    // who has not joined.
    Json state = snapshot(brook)["state"];
    // The whole array is compared, so a second army or an additional key fails too. Progress is
    // exactly 0 because the clock has not moved since the order.
    EXPECT_EQ(state["armies"], Json::array({{{"id", 1},
                                             {"owner", 0},
                                             {"from", from},
                                             {"to", to},
                                             {"count", 4},
                                             {"progress", 0.0},
                                             {"move", move},
                                             {"route", Json::array()}}}));
    // The second entry of a city is its soldiers. The four leave the garrison on departure, and
    // the target's count stays as it was until they arrive.
    EXPECT_EQ(state["cities"][from][1], MarbleWorldGame::kStartGarrison - 4);
    EXPECT_EQ(state["cities"][to][1], MarbleWorldGame::kStartGarrison);

    const qint64 ms = marchMs(from, to);
    play(ms / 2);
    EXPECT_NEAR(snapshot(brook)["state"]["armies"][0].value("progress", 0.0), 0.5, 0.01);
    // The rest is taken as a difference so that both halves add up to the full time even when it
    // is odd: 7 ms would be 3 and then 4, where twice 7 / 2 would stop 1 ms short of the arrival.
    play(ms - ms / 2);
    state = snapshot(brook)["state"];
    EXPECT_EQ(state["armies"], Json::array());
    return state;
}

TEST_F(MarbleWorldRoutesTest, AMoveJoinsTheClanMatesGarrisonOnArrival) {
    const Json state = marchToCapitalOf(cleo, "/marble-world/move", true);
    EXPECT_EQ(state["cities"][capital(cleo)][1], MarbleWorldGame::kStartGarrison + 4);
}

TEST_F(MarbleWorldRoutesTest, AnAttackLaysSiegeOnArrivalWithEachSidesGear) {
    const Json state = marchToCapitalOf(brook, "/marble-world/attack", false);
    EXPECT_EQ(state["cities"][capital(brook)][3], 1) << "besieged";
    const Json battles = snapshot(brook)["me"]["battles"];
    ASSERT_EQ(battles.size(), 1u);
    // The clock stands at the moment of arrival, so both sides still have all their soldiers: the
    // 4 that marched and the full starting garrison.
    EXPECT_EQ(battles[0]["attacker"],
              (Json{{"player", 0}, {"count", 4}, {"hat", "viking"}, {"weapon", "katana"}}));
    EXPECT_EQ(battles[0]["defender"], (Json{{"player", 1},
                                            {"count", MarbleWorldGame::kStartGarrison},
                                            {"hat", nullptr},
                                            {"weapon", nullptr}}));
}

TEST_F(MarbleWorldRoutesTest, APlayerWhoLeftWaitsAndComesBackOnlyForTheSameClan) {
    ASSERT_EQ(post(ada, "/marble-world/join").first, 200);
    const Json left = post(ada, "/marble-world/leave").second;
    EXPECT_EQ(left["reason"], "cooldown");
    EXPECT_EQ(left["canJoin"], false);
    // No time has passed since leaving, so the end of the wait can be worked out from `now`. It is
    // compared as text, so the milliseconds in the format count.
    EXPECT_EQ(left["rejoinAt"],
              now.addSecs(MarbleWorldGame::kRejoinSeconds).toString(Qt::ISODateWithMs).toStdString());

    // The seconds count from the case before, not from leaving. 60 and then kRejoinSeconds - 60
    // add up to exactly the wait, so in the second case only the clan is in the way. The third
    // lets no time pass and changes nothing but the clan.
    const struct {
        qint64 afterSeconds;
        const char* clan;
        int status;
        const char* reason;
    } cases[] = {{60, "s1", 409, "cooldown"},
                 {MarbleWorldGame::kRejoinSeconds - 60, "s2", 409, "clan_locked"},
                 {0, "s1", 200, "joined"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        play(c.afterSeconds * 1000);
        wear(ada, c.clan);
        // A player who may join has an empty reason; "joined" appears only in the answer to the
        // join itself.
        EXPECT_EQ(snapshot(ada)["me"]["reason"], c.status == 200 ? "" : c.reason);
        const auto [status, body] = post(ada, "/marble-world/join");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(c.status == 200 ? body["reason"] : body["error"], c.reason);
    }
    EXPECT_EQ(snapshot(ada)["me"]["index"], 0) << "the same player again";
}

TEST_F(MarbleWorldRoutesTest, TooManyActionsInASecondAreRefused) {
    ASSERT_EQ(post(ada, "/marble-world/join").first, 200);
    // Counting starts at 1 because the join has already used one action. With a limit of 5, the
    // join and four musters would fill the second. Musters refused with 400 count as well.
    for (int i = 1; i < MarbleWorldGame::kActionsPerSecond; ++i)
        EXPECT_EQ(post(ada, "/marble-world/muster", {{"city", capital(ada)}}).first, 400)
            << "nothing to muster";
    // The same request now gets 429 and not 400, so the limit is checked before the muster itself.
    const auto [status, body] = post(ada, "/marble-world/muster", {{"city", capital(ada)}});
    EXPECT_EQ(status, 429);
    EXPECT_EQ(body["error"], "rate_limited");
    EXPECT_EQ(post(brook, "/marble-world/join").first, 200) << "each user has a limit of their own";
    // Once the second is over, the 400 returns: the request reaches the game again and is refused
    // for its own reason.
    play(1000);
    EXPECT_EQ(post(ada, "/marble-world/muster", {{"city", capital(ada)}}).first, 400);
}

TEST_F(MarbleWorldRoutesTest, TheRoundsBestPlayerIsCrownedAndTheWinningCommunityPaid) {
    ASSERT_EQ(post(ada, "/marble-world/join").first, 200);
    ASSERT_EQ(post(cleo, "/marble-world/join").first, 200);
    // Ada's marbles grow on the board; she sends ten and more soldiers to her clan mate.
    play(300 * 1000);
    const qint64 number = snapshot(ada)["me"]["number"];
    ASSERT_GE(number, 11) << "the board has given Ada soldiers";
    ASSERT_EQ(post(ada, "/marble-world/muster", {{"city", capital(ada)}}).first, 200);
    ASSERT_EQ(post(ada, "/marble-world/move", {{"from", capital(ada)}, {"to", capital(cleo)}}).first, 200);
    // Together with the 300 seconds above, the clock now stands past a full round since SetUp, and
    // the march has ended within the same jump.
    play(MarbleWorldGame::kRoundSeconds * 1000);

    EXPECT_EQ(snapshot(ada)["usurper"]["userId"], ada.id.toStdString());
    EXPECT_EQ(snapshot(ada)["usurper"]["streak"], 1);
    const Json game = ada.request("GET", "/marble-world/games").second["data"][0];
    EXPECT_EQ(game["winnerServerId"], "s1");
    EXPECT_EQ(game["usurperUserId"], ada.id.toStdString());
    EXPECT_GE(game["usurperScore"], 1);
    // Ada and Cleo both play for "s1", yet its wallet holds the prize once: it goes to the
    // community, not to each player.
    EXPECT_EQ(server.sparks().wallets["s1"]["balance"], MarbleWorldGame::kPrize);

    // The month without a round makes sure that the season in the query really filters the rows.
    const std::pair<const char*, std::size_t> seasons[] = {{"2026-04", 1}, {"all", 1}, {"2026-03", 0}};
    for (const auto& [season, rows] : seasons) {
        SCOPED_TRACE(season);
        const Json ranking =
            ada.request("GET", QStringLiteral("/marble-world/ranking?season=") + season).second;
        ASSERT_EQ(ranking["data"].size(), rows);
        if (rows) {
            EXPECT_EQ(ranking["data"][0]["serverId"], "s1");
        }
    }
}

// The results rank the round's players by their score, not by when they joined.
TEST_F(MarbleWorldRoutesTest, TheResultsRankThePlayersByTheirScore) {
    ASSERT_EQ(post(cleo, "/marble-world/join").first, 200);
    ASSERT_EQ(post(ada, "/marble-world/join").first, 200);
    // Ada scores by sending ten and more soldiers to her clan mate; Cleo does nothing.
    play(300 * 1000);
    ASSERT_GE(snapshot(ada)["me"]["number"], 11) << "the board has given Ada soldiers";
    ASSERT_EQ(post(ada, "/marble-world/muster", {{"city", capital(ada)}}).first, 200);
    ASSERT_EQ(post(ada, "/marble-world/move", {{"from", capital(ada)}, {"to", capital(cleo)}}).first, 200);
    play(MarbleWorldGame::kRoundSeconds * 1000);

    // The pairs hold pointers, so the loop makes its requests through the fixture's own users and
    // does not copy them.
    for (const auto& [user, rank] : {std::pair(&ada, 1), std::pair(&cleo, 2)}) {
        SCOPED_TRACE(user->id.toStdString());
        const Json results = user->request("GET", "/marble-world/results").second["results"];
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]["rank"], rank);
        EXPECT_EQ(results[0]["players"], 2);
    }
    EXPECT_GE(ada.request("GET", "/marble-world/results").second["results"][0]["score"], 1);
}

} // namespace
