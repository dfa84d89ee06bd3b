/*
 * Checks what the voice chip of a server tile shows: the number of different people in voice and
 * the channels they are in. Each case feeds a presence map, the user's id and whether the user is
 * connected here to one call. Unless connected here, the user is taken out first, then empty
 * channels go, and with nobody left there is no chip. Channel names are expected to pass through
 * unchanged.
 */
#include "features/home/utils/tile_voice_activity.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// A null id leaves the key out altogether, which stands for an entry without an id. Other values
// keep their JSON type, so 42 stays a number.
Json participant(const Json& userId) {
    Json entry = {{"username", "someone"}, {"avatar_url", ""}};
    if (!userId.is_null())
        entry["user_id"] = userId;
    return entry;
}

// The channels default to an empty list, so cases that expect no chip can leave them out.
struct ActivityCase {
    std::string name;
    std::optional<VoicePresenceMap> presence;
    std::optional<QString> userId;
    bool connectedHere;
    std::optional<int> count; // none: no chip
    QStringList channels = {}; // the channels left, sorted

    friend void PrintTo(const ActivityCase& c, std::ostream* out) { *out << c.name; }
};

class TileVoiceActivityTest : public ::testing::TestWithParam<ActivityCase> {};

} // namespace

TEST_P(TileVoiceActivityTest, CountsOthersUnlessConnectedHere) {
    const ActivityCase& c = GetParam();
    const TextMap names = {{"c1", "Lounge"}};
    const std::optional<TileVoiceActivity> activity = tileVoiceActivity(c.presence, names, c.userId, c.connectedHere);
    // Stops on a mismatch, since the count is dereferenced below once an activity exists.
    ASSERT_EQ(activity.has_value(), c.count.has_value());
    if (!activity)
        return;
    EXPECT_EQ(activity->userCount, *c.count);
    QStringList channels = activity->presenceByChannel.keys();
    // Sorting makes the comparison independent of the order in which the map gives its keys.
    channels.sort();
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(activity->channelNames, names);
}

// In the two-channel row "u2" is in both c1 and c2 and "u3" in c2: three entries, but a count of
// 2, with both channels kept. The numeric 42 must be recognised as the user "42" and removed,
// which leaves no chip. Without a user id there is nobody to remove, so "u2" still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, TileVoiceActivityTest,
    ::testing::Values(
        ActivityCase{"no presence", std::nullopt, "me", false, std::nullopt},
        ActivityCase{"only the user elsewhere shows nothing", VoicePresenceMap{{"c1", {participant("me")}}}, "me",
                     false, std::nullopt},
        ActivityCase{"only the user where connected counts the user", VoicePresenceMap{{"c1", {participant("me")}}},
                     "me", true, 1, {"c1"}},
        ActivityCase{"a channel left empty is dropped",
                     VoicePresenceMap{{"c1", {participant("me")}}, {"c2", {participant("u2")}}}, "me", false, 1,
                     {"c2"}},
        ActivityCase{"a user in two channels counts once",
                     VoicePresenceMap{{"c1", {participant("u2")}}, {"c2", {participant("u2"), participant("u3")}}},
                     "me", false, 2, {"c1", "c2"}},
        ActivityCase{"a numeric id is compared as text", VoicePresenceMap{{"c1", {participant(42)}}}, "42", false,
                     std::nullopt},
        ActivityCase{"entries without an id are not counted", VoicePresenceMap{{"c1", {participant(nullptr)}}},
                     "me", false, std::nullopt},
        ActivityCase{"an unknown user removes nothing", VoicePresenceMap{{"c1", {participant("u2")}}}, std::nullopt,
                     false, 1, {"c1"}}),
    NamedCase());

// Removing the user must take out one entry and not the whole channel, which the count alone would
// not show.
TEST(TileVoiceActivityEntriesTest, KeepsTheOtherEntriesOfTheUsersChannel) {
    const VoicePresenceMap presence = {{"c1", {participant("me"), participant("u2")}}};
    const std::optional<TileVoiceActivity> activity = tileVoiceActivity(presence, {}, QStringLiteral("me"), false);
    ASSERT_TRUE(activity);
    // The size is asserted first because first() must not be called on an empty list.
    ASSERT_EQ(activity->presenceByChannel.value("c1").size(), 1);
    EXPECT_EQ(activity->presenceByChannel.value("c1").first()["user_id"], "u2");
}
