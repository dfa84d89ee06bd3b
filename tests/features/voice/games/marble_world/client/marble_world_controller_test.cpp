/*
 * Runs the world game's client controllers and painters against the devserver's own game. Server
 * and controllers read one test clock, so game time passes only when a test moves it. A test adds
 * clients, starts their controllers, gives orders or pushes events, then moves the clock and waits
 * for the effect on the controller. The painting tests draw into an image and compare pixels at
 * places worked out from the map's geometry. Pushes and replies arrive through the event loop, so
 * a check on their effect has to wait first.
 */
#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/world_armies_painter.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"
#include "features/voice/widgets/marble_world/world_terrain.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tools/devserver/marble_world_game.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::waitUntil;

// One player of the world game: its own REST client, core socket and controller.
struct WorldClient {
    QString userId;
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<WsClient> socket;
    // Built on the raw pointer of `socket`, so it has to be destroyed first; being declared last
    // ensures that when a client is dropped whole.
    std::unique_ptr<MarbleWorldController> controller;
};

// The devserver's world game on the test's clock; the app's user wears the tag of "s1".
class MarbleWorldControllerTest : public testing::EndpointsTest {
protected:
    // A second user's session is kept under a name of its own, as the side session of a server.
    static constexpr const char* kPeerSession = "http://world-peer.invalid";

    void SetUp() override {
        EndpointsTest::SetUp();
        // Loaded maps are shared across the process, so one left by an earlier test would change
        // the request counts here.
        MarbleWorldController::forgetMaps();
        // addClient gives the controllers this same clock, so a start time sent by the server and
        // a countdown in the client agree to the millisecond.
        server->world().setClock([this] { return clock.now(); });
        server->state().servers = Json::array({{{"id", "s1"}, {"name", "Ada's"}, {"clan_tag", "ADA"}},
                                               {{"id", "s2"}, {"name", "Brook's"}, {"clan_tag", "BRK"}}});
        signIn();
        initEndpoints();
    }

    void TearDown() override {
        // The controller goes before the socket it listens to. The wait then lets replies still
        // under way come in while the ApiClient and the server exist.
        for (WorldClient& client : clients) {
            client.controller.reset();
            client.socket.reset();
            waitUntil([&] { return client.api->requestsInFlight() == 0; });
        }
        clients.clear();
        EndpointsTest::TearDown();
    }

    // The app's own user first, then users on side sessions.
    WorldClient& addClient(const char* clan, const char* email = "ada@example.com") {
        WorldClient& client = clients.emplace_back();
        std::optional<QString> session;
        // The new client is already in the list, so a size of 1 means this is the first one. It
        // keeps an empty session and uses the sign-in done in SetUp.
        if (clients.size() == 1) {
            client.userId = QString::fromStdString(ownId());
        } else {
            const Json pair = server->auth().signIn(QString::fromLatin1(email));
            const QString token = jsonToQString(pair["access_token"]);
            client.userId = QString::fromStdString((*server->auth().claimsOf(token))["sub"].get<std::string>());
            session = QString::fromLatin1(kPeerSession);
            // The token has to be stored under the session's namespace before the clients below
            // are made for that session. The key is the same for each side client, so a third
            // client in one test would overwrite the second one's token.
            QCoro::waitFor(secure.write(
                Preferences::namespacedKey(QStringLiteral("access_token"), TokenManager::namespaceFor(*session)), token));
        }
        // The clan is read from the server's profile, so it is set before this client connects or
        // loads anything.
        server->state().profiles[client.userId.toStdString()]["clan_server_id"] = clan;
        client.api = std::make_shared<ApiClient>(baseUrl(), session);
        client.socket = std::make_unique<WsClient>(baseUrl(), session);
        QCoro::waitFor(client.socket->connect());
        EXPECT_TRUE(waitUntil([&] { return client.socket->state() == WsConnectionState::connected; }));
        client.controller = std::make_unique<MarbleWorldController>(CoreMarbleWorldApi(client.api),
                                                                    CoreMarbleWorldPushes(client.socket.get()), &clock);
        return client;
    }

    MarbleWorldController& started(WorldClient& client) {
        client.controller->start();
        // Waiting for the requests to end as well gives the tests a settled number to count
        // further requests from.
        EXPECT_TRUE(waitUntil([&] { return client.controller->loaded() && client.api->requestsInFlight() == 0; }));
        return *client.controller;
    }

    // Lets the game play up to the clock's now and waits for what it pushed.
    void play(qint64 ms) {
        // The order matters: the clock moves first, settle() plays the game up to it, and only
        // then are there events to deliver. The last wait covers requests that a push set off,
        // such as a reload. It does not prove that each push has arrived, so callers still wait
        // for the effect they need.
        clock.advance(ms);
        server->world().settle();
        QCoreApplication::processEvents();
        for (WorldClient& client : clients)
            waitUntil([&] { return client.api->requestsInFlight() == 0; }, 2000);
    }

    // The time an army takes over the road between two cities.
    qint64 marchMs(qint64 a, qint64 b) {
        const WorldRoad* road = server->world().game().map().road(a, b);
        EXPECT_TRUE(road);
        // EXPECT_TRUE does not stop the test, so a missing road has to be kept from being
        // dereferenced here.
        return road ? devserver::MarbleWorldGame::marchMs(road->length) : 0;
    }
    // Ada sends 4 soldiers from her capital to another player's and has them painted halfway.
    void expectArmyPaintedOnTheRoad(bool move);

    int requests(const char* label) { return server->world().requestCount(QString::fromLatin1(label)); }

    void await(QCoro::Task<> task) { testing::awaitTask(std::move(task)); }

    // A deque, because tests hold the references addClient returns while they add another client;
    // emplace_back leaves references to a deque's elements valid.
    std::deque<WorldClient> clients;
};

TEST_F(MarbleWorldControllerTest, RefusalsBecomeTheirCodes) {
    WorldClient& client = addClient("s1");
    const CoreMarbleWorldApi api(client.api);
    // A refusal the client knows keeps the server's own word, while unknown words and bare
    // statuses become "failed". The statuses 503 and 429 get codes of their own even with an empty
    // body.
    const std::tuple<int, Json, const char*> cases[] = {
        {409, {{"error", "not_adjacent"}}, "not_adjacent"}, {400, {{"error", "bad_count"}}, "bad_count"},
        {400, {{"error", "no"}}, "failed"},                 {403, {{"error", "who"}}, "failed"},
        {404, Json::object(), "failed"},                    {500, Json::object(), "failed"},
        {503, Json::object(), "unavailable"},               {429, Json::object(), "rate_limited"},
    };
    for (const auto& [status, body, code] : cases) {
        // The scripted answer stands in for the game's, so the cities 3 and 7 need not exist or
        // belong to anyone.
        server->world().scriptNext(QStringLiteral("POST /marble-world/move"), {status, body});
        try {
            testing::awaitTask(api.move(3, 7));
            ADD_FAILURE() << status << " went through";
        } catch (const MarbleWorldError& error) {
            EXPECT_EQ(error.code, QString::fromLatin1(code)) << status;
        }
    }
}

TEST_F(MarbleWorldControllerTest, AnUnreadableSnapshotIsALoadErrorNotAWait) {
    WorldClient& client = addClient("s1");
    // The status is 200, so the failure can come only from reading the body. It must end in
    // loadError, or a screen waiting for loaded() would wait for good.
    server->world().scriptNext(QStringLiteral("GET /marble-world"), {200, {{"game", {{"id", "g"}, {"winnerServerId", 5}}}}});
    client.controller->start();
    ASSERT_TRUE(waitUntil([&] { return client.controller->loadError().has_value(); }));
    EXPECT_EQ(*client.controller->loadError(), QStringLiteral("failed"));
    EXPECT_FALSE(client.controller->loaded());
}

TEST_F(MarbleWorldControllerTest, TheMapIsLoadedOncePerGameForEveryController) {
    MarbleWorldController& first = started(addClient("s1"));
    ASSERT_TRUE(first.map());
    EXPECT_EQ(requests("GET /marble-world"), 1);
    MarbleWorldController& second = started(addClient("s2", "brook@example.com"));
    EXPECT_EQ(requests("GET /marble-world"), 2) << "asked without the map, and none more";
    // Compares pointers, not contents: both controllers must hold the very same map object.
    EXPECT_EQ(second.map(), first.map());

    // The next round is a game this process has not seen: its end reloads it with its map.
    const std::shared_ptr<const WorldMap> previous = first.map();
    // One full round and the break after it lead to the start of the next game. The constants are
    // in seconds, the clock in milliseconds.
    clock.jump((devserver::MarbleWorldGame::kRoundSeconds + devserver::MarbleWorldGame::kBreakSeconds) * 1000);
    server->world().settle();
    ASSERT_TRUE(waitUntil([&] { return first.game()->id == QStringLiteral("world-2"); }));
    ASSERT_TRUE(first.map());
    EXPECT_NE(first.map(), previous);
}

TEST_F(MarbleWorldControllerTest, ReloadsAskedDuringALoadMakeOneMore) {
    MarbleWorldController& world = started(addClient("s1"));
    const int before = requests("GET /marble-world");
    // The task is held and not awaited, so its load is still running when the next refetch is
    // asked for. Three calls then cost two requests: the running one, and one more that serves
    // both later calls.
    QCoro::Task<> running = world.refetch();
    await(world.refetch());
    await(world.refetch());
    await(std::move(running));
    EXPECT_EQ(requests("GET /marble-world"), before + 2);
}

TEST_F(MarbleWorldControllerTest, TicksApplyInOrderAndAGapReloads) {
    WorldClient& client = addClient("s1");
    MarbleWorldController& world = started(client);
    await(world.join());
    waitUntil([&] { return client.api->requestsInFlight() == 0; });
    // Ticks are judged against this version. If it is 7, a tick of 7 brings nothing new, while a
    // tick of 9 shows that 8 was missed and only a reload can fill the gap.
    const qint64 v = world.state()->v;
    const int loads = requests("GET /marble-world");
    int notified = 0;
    QObject::connect(&world, &MarbleWorldController::changed, [&] { ++notified; });

    server->events().core().push({{"type", "marble_world_tick"}, {"v", v}});
    // The count of loads proves something only once the tick has been handled, hence the wait for
    // a signal before it.
    ASSERT_TRUE(waitUntil([&] { return notified > 0; }));
    EXPECT_EQ(requests("GET /marble-world"), loads) << "a tick that is not newer is current";
    server->events().core().push({{"type", "marble_world_tick"}, {"v", v + 2}});
    EXPECT_TRUE(waitUntil([&] { return requests("GET /marble-world") == loads + 1; }));
}

TEST_F(MarbleWorldControllerTest, BattlesAreShownInTurnAndLeaveOnTheirClocks) {
    WorldClient& client = addClient("s1");
    MarbleWorldController& world = started(client);
    await(world.join());
    // startMs counts from the clock's now, so battles can be pushed in another order than they
    // start. Player -1 is nobody: the defender is a neutral city.
    const auto battle = [&](qint64 id, qint64 startMs, qint64 attacker) {
        return Json{{"type", "marble_world_battle_start"},
                    {"battleId", id},
                    {"seed", id},
                    {"startedAt", clock.now().addMSecs(startMs).toString(Qt::ISODateWithMs).toStdString()},
                    {"durationMs", 10000},
                    {"attacker", {{"player", attacker}, {"count", 4}}},
                    {"defender", {{"player", -1}, {"count", 3}}}};
    };
    // Battle 2 starts 100 ms after battle 1 but is sent first, and battle 1 is sent twice. With
    // the repeat and the stranger's battle 9 left out, one is shown and one is queued.
    server->events().core().push(battle(2, 100, 0));
    server->events().core().push(battle(1, 0, 0));
    server->events().core().push(battle(1, 0, 0));
    server->events().core().push(battle(9, 0, 5));
    ASSERT_TRUE(waitUntil([&] { return world.battlesQueued() == 1; }));
    EXPECT_EQ(world.shownBattle()->battle().battleId, 1) << "earliest first; another player's battle is not queued";

    int changes = 0;
    QObject::connect(&world, &MarbleWorldController::changed, [&] { ++changes; });
    // The verdict is for the battle still in the queue. It must be kept for later, and must
    // neither end battle 1 nor remove battle 2.
    server->events().core().push({{"type", "marble_world_battle_end"}, {"battleId", 2}, {"attackerWon", true}, {"survivors", 2}});
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    play(3000);
    world.stepBattles();
    EXPECT_EQ(world.battlesQueued(), 1) << "a verdict waits until its battle is shown";

    // The first never gets a verdict: it leaves 5 s after its scheduled end, by server time.
    play(12100);
    world.stepBattles();
    ASSERT_EQ(world.shownBattle()->battle().battleId, 2);
    EXPECT_EQ(world.battlesQueued(), 0);
    // Battle 2 already has its verdict, so its 2,500 ms run from the moment it became the shown
    // one and not from its scheduled end. The two steps of 2,400 and 100 ms test both sides of
    // that limit.
    world.stepBattles();
    play(2400);
    world.stepBattles();
    EXPECT_TRUE(world.shownBattle()) << "shown 2.5 s after it became the shown one";
    play(100);
    world.stepBattles();
    EXPECT_FALSE(world.shownBattle());
}

TEST_F(MarbleWorldControllerTest, TheNumberStaysUntilTheMarbleLandsThenRolls) {
    WorldClient& client = addClient("s1");
    MarbleWorldController& world = started(client);
    await(world.join());
    int changes = 0;
    QObject::connect(&world, &MarbleWorldController::changed, [&] { ++changes; });
    server->events().core().push({{"type", "marble_world_drop"}, {"slot", 4}, {"number", 41},
                                  {"at", clock.now().toString(Qt::ISODateWithMs).toStdString()}});
    ASSERT_TRUE(waitUntil([&] { return changes > 0; }));
    const qint64 fallMs = std::chrono::duration_cast<std::chrono::milliseconds>(world.fallTime()).count();
    ASSERT_GT(fallMs, 0);
    // The state takes the new number at once; only shownNumber() holds it back until the marble
    // has landed.
    EXPECT_EQ(world.me().number, 41);
    clock.advance(fallMs - 1);
    EXPECT_EQ(world.shownNumber(), 1);
    // One millisecond completes the fall and 350 are half of the 700 ms roll. The eased share is
    // 0.875, and 40 x 0.875 + 1 = 36.
    clock.advance(351);
    EXPECT_EQ(world.shownNumber(), 36) << "1 + 40 x (1 - 0.5^3), halfway through the roll";
    clock.advance(350);
    EXPECT_EQ(world.shownNumber(), 41);
    EXPECT_TRUE(world.dropShowing());
    // 350 + 350 + 1501 puts the clock 2,201 ms after the landing, just past the limit.
    clock.advance(1501);
    EXPECT_FALSE(world.dropShowing()) << "2.2 s after the marble landed";

    server->events().core().push({{"type", "marble_world_drop"}, {"slot", 9}, {"number", 5}});
    server->events().core().push({{"type", "marble_world_drop"}, {"slot", 2}, {"number", 0}});
    // The valid drop is sent second, so once it shows, the invalid one before it has been handled
    // too. Its number 0 puts the player's number back to 1.
    ASSERT_TRUE(waitUntil([&] { return world.lastDrop()->number == 0; }));
    EXPECT_EQ(world.lastDrop()->slot, 2) << "slot 9 of nine is no slot";
    EXPECT_EQ(world.me().number, 1);
}

TEST_F(MarbleWorldControllerTest, AnOrderGivenDuringAnotherWaitsAndIsSent) {
    WorldClient& client = addClient("s1");
    MarbleWorldController& world = started(client);
    await(world.join());
    const qint64 capital = server->world().game().capitalOf(client.userId);
    const WorldMap& map = server->world().game().map();
    // A road's two ends have no direction, so the capital may be either `a` or `b`; the neighbour
    // is whichever end is left.
    const auto road = std::find_if(map.roads().begin(), map.roads().end(),
                                   [&](const WorldRoad& r) { return r.a == capital || r.b == capital; });
    ASSERT_NE(road, map.roads().end());
    const qint64 neighbour = road->a == capital ? road->b : road->a;

    // The order starts running when it is called, so acting() is already true before anything is
    // awaited. The second order is then given while the first is under way.
    QCoro::Task<> first = world.attack(capital, neighbour, 1);
    EXPECT_TRUE(world.acting());
    EXPECT_FALSE(world.canAct());
    QCoro::Task<> second = world.muster(capital, 1);
    await(std::move(first));
    await(std::move(second));
    EXPECT_EQ(requests("POST /marble-world/attack"), 1);
    // The muster does reach the server, and the refusal is the server's answer. An order dropped
    // on the client would leave this count at 0.
    EXPECT_EQ(requests("POST /marble-world/muster"), 1);
    EXPECT_EQ(world.shownError(), QStringLiteral("bad_count")) << "the number was 1: nothing to muster";
    EXPECT_FALSE(world.acting());
    // The error hides itself by the clock, without another order or a reload.
    clock.advance(5000);
    EXPECT_EQ(world.shownError(), std::nullopt);
}

// The arena a controller's shown battle paints in the battle window, at twice its design size
// (400 by 236) so that a fighter's ring is a few pixels wide.
QImage paintedArena(const MarbleWorldController& world) {
    QImage image(800, 472, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MarbleArenaCache cache;
    paintMarbleArena(painter, QSizeF(image.size()), *world.shownBattle(), world, cache, 1);
    return image;
}

// How many living fighters of `side` are ringed nearer its own colour than the other side's (a
// defender's ring is a shade darker than its player's colour), read at the bottom of the ring.
int ringedFighters(const QImage& arena, const std::vector<WorldFighter>& fighters, int side,
                   const QColor& own, const QColor& other) {
    // The sum of the differences in the three channels, from 0 for equal colours to 765 for black
    // against white.
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int ringed = 0;
    for (const WorldFighter& fighter : fighters) {
        if (fighter.side != side || !fighter.alive())
            continue;
        // Fighter positions are in design units and the image is twice that size, so a fighter at
        // (100, 60) is read at pixel (200, 148). The alpha test leaves out places where little or
        // nothing was painted.
        const QColor seen = arena.pixelColor(QPointF(2 * fighter.x, 2 * (fighter.y + 14)).toPoint());
        ringed += seen.alpha() > 200 && distance(seen, own) < distance(seen, other) ? 1 : 0;
    }
    return ringed;
}

TEST_F(MarbleWorldControllerTest, TwoPlayersSeeOneBattleAndOneOutcome) {
    WorldClient& ada = addClient("s1");
    WorldClient& brook = addClient("s2", "brook@example.com");
    MarbleWorldController& attacker = started(ada);
    MarbleWorldController& defender = started(brook);
    await(attacker.join());
    await(defender.join());
    const qint64 from = server->world().game().capitalOf(ada.userId);
    const qint64 to = server->world().game().capitalOf(brook.userId);
    ASSERT_TRUE(server->world().game().map().road(from, to)) << "the two capitals of the game's first map meet";
    EXPECT_EQ(attacker.routes().attackPath(from, to), (WorldRoutes::Cities{from, to}));

    await(attacker.attack(from, to, 4));
    // The clock moves by exactly the march, so the army arrives and the battle begins at this
    // moment for both clients.
    play(marchMs(from, to));
    ASSERT_TRUE(waitUntil([&] { return attacker.shownBattle() && defender.shownBattle(); }));
    // A reference into the attacker's shown battle, good only while that battle stays the shown
    // one.
    const WorldBattle& seen = attacker.shownBattle()->battle();
    EXPECT_EQ(seen.battleId, defender.shownBattle()->battle().battleId);
    EXPECT_EQ(seen.seed, defender.shownBattle()->battle().seed);

    const qint64 durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(seen.duration).count();
    // Both controllers stop at the same instant of the battle, so their simulations must have
    // taken the same steps from the same seed.
    play(durationMs / 2);
    attacker.stepBattles();
    defender.stepBattles();
    const auto& one = attacker.shownBattle()->sim().fighters();
    const auto& other = defender.shownBattle()->sim().fighters();
    ASSERT_EQ(one.size(), other.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        // Comparing the bits is stricter than ==, which takes 0.0 and -0.0 for equal. A replay
        // must not drift by even the last digit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(one[i].x), std::bit_cast<std::uint64_t>(other[i].x));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(one[i].hp), std::bit_cast<std::uint64_t>(other[i].hp));
    }
    // Both paint the same arena, each side's fighters ringed in its player's colour.
    const QImage arena = paintedArena(attacker);
    EXPECT_EQ(arena, paintedArena(defender));
    const WorldPlayer* attacking = attacker.battlePlayer(seen.attacker.player);
    const WorldPlayer* defending = attacker.battlePlayer(seen.defender.player);
    ASSERT_TRUE(attacking && defending);
    const QColor colors[2] = {QColor::fromRgba(attacking->color), QColor::fromRgba(defending->color)};
    // Each side is measured against the other's colour, so rings painted with the two colours
    // swapped would fail.
    for (int side : {0, 1})
        EXPECT_GT(ringedFighters(arena, one, side, colors[side], colors[1 - side]), 0)
            << "no fighter of side " << side << " is ringed in its colour";

    // Subtracting the half already played keeps the total right for an odd duration: 10,001 ms is
    // 5,000 + 5,001, and 10 more pass the end.
    play(durationMs - durationMs / 2 + 10);
    ASSERT_TRUE(waitUntil([&] { return attacker.shownBattle()->verdict() && defender.shownBattle()->verdict(); }));
    // The verdict comes from the server, but the local simulation reaches its own end only by
    // being stepped; without this, result() below would be read too early.
    attacker.stepBattles();
    defender.stepBattles();
    const WorldBattleResult outcome = *attacker.shownBattle()->verdict();
    EXPECT_EQ(outcome, *defender.shownBattle()->verdict());
    EXPECT_EQ(outcome, attacker.shownBattle()->sim().result()) << "the replay ends where the server's verdict does";
    // Either side may win, so the expected owner follows from the verdict. The checks after it
    // hold for both outcomes: the survivors are the garrison, whether they took the city or kept
    // it.
    const qint64 owner = outcome.attackerWon ? attacker.me().index : defender.me().index;
    ASSERT_TRUE(waitUntil([&] {
        return attacker.state()->cities[std::size_t(to)].owner == owner &&
               defender.state()->cities[std::size_t(to)].owner == owner;
    }));
    EXPECT_EQ(attacker.state()->cities[std::size_t(to)].garrison, outcome.survivors);
    EXPECT_EQ(defender.events().back().kind, QString::fromLatin1(outcome.attackerWon ? "conquered" : "held"));
}

// Zoomed in, so that a count pill leaves most of a short road to see.
constexpr double kScale = 4;

// Paints the armies of a controller's state into an image of the map at kScale pixels a unit.
QImage paintedArmies(const MarbleWorldController& world) {
    const WorldMap& map = *world.map();
    QImage image(int(map.w() * kWorldCellUnits * kScale), int(map.h() * kWorldCellUnits * kScale),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting is in map units from here on. Whoever reads a pixel must multiply by kScale again.
    painter.scale(kScale, kScale);
    WorldArmiesPainter(world, [] { return kScale; }).paint(painter);
    return image;
}

QPointF centreOf(const WorldMap& map, qint64 city) {
    const WorldCity& c = map.cities()[std::size_t(city)];
    // Cities sit in the middle of their cell: cell (3, 5) has its centre at 3.5 and 5.5 cells.
    return QPointF((double(c.x) + 0.5) * kWorldCellUnits, (double(c.y) + 0.5) * kWorldCellUnits);
}

// Allows for smoothed edges: the three channel differences may add up to 59 at most, and the pixel
// has to be nearly opaque.
bool near(QColor seen, QColor wanted) {
    return std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                   std::abs(seen.blue() - wanted.blue()) <
               60 &&
           seen.alpha() > 200;
}

// Ada sends 4 soldiers from her capital to the other player's, which meets it on the first
// map; halfway there the painter draws them where the controller has them, and once they have
// arrived, nowhere.
void MarbleWorldControllerTest::expectArmyPaintedOnTheRoad(bool move) {
    WorldClient& ada = addClient("s1");
    // In the same clan the other player's capital can be the goal of a move; in another clan it
    // has to be attacked. That is the only difference in the setup.
    WorldClient& other = addClient(move ? "s1" : "s2", move ? "cleo@example.com" : "brook@example.com");
    MarbleWorldController& world = started(ada);
    started(other);
    await(world.join());
    await(other.controller->join());
    const qint64 from = server->world().game().capitalOf(ada.userId);
    const qint64 to = server->world().game().capitalOf(other.userId);
    if (move)
        await(world.move(from, to, 4));
    else
        await(world.attack(from, to, 4));
    const WorldMap& map = *world.map();
    const qint64 march = marchMs(from, to);
    play(march / 2);
    // The server has to have sent a state with the army well on its way; a state from just after
    // the departure would not do.
    ASSERT_TRUE(waitUntil(
        [&] { return world.state()->armies.size() == 1 && world.state()->armies[0].progress > 0.4; }));

    const WorldArmy& army = world.state()->armies[0];
    // The clock stands still from here until the image is painted, so the painter works with this
    // same progress.
    const double p = world.armyProgress(army);
    const double r = WorldMapPainter::markerRadius(kScale);
    const QPointF A = centreOf(map, from);
    const QPointF B = centreOf(map, to);
    const QPointF e = (B - A) / std::hypot(B.x() - A.x(), B.y() - A.y());
    // The road is painted from marker edge to marker edge, not between centres. With centres 100
    // apart, r = 10 and p = 0.25, S is at 10, E at 90 and the army Q at 30.
    const QPointF S = A + e * r;
    const QPointF E = B - e * r;
    const QPointF Q = S + (E - S) * p;
    const QImage image = paintedArmies(world);
    const auto at = [&](QPointF point) { return image.pixelColor((point * kScale).toPoint()); };

    const double textSize = 12 / kScale;
    // Between the count's figures and the pill's outline, straight below the army.
    bool ink = false;
    // At a text size of 3 units this scans from 4.8 to about 8 pixels below the army, in steps of
    // 0.6 pixels, so no row between is skipped. One matching pixel is enough.
    for (double below = 0.4; below < 0.7; below += 0.05)
        ink = ink || near(at(Q + QPointF(0, below * textSize)), QColor::fromRgba(0xFF4A3A28));
    EXPECT_TRUE(ink) << "the count pill on the army";
    EXPECT_TRUE(near(at(S + (Q - S) * 0.5), mapColorOf(*world.state(), army.owner))) << "its trail";
    int blue = 0;
    // The way is dashed, so a single sample could fall into a gap. Some 90 samples between the
    // army and the goal are taken, with both ends left out.
    for (double k = 0.05; k < 0.95; k += 0.01)
        blue += near(at(Q + (E - Q) * k), QColor::fromRgba(0xFF4FC3F7)) ? 1 : 0;
    if (move)
        EXPECT_GT(blue, 0) << "the dashed way to the goal";
    else
        EXPECT_EQ(blue, 0);

    // The rest of the march, with an odd millisecond included, and 100 ms more to be past the
    // arrival.
    play(march - march / 2 + 100);
    ASSERT_TRUE(waitUntil([&] { return world.state()->armies.empty(); }));
    const QImage after = paintedArmies(world);
    EXPECT_EQ(after.pixelColor((Q * kScale).toPoint()).alpha(), 0)
        << "an army that has arrived is off the road";
}

// Each city someone holds flies a flag in its holder's colour at its marker's upper right (a
// plain cloth where banners are off), a capital's wider than a town's; a city nobody holds flies
// none.
TEST_F(MarbleWorldControllerTest, TheFlagsPainterFliesEachHeldCitysFlagInItsHoldersColour) {
    WorldClient& ada = addClient("s1");
    WorldClient& brook = addClient("s2", "brook@example.com");
    MarbleWorldController& world = started(ada);
    started(brook);
    await(world.join());
    await(brook.controller->join());
    const qint64 adaCapital = server->world().game().capitalOf(ada.userId);
    const qint64 brookCapital = server->world().game().capitalOf(brook.userId);
    const auto holder = [&](qint64 city) { return world.state()->cities[std::size_t(city)].owner; };
    // Joining is known to the server first; the colours can be looked up only when this client's
    // state has both holders.
    ASSERT_TRUE(waitUntil([&] { return holder(adaCapital) >= 0 && holder(brookCapital) >= 0; }));

    const WorldMap& map = *world.map();
    QImage image(int(map.w() * kWorldCellUnits * kScale), int(map.h() * kWorldCellUnits * kScale),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        painter.scale(kScale, kScale);
        WorldFlagsPainter(
            world, [] { return kScale; }, WorldCityFlags::plain)
            .paint(painter);
    }
    // The middle of the cloth, as the flag places it beside a marker of radius r.
    const double r = WorldMapPainter::markerRadius(kScale);
    // Follows the flag's own layout, where k shrinks a flag too wide for its marker. For a town
    // with radius 1, the width is 14 / 4 = 3.5 and k = 1.65 / 3.5 = 0.47, so the middle of the
    // cloth lies 1.70 right of the city's centre and 2.06 above it. If the painter's proportions
    // change, these must change with them.
    const auto cloth = [&](qint64 city, bool capital) {
        const double radius = capital ? 1.25 * r : r;
        const double width = (capital ? 17 : 14) / kScale;
        const double k = std::clamp(1.65 * radius / width, 0.0, 1.0);
        const double height = (capital ? 11 : 9) / kScale * k;
        const double gap = (capital ? 9 : 7) / kScale * k;
        const QPointF pole = centreOf(map, city) + QPointF(0.8 * radius, -0.7 * radius);
        return QPointF(pole.x() + 0.6 * k / kScale + width * k / 2, pole.y() - gap - height / 2);
    };
    const auto at = [&](QPointF point) { return image.pixelColor((point * kScale).toPoint()); };
    int unheld = 0;
    int bare = 0;
    for (std::size_t i = 0; i < world.state()->cities.size(); ++i) {
        const WorldCityState& city = world.state()->cities[i];
        const QColor seen = at(cloth(qint64(i), city.capital));
        if (city.owner < 0) {
            ++unheld;
            // Only full transparency counts as bare, so even a faint trace of a flag would be
            // noticed.
            bare += seen.alpha() == 0 ? 1 : 0;
            continue;
        }
        const WorldPlayer* player = world.state()->player(city.owner);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(near(seen, QColor::fromRgba(player->color)))
            << "city " << i << " held by " << city.owner << " flies " << seen.name().toStdString();
    }
    // Without a city that nobody holds, the next check would compare 0 with 0 and prove nothing.
    EXPECT_GT(unheld, 0);
    EXPECT_EQ(bare, unheld) << "a city nobody holds flies a flag";
    // If both players had the same colour, the loop above could not tell whose flag a city flies.
    EXPECT_NE(world.state()->player(holder(adaCapital))->color,
              world.state()->player(holder(brookCapital))->color);
}

TEST_F(MarbleWorldControllerTest, TheArmiesPainterDrawsAMoveWithTheWayAheadOfIt) {
    expectArmyPaintedOnTheRoad(true);
}

TEST_F(MarbleWorldControllerTest, TheArmiesPainterDrawsAnAttackWithoutAWayAhead) {
    expectArmyPaintedOnTheRoad(false);
}

} // namespace
} // namespace belmiq
