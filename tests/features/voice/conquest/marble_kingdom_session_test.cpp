/*
 * Drives MarbleKingdomSession through election, host disputes, forged packets, orders, packet loss
 * and a change of host, without network or real time. Most tests use KingdomRoom, which steps its
 * peers, lets the MarbleRelay deliver and moves a manual clock in fixed frames. The host runs the
 * game and sends out states, frames, landings and events; the others apply these and send their
 * orders to it. Tests read the sessions directly, search the relay's record of sent packets, or
 * inject packets under any member's name. The last three build a session or link by hand.
 */
#include "core/livekit/room_client.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/marble_world/world_live_battle.h"
#include "tests/features/voice/conquest/marble_relay.h"

#include <gtest/gtest.h>
#include <memory>

namespace belmiq {
namespace {

using conquest_test::MarbleRelay;
using Packet = MarbleLink::Packet;

constexpr double kFrame = 1.0 / 30;

// Peers of one voice room on the in-process relay, each with its game view open, stepped
// frame by frame while a manual clock keeps the wall time the host stamps are taken from.
class KingdomRoom {
public:
    // Installs the manual clock for the whole process before any session exists, so two rooms must
    // not be alive at once.
    explicit KingdomRoom(std::uint64_t seed = 1)
        : relay(seed) {
        Clock::setInstance(&clock);
    }
    ~KingdomRoom() {
        // Sessions are destroyed while the manual clock is still installed, and the clock is taken
        // out before the member it points to goes away.
        peers.clear();
        Clock::setInstance(nullptr);
    }

    // Creates a session with its view open. The roster function asks the relay each time, so
    // members who joined the relay without a session count as present too. The seed comes from the
    // identity, giving different peers different ones. The returned reference points to the
    // session itself and stays valid while others are added, until remove() is called for this
    // identity.
    MarbleKingdomSession& add(const std::string& id) {
        auto session = std::make_unique<MarbleKingdomSession>(
            relay.linkFor(id), [this] { return relay.roster(); }, [](const std::string&) { return 0.0; },
            false, std::hash<std::string>()(id));
        session->viewOpened();
        return *(peers[id] = std::move(session));
    }

    // References to this peer obtained from add() end here.
    void remove(const std::string& id) {
        relay.leave(id);
        peers.erase(id);
    }

    // One frame steps the peers, then delivers, then moves the clock, so what a peer sends in a
    // frame arrives after every peer has been stepped. Peers left out by the filter stand still
    // while delivery and the clock go on. An empty filter means everyone.
    void run(double seconds, const std::set<std::string>& only = {}) {
        // The small margin absorbs rounding in the sum, so run(kFrame) is exactly one frame and
        // not two.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            for (auto& [id, peer] : peers)
                if (only.empty() || only.count(id))
                    peer->step(kFrame);
            relay.deliver();
            // The clock takes whole milliseconds, so 30 frames are one second of game but 990 ms
            // of wall time.
            clock.advance(33);
        }
    }

    MarbleKingdomSession& operator[](const std::string& id) { return *peers.at(id); }

    // Searches everything sent since the room was made, so back() on the result is that peer's
    // latest packet of the type. The types used here are "h" for heartbeats, "g" for states, "f"
    // for frames, "l" for landings, "ev" for events and "act" for orders.
    std::vector<Packet> sentBy(const std::string& id, const std::string& type) const {
        std::vector<Packet> result;
        for (const auto& item : relay.sent)
            if (item.from == id && item.packet.value("t", "") == type)
                result.push_back(item.packet);
        return result;
    }

    // Declared first and so destroyed last, after the relay and the sessions that depend on it.
    ManualClock clock;
    MarbleRelay relay;
    std::map<std::string, std::unique_ptr<MarbleKingdomSession>> peers;
};

// A frame without marbles: its one effect is the claim that its sender has been hosting since the
// given stamp.
Packet framePacket(std::int64_t stamp, double ts = 1) {
    return Packet{{"t", "f"}, {"v", 12}, {"m", Packet::array()}, {"ts", ts}, {"hs", stamp}};
}

// The stamp in the latest state this peer has sent, or 0 if it has sent none.
std::int64_t stampOf(KingdomRoom& room, const std::string& id) {
    const auto states = room.sentBy(id, "g");
    return states.empty() ? 0 : states.back()["hs"].get<std::int64_t>();
}

TEST(MarbleKingdomSessionTest, ALonePeerElectsItselfAfterFourAndAHalfSecondsAndPlaysTheBot) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    // The two runs bracket the limit: nothing has happened after 4.4 s, and by 4.6 s the peer
    // hosts.
    room.run(4.4);
    EXPECT_EQ(ann.host(), "");
    EXPECT_FALSE(ann.game);
    room.run(0.2);
    EXPECT_TRUE(ann.hosting());
    ASSERT_TRUE(ann.game);
    EXPECT_EQ(ann.game->id, 1);
    EXPECT_TRUE(ann.game->isPlayer("ann"));
    EXPECT_TRUE(ann.game->isPlayer("bot"));
    std::set<std::string> owners;
    for (const auto& [key, marble] : ann.marbles)
        owners.insert(marble.owner);
    EXPECT_EQ(owners, (std::set<std::string>{"ann", "bot"})) << "one marble each in the first volley";
    EXPECT_FALSE(room.sentBy("ann", "g").empty());
    // Checked first, since the loop below would pass without testing anything if there were no
    // heartbeats.
    EXPECT_FALSE(room.sentBy("ann", "h").empty());
    for (const Packet& heartbeat : room.sentBy("ann", "h")) {
        EXPECT_FALSE(heartbeat.contains("ts"));
        EXPECT_FALSE(heartbeat.contains("hs"));
    }
}

TEST(MarbleKingdomSessionTest, OfTwoHostsTheLaterStampYields) {
    struct Case {
        const char* name;
        double annLater; // seconds ann joins after bob
        std::string host;
    };
    for (const Case& c :
         {Case{"equal stamps: the smaller identity", 0, "ann"}, Case{"bob began first", 1, "bob"}}) {
        SCOPED_TRACE(c.name);
        KingdomRoom room;
        // Both are cut off before they join, so neither hears the other and each elects itself.
        room.relay.cut("ann", true);
        room.relay.cut("bob", true);
        room.add("bob");
        // Zero seconds run no frame, so both begin in the same frame and get equal stamps. With 1,
        // bob is a second ahead and his stamp is the earlier one.
        room.run(c.annLater);
        room.add("ann");
        // Long enough for the later of the two to pass the 4.5 s and become host as well.
        room.run(5);
        ASSERT_TRUE(room["ann"].hosting());
        ASSERT_TRUE(room["bob"].hosting());
        room.relay.cut("ann", false);
        room.relay.cut("bob", false);
        // Once they hear each other, one must give way and both must name the same host.
        room.run(2);
        EXPECT_EQ(room["ann"].hosting(), c.host == "ann");
        EXPECT_EQ(room["bob"].hosting(), c.host == "bob");
        EXPECT_EQ(room["ann"].host(), c.host);
        EXPECT_EQ(room["bob"].host(), c.host);
    }
}

TEST(MarbleKingdomSessionTest, ImplausibleHostStampsAreRefused) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    room.run(6);
    ASSERT_TRUE(ann.hosting());
    const std::int64_t stamp = stampOf(room, "ann");
    const std::int64_t now = room.clock.now().toMSecsSinceEpoch();
    // mal is on the roster but has no session, so nothing comes from that name except what the
    // test sends.
    room.relay.join("mal");
    struct Case {
        const char* name;
        std::vector<std::int64_t> claims;
        std::string host;
    };
    // The successful claim stands last because it takes the role from ann and would spoil any case
    // after it. The case before it sends the same early stamp after a later one: a sender who has
    // already named a start cannot move it back.
    const std::vector<Case> cases = {
        {"the epoch", {0}, "ann"},
        {"negative", {-5}, "ann"},
        {"an hour ahead", {now + 3600 * 1000}, "ann"},
        {"a later start", {stamp + 10}, "ann"},
        {"moved back after a later start", {stamp + 10, stamp - 1000}, "ann"},
        {"an earlier start", {stamp - 1000}, "mal"},
    };
    for (const Case& c : cases) {
        room.run(5.5); // the claims of the case before age out
        for (std::int64_t claim : c.claims)
            room.relay.broadcast("mal", framePacket(claim));
        // Read with no frame in between, so a claim has to take effect on arrival.
        EXPECT_EQ(ann.host(), c.host) << c.name;
    }
}

TEST(MarbleKingdomSessionTest, ARoomMemberCalledBotIsNeitherTheBotNorAHost) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    MarbleKingdomSession& impostor = room.add("bot");
    room.run(6);
    EXPECT_TRUE(ann.hosting());
    EXPECT_EQ(impostor.host(), "ann");
    EXPECT_FALSE(impostor.hosting());
    ASSERT_TRUE(ann.game);
    // ann alone is the only human: the game's own bot plays beside her.
    EXPECT_EQ(ann.game->players().size(), 2u);
    const int version = ann.game->version;
    const int city = *ann.game->capitalOf("bot");
    // A pool of 9 could pay for the muster of 3 below, so an unchanged 9 means the order was
    // refused and not that marbles were lacking.
    ann.kingdomOf("bot").number = 9;
    // The order reaches the host under the name "bot", the same name the game's own player has.
    // The host must not take one for the other.
    impostor.muster(city, 3);
    room.run(kFrame);
    EXPECT_FALSE(ann.game->hasMoved("bot"));
    EXPECT_EQ(ann.kingdomOf("bot").number, 9);
    // The game itself may move on during the frame, so the version is allowed to grow.
    EXPECT_GE(ann.game->version, version);
}

TEST(MarbleKingdomSessionTest, ARoomOfMoreThanEighteenSeatsWhatTheMapHolds) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    // With ann that makes 22 members; these 21 are mere names on the roster and send nothing.
    for (int i = 0; i < 21; ++i)
        room.relay.join("p" + std::to_string(i));
    room.run(8);
    ASSERT_TRUE(ann.hosting());
    ASSERT_TRUE(ann.game);
    // Every player needs a capital, so there can be no more players than cities.
    EXPECT_LE(int(ann.game->players().size()), ann.game->map->length());
    EXPECT_GE(ann.game->players().size(), 12u);
    EXPECT_FALSE(ann.game->isPlayer("bot"));
    EXPECT_FALSE(ann.game->over);
}

// Each case breaks one rule in an otherwise acceptable packet. Some are dropped silently and
// others leave a debug line, and in both cases bob's game, marbles and numbers must stay as they
// were.
TEST(MarbleKingdomSessionTest, PacketsThatBreakTheRulesChangeNothing) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    MarbleKingdomSession& bob = room.add("bob");
    room.run(7);
    ASSERT_TRUE(ann.hosting());
    ASSERT_TRUE(bob.game);
    // cat belongs to the room without being host, so her packets test the sender's role and not
    // her membership.
    room.relay.join("cat");
    // Builds a landing on bob's board that sets his number to 77, a value that gives the packet
    // away if it is applied.
    const auto landing = [](const char* key, Packet slot) {
        return Packet{{"t", "l"}, {"v", 12},     {"k", key}, {"o", "bob"},   {"slot", slot},
                      {"n", 77},  {"mx", 230.0}, {"ts", 0},  {"hs", nullptr}};
    };
    struct Case {
        const char* name;
        std::string from;
        Packet packet;
        std::string log; // the debug line it leaves, empty for none
    };
    const std::vector<Case> cases = {
        {"another version", "ann",
         [&] {
             auto p = landing("ann:900", 3);
             p["v"] = 11;
             return p;
         }(),
         ""},
        {"slot 9", "ann", landing("ann:901", 9), ""},
        {"slot -1", "ann", landing("ann:902", -1), ""},
        {"a landing without a key", "ann",
         [&] {
             auto p = landing("x", 2);
             p.erase("k");
             return p;
         }(),
         "[MarbleKingdom] bad packet from ann: missing \"k\""},
        {"a frame from someone not hosting", "cat",
         Packet{{"t", "f"},
                {"v", 12},
                {"m", Packet::array({Packet::array({"cat:1", "cat", 5, 5, 0, 0})})},
                {"ts", 2},
                {"hs", nullptr}},
         ""},
        {"a state from someone not hosting", "cat", Packet{{"t", "g"}, {"v", 12}, {"g", 1}, {"ts", 2}}, ""},
        {"a frame with a short entry", "ann",
         Packet{{"t", "f"},
                {"v", 12},
                {"m", Packet::array({Packet::array({"ann:1"})})},
                {"ts", 2},
                {"hs", nullptr}},
         "[MarbleKingdom] bad packet from ann: short array"},
        {"a state that is no game", "ann",
         Packet{{"t", "g"}, {"v", 12}, {"g", Packet::object()}, {"k", Packet::object()}, {"ts", 2}},
         "[MarbleKingdom] bad packet from ann: missing \"m\""},
    };
    const int gameBefore = bob.game->id;
    for (const Case& c : cases) {
        // A new capture for each case, so a line logged by an earlier one cannot satisfy or break
        // this one.
        DebugPrintCapture capture;
        room.relay.broadcast(c.from, c.packet);
        // Packets are queued and applied with a delay, so the checks have to wait until this one
        // would have taken effect.
        room.run(1.2);
        EXPECT_NE(bob.kingdomOf("bob").number, 77) << c.name;
        EXPECT_EQ(bob.game->id, gameBefore) << c.name;
        for (const char* key : {"cat:1", "ann:900", "ann:901", "ann:902"})
            EXPECT_FALSE(bob.marbles.count(key)) << c.name << " " << key;
        if (c.log.empty())
            EXPECT_FALSE(capture.contains(QStringLiteral("[MarbleKingdom]"))) << c.name;
        else
            EXPECT_TRUE(capture.contains(QString::fromStdString(c.log)))
                << c.name << ": " << capture.lines().join(" | ").toStdString();
    }
    // Slot 3.0 is slot 3: the landing takes, and the owner's number with it.
    room.relay.broadcast("ann", landing("ann:903", 3.0));
    std::optional<double> landedAt;
    // Only bob is stepped, so ann sends no state that could overwrite the 77. The marble is looked
    // for after each frame, for at most 40 frames or about 1.3 s, and its target is noted as soon
    // as it appears.
    for (int i = 0; i < 40 && !landedAt; ++i) {
        room.run(kFrame, {"bob"});
        if (const auto found = bob.marbles.find("ann:903"); found != bob.marbles.end())
            landedAt = found->second.targetX;
    }
    ASSERT_TRUE(landedAt);
    // The marble holds a horizontal position and not the slot, so the slot is worked out backwards
    // from it.
    EXPECT_EQ(MarbleBoard::slotAt(*landedAt), 3);
    EXPECT_EQ(bob.kingdomOf("bob").number, 77);
}

TEST(MarbleKingdomSessionTest, TheHostIgnoresUnknownOrdersAndLogsBrokenOnes) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    room.add("bob");
    room.run(7);
    ASSERT_TRUE(ann.hosting());
    const int version = ann.game->version;
    DebugPrintCapture capture;
    room.relay.broadcast("bob", Packet{{"t", "act"}, {"v", 12}, {"k", "x"}, {"f", 0}, {"to", 1}});
    // This must come before the broken order, because the same capture goes on collecting. Both
    // checks follow the broadcast directly, so orders are handled as they arrive.
    EXPECT_FALSE(capture.contains(QStringLiteral("[MarbleKingdom]")));
    room.relay.broadcast("bob", Packet{{"t", "act"}, {"v", 12}, {"k", "a"}, {"f", 0}});
    EXPECT_TRUE(capture.contains(QStringLiteral("[MarbleKingdom] bad packet from bob: missing \"to\"")));
    // No frame has run since the version was read, so any difference could come from these two
    // orders alone.
    EXPECT_EQ(ann.game->version, version);
    EXPECT_FALSE(ann.game->hasMoved("bob"));
}

TEST(MarbleKingdomSessionTest, OrdersOnTheHostAreHeldToThePoolAndTheGarrison) {
    KingdomRoom room;
    MarbleKingdomSession& ann = room.add("ann");
    room.run(5);
    ASSERT_TRUE(ann.hosting());
    ConquestGame& game = *ann.game;
    const int capital = *game.capitalOf("ann");
    const std::vector<int> targets = game.attackTargets("ann", capital);
    ASSERT_FALSE(targets.empty());
    // Three orders that must fail against a pool of 5: a muster of 0, a muster of 6, and an attack
    // from a city beyond the map. None of them may use up the round's move or touch the pool.
    ann.kingdomOf("ann").number = 5;
    ann.muster(capital, 0);
    ann.muster(capital, 6);
    ann.attack(game.map->length() + 3, targets[0]);
    EXPECT_FALSE(game.hasMoved("ann"));
    EXPECT_EQ(ann.kingdomOf("ann").number, 5);
    // Read before the attack, which takes these marbles out of the city.
    const int most = game.moveMost(capital);
    // Asking for 99 is not refused but cut down to the most the city can send.
    ann.attack(capital, targets[0], 99);
    ASSERT_TRUE(game.hasMoved("ann"));
    ASSERT_FALSE(game.armies.empty());
    EXPECT_EQ(game.armies.back().owner, "ann");
    EXPECT_EQ(game.armies.back().count, most);
    EXPECT_TRUE(ann.movedThisRound());

    // Next round: a muster without a count spends the whole pool.
    while (ann.game->round == 1 && !ann.game->over)
        room.run(1);
    // The loop also stops when the game ends, in which case there is no second round to test.
    ASSERT_FALSE(ann.game->over);
    const int garrison = ann.game->garrisons[std::size_t(capital)];
    ann.kingdomOf("ann").number = 5;
    ann.muster(capital);
    // During the first round the capital may have been lost or besieged, and then the muster need
    // not go through. Otherwise all 5 marbles move from the pool into the garrison.
    if (ann.game->owners[std::size_t(capital)] == "ann" && !ann.game->besieged(capital)) {
        EXPECT_EQ(ann.game->garrisons[std::size_t(capital)], garrison + 5);
        EXPECT_EQ(ann.kingdomOf("ann").number, 0);
    }
}

TEST(MarbleKingdomSessionTest, ThreePeersAndTheBotConvergeDespiteLostFrames) {
    KingdomRoom room(42);
    room.relay.setLossyDrop(0.3);
    MarbleKingdomSession& ann = room.add("ann");
    MarbleKingdomSession& bob = room.add("bob");
    room.run(6);
    ASSERT_TRUE(ann.hosting());
    ASSERT_TRUE(bob.game);
    EXPECT_TRUE(bob.game->isPlayer("bot")) << "two humans play with the bot";

    // bob orders through the host: an attack from his capital as soon as he may.
    bool ordered = false;
    // Waits up to 600 frames, or 20 s, for a moment when bob may move. His capital and its targets
    // are looked up each time because his copy of the game changes with every state from the host.
    for (int i = 0; i < 600 && !ordered; ++i) {
        const int capital = *bob.game->capitalOf("bob");
        const auto targets = bob.game->attackTargets("bob", capital);
        if (!targets.empty() && bob.game->canMove("bob")) {
            bob.attack(capital, targets[0]);
            ordered = true;
            // No frame has run since the order, so bob's own session marks the move at once
            // without waiting for the host.
            EXPECT_TRUE(bob.movedThisRound());
        }
        room.run(kFrame);
    }
    ASSERT_TRUE(ordered);
    room.run(30);

    // A third human arrives: the bot leaves the running game at the next host step.
    room.add("cat");
    room.run(30);

    // The host falls silent for a moment; every peer applies what is still queued.
    room.run(1.2, {"bob", "cat"});
    // The copies are compared with the last state that was sent and not with ann's live game,
    // which may have run on since she sent it.
    const Packet last = room.sentBy("ann", "g").back();
    const ConquestRead sent = ConquestGame::fromJson(last["g"]);
    ASSERT_TRUE(sent.game) << sent.error;
    for (const std::string id : {"bob", "cat"}) {
        SCOPED_TRACE(id);
        const ConquestGame& copy = *room[id].game;
        EXPECT_EQ(copy.id, sent.game->id);
        EXPECT_EQ(copy.owners, sent.game->owners);
        EXPECT_EQ(copy.garrisons, sent.game->garrisons);
        EXPECT_EQ(copy.round, sent.game->round);
        EXPECT_EQ(copy.capitals, sent.game->capitals);
        EXPECT_EQ(copy.sieges.size(), sent.game->sieges.size());
        // Kingdom numbers are compared with ann's session directly; she has not been stepped since
        // she fell silent, so they have not moved on.
        for (const auto& [who, kingdom] : ann.kingdoms)
            EXPECT_EQ(room[id].kingdoms[who].number, kingdom.number) << who;
    }
    EXPECT_FALSE(ann.game->isPlayer("bot"));
    bool botActed = false;
    bool bobActed = false;
    // The record covers the whole run, including the time before cat came, when the bot was still
    // playing. In an event, element 0 is the kind and element 2 the player.
    for (const Packet& events : room.sentBy("ann", "ev"))
        for (const Packet& event : events["e"]) {
            const std::string kind = event[0];
            botActed =
                botActed || (event[2] == "bot" && (kind == "attack" || kind == "move" || kind == "muster"));
            // bob's attack among the host's events proves that his order reached her and was
            // carried out despite the losses.
            bobActed = bobActed || (event[2] == "bob" && kind == "attack");
        }
    EXPECT_TRUE(bobActed);
    EXPECT_TRUE(botActed);
    EXPECT_FALSE(room.sentBy("ann", "l").empty()) << "marbles landed on the host's board";
}

TEST(MarbleKingdomSessionTest, WhenTheHostLeavesMidGameTheNextPeerContinuesItsGame) {
    KingdomRoom room(7);
    // The reference is not kept, since this peer is removed below.
    room.add("ann");
    MarbleKingdomSession& bob = room.add("bob");
    MarbleKingdomSession& cat = room.add("cat");
    room.run(25);
    ASSERT_TRUE(room["ann"].hosting());
    ASSERT_TRUE(bob.game);
    const int gameId = bob.game->id;
    // Taken from bob's copy while ann is still in the game.
    const int annCapital = *bob.game->capitalOf("ann");
    room.remove("ann");
    // A single frame is enough: bob takes over at once and does not wait the 4.5 s of a first
    // election.
    room.run(kFrame);
    EXPECT_TRUE(bob.hosting()) << "ann no longer counts once she left the room";
    room.run(3);
    EXPECT_EQ(cat.host(), "bob");
    ASSERT_TRUE(cat.game);
    EXPECT_EQ(bob.game->id, gameId) << "bob goes on with the game he held";
    EXPECT_FALSE(bob.game->isPlayer("ann"));
    EXPECT_NE(bob.game->owners[std::size_t(annCapital)], "ann");
    const double catClock = cat.game->clock;
    room.run(5);
    // The margin of 3 s out of 5 allows for the time cat trails behind the host.
    EXPECT_GT(cat.game->clock, catClock + 3) << "cat follows bob's game";
    EXPECT_EQ(cat.game->id, bob.game->id);
    EXPECT_FALSE(cat.game->isPlayer("ann"));
}

TEST(MarbleKingdomSessionTest, ViewsCountDownToZeroAndAnOfflineSessionPlaysAlone) {
    ManualClock clock;
    Clock::setInstance(&clock);
    {
        MarbleKingdomSession session(
            std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
            [] { return std::vector<std::string>{"ann"}; }, [](const std::string&) { return 0.0; }, false, 3);
        // Closing a view when none is open must leave the count at 0; at -1, the next viewOpened()
        // would bring it to 0 and the session would count as unseen.
        session.viewClosed();
        EXPECT_EQ(session.views(), 0);
        session.viewOpened();
        // 200 frames are about 6.7 s, past the election. The manual clock is not moved here, so
        // the wait is measured in stepped time.
        for (int i = 0; i < 200; ++i)
            session.step(kFrame);
        EXPECT_TRUE(session.hosting());
        ASSERT_TRUE(session.game);
        // After dispose() a step must do nothing, so the session's clock stands still. The block
        // around the session destroys it before the manual clock is taken out.
        session.dispose();
        const double at = session.clock();
        session.step(1);
        EXPECT_EQ(session.clock(), at);
    }
    Clock::setInstance(nullptr);
}

TEST(MarbleKingdomSessionTest, TheRoomLinkPassesOnlyObjectsOnItsOwnTopicFromNamedMembers) {
    // The room is not connected; packets come in by raising its signal from the test.
    RoomClient room;
    LiveKitMarbleLink link(&room);
    std::vector<std::pair<std::string, Packet>> received;
    link.setOnMessage(
        [&](const std::string& sender, const Packet& packet) { received.emplace_back(sender, packet); });
    struct Case {
        const char* name;
        QByteArray payload;
        QString sender;
        QString topic;
        bool passes;
    };
    const QString topic = QString::fromLatin1(kMarbleTopic);
    // The first case passes and each of the others fails for one reason. In the broken UTF-8, the
    // byte C3 announces a two-byte character, but the 28 after it is no continuation byte.
    const std::vector<Case> cases = {
        {"an object", R"({"t":"h","v":12,"w":true})", QStringLiteral("bob"), topic, true},
        {"another topic", R"({"t":"h","v":12})", QStringLiteral("bob"), QStringLiteral("belmiq.marbles.v11"),
         false},
        {"no topic", R"({"t":"h","v":12})", QStringLiteral("bob"), QString(), false},
        {"no sender", R"({"t":"h","v":12})", QString(), topic, false},
        {"an array", R"([1,2])", QStringLiteral("bob"), topic, false},
        {"a number", "12", QStringLiteral("bob"), topic, false},
        {"broken UTF-8", QByteArray("{\"t\":\"\xC3\x28\"}"), QStringLiteral("bob"), topic, false},
        {"not JSON", "{t:", QStringLiteral("bob"), topic, false},
    };
    for (const Case& c : cases) {
        received.clear();
        RoomDataPacket data;
        data.payload = c.payload;
        data.senderIdentity = c.sender;
        data.topic = c.topic;
        emit room.dataReceived(data);
        // The handler has already run when emit returns, so the result can be counted straight
        // away.
        EXPECT_EQ(received.size(), c.passes ? 1u : 0u) << c.name;
    }
    // A room that is not connected sends nothing, and a closed link hears nothing.
    link.send(Packet{{"t", "h"}}, false);
    link.close();
    received.clear();
    RoomDataPacket data;
    data.payload = R"({"t":"h","v":12})";
    data.senderIdentity = QStringLiteral("bob");
    data.topic = topic;
    emit room.dataReceived(data);
    EXPECT_TRUE(received.empty());
    // The room has not joined anything, so there is no identity to report.
    EXPECT_EQ(link.selfId(), "");
}

TEST(MarbleKingdomSessionTest, SiegesOfTheLocalPlayerReplayAsBattlesThatLingerAfterTheirEnd) {
    ManualClock clock;
    Clock::setInstance(&clock);
    struct Case {
        const char* name;
        double vanishesAt; // game clock when the siege leaves the game
        bool cancelled;
    };
    for (const Case& c : {Case{"settled on time", 4.0, false}, Case{"its attacker left early", 1.0, true}}) {
        SCOPED_TRACE(c.name);
        // The game is put into the session by hand. Each case steps about 2.7 s in all, less than
        // the 4.5 s after which a lone peer would elect itself, so no election interferes.
        MarbleKingdomSession bob(
            std::make_unique<OfflineMarbleLink>([] { return std::string("bob"); }),
            [] { return std::vector<std::string>{"bob"}; }, [](const std::string&) { return 0.0; }, false, 1);
        BoardRandom random(5);
        bob.game = std::make_unique<ConquestGame>(ConquestGame::start(1, {"bob", "ann"}, random));
        ConquestSiege siege;
        // A siege id is the game's id and a running number. Game 1 therefore owns "1:4", while
        // "0:9" below belongs to a game 0.
        siege.id = "1:4";
        siege.attacker = "bob";
        siege.attackerCount = 5;
        // No defender is named, which makes the city neutral, so side 1 of the battle has no
        // owner.
        siege.defenderCount = 3;
        siege.seed = 77;
        siege.duration = 4;
        siege.attackerWon = true;
        siege.survivors = 2;
        bob.game->sieges.push_back(siege);
        // A siege of another game's numbering is not this game's battle.
        siege.id = "0:9";
        bob.game->sieges.push_back(siege);
        bob.step(0.05);
        ASSERT_EQ(bob.battles.size(), 1u);
        EXPECT_EQ(bob.battles[0].ownerOf(0), "bob");
        EXPECT_EQ(bob.battles[0].ownerOf(1), std::nullopt) << "a neutral defender";
        // The numeric id joins both parts of "1:4": 1 times 100000 plus 4.
        EXPECT_EQ(bob.battles[0].live->battle().battleId, 100004);

        // The siege lasts 4 s. Gone at 4.0 it has run its course, and the battle ends with the
        // stored result; gone at 1.0 it was broken off, and there is no verdict.
        bob.game->clock = c.vanishesAt;
        bob.game->sieges.clear();
        bob.step(0.05);
        ASSERT_EQ(bob.battles.size(), 1u);
        ASSERT_TRUE(bob.battles[0].endedAt);
        const auto verdict = bob.battles[0].live->verdict();
        EXPECT_EQ(verdict.has_value(), !c.cancelled);
        if (verdict) {
            EXPECT_TRUE(verdict->attackerWon);
            EXPECT_EQ(verdict->survivors, 2);
        }
        // 24 steps make 2.4 s, just under the 2.5 s.
        for (int i = 0; i < 24; ++i)
            bob.step(0.1);
        EXPECT_EQ(bob.battles.size(), 1u) << "an ended battle stays 2.5 s";
        // Two steps and not one: the sum after the first lies at 2.5 s, where rounding could tip
        // it either way, and 2.6 s is clearly past.
        bob.step(0.1);
        bob.step(0.1);
        EXPECT_TRUE(bob.battles.empty());
    }
    Clock::setInstance(nullptr);
}

} // namespace
} // namespace belmiq
