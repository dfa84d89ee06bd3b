/*
 * Checks how a battle replayed on the client is brought together with the server's verdict, and
 * how it counts those still standing and the moment its closing starts. Time is passed in as
 * seconds or dates, so nothing here waits. Battles built by liveTestBattle() share a seed by
 * default, so one replay can serve as the reference for another.
 */
#include "features/voice/widgets/marble_world/world_live_battle.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

// The attacker has no gear and the defender has both kinds, so a mix-up of the sides would show.
WorldBattle liveTestBattle(qint64 attackers = 10, qint64 defenders = 10, qint64 seed = 1) {
    WorldBattle battle;
    battle.battleId = 1;
    battle.seed = seed;
    battle.startedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    battle.duration = std::chrono::seconds(25);
    battle.attacker = {0, attackers, std::nullopt, std::nullopt};
    battle.defender = {1, defenders, QString("crown"), QString("axe")};
    return battle;
}

const QDateTime kLiveTestNoon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

TEST(WorldLiveBattleTest, PlaysInStepAndStopsAtTheCap) {
    WorldLiveBattle live(liveTestBattle());
    // A negative time counts as the start.
    live.playTo(-3);
    EXPECT_EQ(live.sim().elapsed(), 0.0);
    EXPECT_EQ(live.verdict(), std::nullopt);
    EXPECT_EQ(live.standing(), (std::array<qint64, 2>{10, 10}));
    // Past the 25 s duration the replay stops; the extra 0.01 leaves room for the sum of its
    // steps.
    live.playTo(40);
    EXPECT_TRUE(live.sim().finished());
    EXPECT_LE(live.sim().elapsed(), 25.01);
    EXPECT_EQ(live.verdict(), live.sim().result());
}

TEST(WorldLiveBattleTest, TheGearOfEachSideComesFromItsIds) {
    WorldLiveBattle live(liveTestBattle());
    // Attackers come first in the list, so back() is a defender and front() an attacker.
    EXPECT_EQ(live.sim().fighters().back().hat, hatStatsOf("crown"));
    EXPECT_EQ(live.sim().fighters().back().weapon, weaponStatsOf("axe").inBattle());
    EXPECT_EQ(live.sim().fighters().front().weapon, WeaponStats::baseline());
}

TEST(WorldLiveBattleTest, AnAgreeingVerdictKeepsTheReplayAsItEnded) {
    WorldLiveBattle reference(liveTestBattle());
    reference.playTo(25);
    const WorldBattleResult replayed = reference.sim().result();

    WorldLiveBattle live(liveTestBattle());
    live.playTo(2);
    // Ending at 2 s plays the rest at once. The count of 4 in the verdict is the server's,
    // whatever the replay counted.
    live.end(kLiveTestNoon, replayed.attackerWon, false, 4);
    EXPECT_TRUE(live.sim().finished());
    for (std::size_t i = 0; i < live.sim().fighters().size(); ++i)
        EXPECT_EQ(live.sim().fighters()[i].hp, reference.sim().fighters()[i].hp);
    EXPECT_EQ(live.verdict(), (WorldBattleResult{replayed.attackerWon, 4}));
}

TEST(WorldLiveBattleTest, ADisagreeingVerdictStrikesDownTheLoser) {
    WorldLiveBattle reference(liveTestBattle());
    reference.playTo(25);
    // Taking the opposite of the replay's own winner forces the disagreement for any outcome of
    // the seed.
    const bool serverSaysAttacker = !reference.sim().result().attackerWon;

    WorldLiveBattle live(liveTestBattle());
    live.end(kLiveTestNoon, serverSaysAttacker, false, 3);
    for (const WorldFighter& f : live.sim().fighters()) {
        if (f.side == (serverSaysAttacker ? 1 : 0)) {
            EXPECT_FALSE(f.alive());
        }
    }
    EXPECT_EQ(live.standing(), serverSaysAttacker ? (std::array<qint64, 2>{3, 0}) : (std::array<qint64, 2>{0, 3}));
}

TEST(WorldLiveBattleTest, ACancelledEndLeavesTheReplayToItsCourse) {
    WorldLiveBattle live(liveTestBattle(20, 30));
    live.playTo(1);
    // With the cancelled flag set, the winner passed along is ignored.
    live.end(kLiveTestNoon, true, true, 0);
    EXPECT_EQ(live.verdict(), std::nullopt);
    EXPECT_FALSE(live.sim().finished());
    live.playTo(25);
    EXPECT_EQ(live.verdict(), std::nullopt);
    const std::array<qint64, 2> standing = live.standing();
    EXPECT_GE(standing[0], 0);
    EXPECT_LE(standing[0], 20);
    EXPECT_GE(standing[1], 0);
    EXPECT_LE(standing[1], 30);
}

TEST(WorldLiveBattleTest, StandingCountsPartlyHurtFightersUpAndNeverBeyondTheSide) {
    WorldLiveBattle live(liveTestBattle(4, 4));
    // sim() gives read access only; the cast lets the test set health directly.
    auto& fighters = const_cast<WorldBattleSim&>(live.sim()).fighters();
    fighters[0].hp = fighters[0].maxHp * 0.25;
    fighters[1].hp = 0;
    fighters[4].hp = fighters[4].maxHp * 5; // healed beyond its start
    // Attackers: 0.25 + 0 + 1 + 1 rounds up to 3. Defenders: 5 + 1 + 1 + 1 is capped at 4.
    EXPECT_EQ(live.standing(), (std::array<qint64, 2>{3, 4}));
}

TEST(WorldLiveBattleTest, ClosingCountsFromTheLaterOfEndAndFirstShowing) {
    WorldLiveBattle live(liveTestBattle());
    EXPECT_EQ(live.closingFrom(), std::nullopt);
    live.shownAt = kLiveTestNoon.addSecs(-30);
    EXPECT_EQ(live.closingFrom(), std::nullopt);
    live.end(kLiveTestNoon, true, true, 0);
    EXPECT_EQ(live.closingFrom(), kLiveTestNoon);
    // A battle first shown 5 s after its end starts closing from that showing, not from the end.
    live.shownAt = kLiveTestNoon.addSecs(5);
    EXPECT_EQ(live.closingFrom(), kLiveTestNoon.addSecs(5));
}

} // namespace
} // namespace belmiq
