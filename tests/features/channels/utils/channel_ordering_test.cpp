/*
 * Runs table cases through the helpers that reorder channels, reorder categories and choose which
 * voice presence entries to draw. Channels and placements are written as "id:category:position"
 * text: channelOf turns the rows of a case into input, and the two rowsOf overloads turn results
 * back into text that gtest can compare and print. Each of the three suites has one parameterised
 * body and one table, so a new situation is a new table row. The helpers are called directly with
 * values, without a server, a widget or an event loop.
 */
#include "features/channels/utils/channel_ordering.h"

#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::NamedCase;

// "a:A:0" is channel a in category A at position 0; "b::1" has no category.
Channel channelOf(const QString& row) {
    // split keeps empty parts, so "n::3" gives "n", "" and "3" and the position stays at index 2.
    // The parts are read unchecked, so a row needs both colons even without a category.
    const QStringList parts = row.split(u':');
    Channel channel;
    channel.id = parts[0];
    // An empty middle part leaves categoryId unset rather than set to an empty text, as "no
    // category" is a null in the model.
    if (!parts[1].isEmpty())
        channel.categoryId = parts[1];
    channel.position = parts[2].toLongLong();
    return channel;
}

// The reverse of channelOf: a channel n without category at position 3 becomes "n::3". A category
// that is set but empty would print the same way.
QStringList rowsOf(const QList<Channel>& channels) {
    QStringList rows;
    for (const Channel& channel : channels)
        rows << QStringLiteral("%1:%2:%3").arg(channel.id, channel.categoryId.value_or(QString())).arg(channel.position);
    return rows;
}

QStringList rowsOf(const QList<ChannelPlacement>& placements) {
    QStringList rows;
    for (const ChannelPlacement& placement : placements)
        rows << QStringLiteral("%1:%2:%3")
                     .arg(placement.channelId, placement.categoryId.value_or(QString()))
                     .arg(placement.position);
    return rows;
}

// expectedChannels is the whole list after the move, while expectedPlacements holds just the
// channels whose category or position differs from before.
struct ChannelMoveCase {
    std::string name;
    QStringList channels;
    QString moved;
    std::optional<QString> toCategory;
    // May lie outside the target's range: 99 in a category of three appends, and -3 puts the
    // channel first.
    int toIndex;
    QStringList expectedChannels;
    QStringList expectedPlacements;
};

class MoveChannelTest : public ::testing::TestWithParam<ChannelMoveCase> {};

TEST_P(MoveChannelTest, GivesTheListAndThePlacementsToSend) {
    const ChannelMoveCase& c = GetParam();
    QList<Channel> input;
    for (const QString& row : c.channels)
        input << channelOf(row);
    // The copy shares its data with input until one of them is written. A write through input
    // would detach it and show in the last check.
    const QList<Channel> before = input;

    const ChannelMove move = moveChannel(input, c.moved, c.toCategory, c.toIndex);

    EXPECT_EQ(rowsOf(move.channels), c.expectedChannels);
    EXPECT_EQ(rowsOf(move.placements), c.expectedPlacements);
    EXPECT_EQ(rowsOf(input), rowsOf(before)) << "the input list is never changed";
}

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");

// Traced for "across categories": b leaves A for index 1 of B, so it follows d and gets position
// 1. In A, a keeps 0 and c moves up from 2 to 1. The placements therefore name b and c, target
// before source, and leave out d and a. In the case with gaps, b goes from 2 to 1 and c from 5 to
// 2, and z lands at 3.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveChannelTest,
    ::testing::Values(
        ChannelMoveCase{"back to its own place sends nothing", {"a:A:0", "b:A:1", "c:A:2"}, "b", A, 1,
                        {"a:A:0", "b:A:1", "c:A:2"}, {}},
        ChannelMoveCase{"inside one category renumbers only it", {"x:B:7", "a:A:0", "b:A:1", "c:A:2"}, "c", A, 0,
                        {"x:B:7", "c:A:0", "a:A:1", "b:A:2"}, {"c:A:0", "a:A:1", "b:A:2"}},
        ChannelMoveCase{"an index past the end appends", {"a:A:0", "b:A:1", "c:A:2"}, "a", A, 99,
                        {"b:A:0", "c:A:1", "a:A:2"}, {"b:A:0", "c:A:1", "a:A:2"}},
        ChannelMoveCase{"a negative index puts it first", {"a:A:0", "b:A:1", "c:A:2"}, "c", A, -3,
                        {"c:A:0", "a:A:1", "b:A:2"}, {"c:A:0", "a:A:1", "b:A:2"}},
        ChannelMoveCase{"across categories renumbers target then source",
                        {"a:A:0", "b:A:1", "c:A:2", "d:B:0"}, "b", B, 1,
                        {"d:B:0", "b:B:1", "a:A:0", "c:A:1"}, {"b:B:1", "c:A:1"}},
        ChannelMoveCase{"to no category carries a null category", {"a:A:0", "n::3", "m::5"}, "a", std::nullopt, 0,
                        {"a::0", "n::1", "m::2"}, {"a::0", "n::1", "m::2"}},
        ChannelMoveCase{"gaps in the target get a placement where the number changes",
                        {"a:A:0", "b:A:2", "c:A:5", "z:B:0"}, "z", A, 3,
                        {"a:A:0", "b:A:1", "c:A:2", "z:A:3"}, {"b:A:1", "c:A:2", "z:A:3"}}),
    NamedCase());

// Both expectations are id and position pairs: expectedOrder covers every category,
// expectedPositions just those that got a new number.
struct CategoryMoveCase {
    std::string name;
    QList<std::pair<QString, qint64>> categories;
    QString moved;
    int toIndex;
    QList<std::pair<QString, qint64>> expectedOrder;
    QList<std::pair<QString, qint64>> expectedPositions;
};

class MoveCategoryTest : public ::testing::TestWithParam<CategoryMoveCase> {};

TEST_P(MoveCategoryTest, RenumbersEveryCategoryDensely) {
    const CategoryMoveCase& c = GetParam();
    QList<Category> input;
    // The id fills the second field as well, since the checks compare ids and positions alone.
    for (const auto& [id, position] : c.categories)
        input << Category{id, id, position, std::nullopt};

    const CategoryMove move = moveCategory(input, c.moved, c.toIndex);

    QList<std::pair<QString, qint64>> order;
    for (const Category& category : move.categories)
        order.append({category.id, category.position});
    EXPECT_EQ(order, c.expectedOrder);
    EXPECT_EQ(move.positions, c.expectedPositions);
}

// In "middle past the end", index 5 of three means the end: A keeps 0, C goes from 2 to 1 and B
// from 1 to 2, so A has no entry in the positions. In the last case A stays put, yet B and C are
// still sent, because their numbers 4 and 9 close up to 1 and 2.
INSTANTIATE_TEST_SUITE_P(Moves, MoveCategoryTest,
                         ::testing::Values(CategoryMoveCase{"last to first",
                                                            {{"A", 0}, {"B", 1}, {"C", 2}},
                                                            "C",
                                                            0,
                                                            {{"C", 0}, {"A", 1}, {"B", 2}},
                                                            {{"C", 0}, {"A", 1}, {"B", 2}}},
                                           CategoryMoveCase{"middle past the end",
                                                            {{"A", 0}, {"B", 1}, {"C", 2}},
                                                            "B",
                                                            5,
                                                            {{"A", 0}, {"C", 1}, {"B", 2}},
                                                            {{"C", 1}, {"B", 2}}},
                                           CategoryMoveCase{"gaps renumber even where the order holds",
                                                            {{"A", 0}, {"B", 4}, {"C", 9}},
                                                            "A",
                                                            0,
                                                            {{"A", 0}, {"B", 1}, {"C", 2}},
                                                            {{"B", 1}, {"C", 2}}}),
                         NamedCase());

// An entry is hidden when two things hold together: the user is connected to a channel other than
// the one drawn, and the entry's user id is among the live identities.
struct PresenceCase {
    std::string name;
    std::optional<QString> connected;
    QStringList live;
    QStringList expectedUsers; // "-" for an entry without user id
};

class VoicePresenceToShowTest : public ::testing::TestWithParam<PresenceCase> {};

TEST_P(VoicePresenceToShowTest, DrawsLivePeopleOnlyUnderTheConnectedRoom) {
    const PresenceCase& c = GetParam();
    // Presence of channel "v2": u1, u2 (a number id), and an entry without a user id.
    const QList<Json> presence{Json{{"user_id", "u1"}}, Json{{"user_id", 42}}, Json{{"username", "ghost"}}};

    // jsonTextForm gives the number id 42 as "42", the same form the live list uses. The entry
    // without an id is kept visible in the result as "-".
    QStringList shown;
    for (const Json& entry : voicePresenceToShow(QStringLiteral("v2"), c.connected, c.live, presence))
        shown << (entry.contains("user_id") ? jsonTextForm(entry["user_id"]) : QStringLiteral("-"));
    EXPECT_EQ(shown, c.expectedUsers);
}

// With the user in "v1" and u1 and 42 live, both vanish from "v2" and the entry without an id
// remains, as it can match no identity. With just u9 live nothing matches, so all three stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoicePresenceToShowTest,
    ::testing::Values(PresenceCase{"not in voice shows all", std::nullopt, {"u1"}, {"u1", "42", "-"}},
                      PresenceCase{"connected to this channel shows all", "v2", {"u1"}, {"u1", "42", "-"}},
                      PresenceCase{"no live identities shows all", "v1", {}, {"u1", "42", "-"}},
                      PresenceCase{"live elsewhere is hidden here, number ids as text", "v1", {"u1", "42"}, {"-"}},
                      PresenceCase{"someone not live stays", "v1", {"u9"}, {"u1", "42", "-"}}),
    NamedCase());

} // namespace
} // namespace belmiq
