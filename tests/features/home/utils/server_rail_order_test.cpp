/*
 * Checks how the server rail is ordered, how a drop moves a server, and how a changed address of
 * the open server is noticed. The helpers build small servers and reduce a list to its ids or
 * positions, so order and numbering can be compared separately. The drop functions yield an
 * insertion index of the kind moveServer takes, and moveServer returns a new list numbered from 0.
 * One test joins the steps: sort, move, then sort again and expect the same order.
 */
#include "features/home/utils/server_rail_order.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// The name repeats the id, and the default address is the same for every server, so two records
// differ in address only where a case passes one.
Server railServer(const QString& id, qint64 position, const QString& apiUrl = QStringLiteral("https://a.example")) {
    Server server;
    server.id = id;
    server.name = id;
    server.position = position;
    server.apiUrl = apiUrl;
    return server;
}

QStringList idsOf(const QList<Server>& servers) {
    QStringList ids;
    for (const Server& server : servers)
        ids << server.id;
    return ids;
}

QList<qint64> positionsOf(const QList<Server>& servers) {
    QList<qint64> positions;
    for (const Server& server : servers)
        positions << server.position;
    return positions;
}

// Positions with gaps, so that a renumbering shows.
const QList<Server> kSpacedOut = {railServer("a", 5), railServer("b", 7), railServer("c", 9)};

// The index counts places in the list once the moved server has been taken out. Moving "a" to 2 in
// a, b, c leaves b, c, and inserting at 2 gives b, c, a.
struct MoveCase {
    std::string name;
    QString id;
    qsizetype index;
    QStringList expected;
    QList<qint64> positions;

    friend void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }
};

class MoveServerTest : public ::testing::TestWithParam<MoveCase> {};

} // namespace

TEST_P(MoveServerTest, MovesAndRenumbers) {
    const MoveCase& c = GetParam();
    const QList<Server> moved = moveServer(kSpacedOut, c.id, c.index);
    EXPECT_EQ(idsOf(moved), c.expected);
    EXPECT_EQ(positionsOf(moved), c.positions);
}

// Out of range indexes are clamped: -3 acts as 0, and 10 acts as 2, the length left after removal.
// Moving "b" to its own place still turns 5, 7, 9 into 0, 1, 2, while an unknown id must return
// the input with its gaps intact.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveServerTest,
    ::testing::Values(MoveCase{"the first to the end", "a", 2, {"b", "c", "a"}, {0, 1, 2}},
                      MoveCase{"the last to the start", "c", 0, {"c", "a", "b"}, {0, 1, 2}},
                      MoveCase{"an index below zero inserts at the start", "c", -3, {"c", "a", "b"}, {0, 1, 2}},
                      MoveCase{"an index beyond the end inserts at the end", "a", 10, {"b", "c", "a"}, {0, 1, 2}},
                      MoveCase{"its own place still renumbers", "b", 1, {"a", "b", "c"}, {0, 1, 2}},
                      MoveCase{"an unknown id leaves positions untouched", "x", 0, {"a", "b", "c"}, {5, 7, 9}}),
    NamedCase());

namespace {

// The result is a server only if the open one is found in the new list under a different address;
// all other outcomes are nullopt.
struct MovedOpenCase {
    std::string name;
    std::optional<Server> open;
    QList<Server> servers;
    std::optional<QString> expectedUrl; // of the result, none for none

    friend void PrintTo(const MovedOpenCase& c, std::ostream* out) { *out << c.name; }
};

class MovedOpenServerTest : public ::testing::TestWithParam<MovedOpenCase> {};

} // namespace

TEST_P(MovedOpenServerTest, NoticesAChangedAddress) {
    const MovedOpenCase& c = GetParam();
    const std::optional<Server> moved = movedOpenServer(c.open, c.servers);
    // Must be an ASSERT: the block below dereferences expectedUrl whenever moved is set, which
    // relies on both being present together.
    ASSERT_EQ(moved.has_value(), c.expectedUrl.has_value());
    if (moved) {
        EXPECT_EQ(moved->id, c.open->id);
        EXPECT_EQ(moved->apiUrl, *c.expectedUrl);
    }
}

// In the last row the second "a" has a new address, but the first still matches the open server,
// so the search has to stop there and report nothing. The new position 1 in the second row shows
// that a move on the rail is not a change of address.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovedOpenServerTest,
    ::testing::Values(
        MovedOpenCase{"no open server", std::nullopt, {railServer("a", 0)}, std::nullopt},
        MovedOpenCase{"the same address", railServer("a", 0), {railServer("b", 0), railServer("a", 1)}, std::nullopt},
        MovedOpenCase{"a changed address gives the new record",
                      railServer("a", 0),
                      {railServer("b", 0), railServer("a", 1, "https://moved.example")},
                      QStringLiteral("https://moved.example")},
        MovedOpenCase{"the server is gone", railServer("a", 0), {railServer("b", 0)}, std::nullopt},
        MovedOpenCase{"the first record of the id decides",
                      railServer("a", 0),
                      {railServer("a", 0), railServer("a", 1, "https://moved.example")},
                      std::nullopt}),
    NamedCase());

TEST(RailOrderTest, SortsByPositionThenIdUntilADropRenumbers) {
    // "z" leads through its position 0. The other three tie at 1, and plain comparison puts the
    // capital "B" before "a" and "b"; a comparison that ignores case would give a, then the two
    // b's.
    const QList<Server> tied = {railServer("b", 1), railServer("z", 0), railServer("a", 1), railServer("B", 1)};
    const QList<Server> shown = railOrder(tied);
    EXPECT_EQ(idsOf(shown), QStringList({"z", "B", "a", "b"})) << "ties by plain text comparison of the id";

    // Without "z" three servers remain, so index 4 is clamped to 3 and the result is B, a, b, z.
    const QList<Server> dropped = moveServer(shown, "z", 4);
    EXPECT_EQ(positionsOf(dropped), QList<qint64>({0, 1, 2, 3}));
    EXPECT_TRUE(sameServerOrder(railOrder(dropped), dropped)) << "the renumbered list sorts to itself";
    // The first comparison has the same ids in another order, the second a list that is one
    // shorter; both must count as different.
    EXPECT_FALSE(sameServerOrder(dropped, shown));
    EXPECT_FALSE(sameServerOrder(dropped, dropped.mid(1)));
}

// The flag tells which half of the tile was hit: false inserts before it, true after it. So the
// lower half of "c", at index 1, gives 2, the end of the list.
TEST(RailDropIndexTest, TileHalvesAndGapsPlaceTheDrop) {
    const QList<Server> others = {railServer("b", 0), railServer("c", 1)};
    EXPECT_EQ(tileDropIndex(others, "b", false), 0);
    EXPECT_EQ(tileDropIndex(others, "b", true), 1);
    EXPECT_EQ(tileDropIndex(others, "c", true), 2);

    // The index is that of the first middle at or below the drop. 84 equals the second middle and
    // gives 1, while 84.5 has passed it and gives 2.
    const QList<std::optional<qreal>> middles = {28.0, 84.0, 140.0};
    EXPECT_EQ(gapDropIndex(middles, 10), 0);
    EXPECT_EQ(gapDropIndex(middles, 84), 1) << "a drop on a middle lands before that tile";
    EXPECT_EQ(gapDropIndex(middles, 84.5), 2);
    EXPECT_EQ(gapDropIndex(middles, 500), 3) << "below the last tile: the end";
    // The skipped tile still takes up its index, so the first usable middle gives 1 and not 0.
    EXPECT_EQ(gapDropIndex({std::nullopt, 84.0}, 10), 1) << "a tile that is not laid out is skipped";
    EXPECT_EQ(gapDropIndex({}, 10), 0);
}
