/*
 * Checks how a member's community nickname and avatar are laid over the global user profile, and
 * when a newly built author map may replace the one on show. Overlays sit in a shared cache under
 * keys that contain the current base URL, so switching servers hides them without clearing
 * anything. Maps built without a user can be marked as partial, and that mark decides later
 * replacements.
 */
#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"

#include "tests/core/models/model_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// The base URL set here goes into the overlay keys and completes relative avatar paths. The cache
// is shared by the whole process, so the destructor empties it to keep one test's overlays out of
// the next.
class ChannelProfileTest : public ::testing::Test {
protected:
    ChannelProfileTest() { context.baseUrl = "https://keep.example"; }
    ~ChannelProfileTest() override { CacheManager::instance().clearAll(); }

    // An absent value and an empty string are different inputs here, and the tests use both.
    static CommunityMemberOverlay overlay(std::optional<QString> nickname, std::optional<QString> avatar,
                                          bool isBot = false) {
        return {std::move(nickname), std::move(avatar), isBot, false};
    }

    TestRecordContext context;
    RecordingCosmeticHooks hooks;
};

} // namespace

TEST_F(ChannelProfileTest, OverlayKeysArePerCommunity) {
    // Base URL, the control character 0x1F and the user id, in that order.
    EXPECT_EQ(communityMemberOverlayKey("u1"), QString("https://keep.example") + QChar(0x1F) + "u1");
    CacheManager::instance().memberOverlays.put(communityMemberOverlayKey("u1"), overlay(QString("Nick"), {}));
    EXPECT_EQ(overlayForCurrentCommunity("u1")->nickname, "Nick");

    context.baseUrl.clear(); // self-hosted mode before a server is chosen
    EXPECT_EQ(communityMemberOverlayKey("u1"), QString(QChar(0x1F)) + "u1");
    // The entry stored above is still cached, but under the key with the former base URL, so it is
    // not found.
    EXPECT_FALSE(overlayForCurrentCommunity("u1"));
}

TEST_F(ChannelProfileTest, ChannelMapTakesTheCommunityNameAndAvatar) {
    const User user = User::fromJson(json(R"({"id": "u1", "username": "ann", "display_name": "", "avatar_url": "g.png"})"));
    // Forgets whatever reading the user recorded, so that only calls made while building the maps
    // are counted.
    hooks.calls.clear();

    // An empty nickname and a missing avatar override nothing: the user's own values stay, "g.png"
    // is passed on as it is and no hook is called.
    const Json plain = buildChannelProfileMap(user, overlay(QString(""), std::nullopt));
    EXPECT_EQ(plain.at("display_name"), ""); // the username only stands in for a missing display name
    EXPECT_EQ(plain.at("avatar_url"), "g.png");
    EXPECT_TRUE(hooks.calls.isEmpty());

    const Json merged = buildChannelProfileMap(user, overlay(QString("Nick"), QString("avatars/n.png")));
    EXPECT_EQ(merged.at("display_name"), "Nick");
    // The overlay's relative path is completed with the base URL, and the hook is told the
    // finished address.
    EXPECT_EQ(merged.at("avatar_url"), "https://keep.example/avatars/n.png");
    EXPECT_EQ(merged.at("username"), "ann");
    EXPECT_EQ(hooks.calls, QStringList{"avatar:u1:https://keep.example/avatars/n.png"});

    User unnamed = user;
    // Only a display name that is absent, not one that is empty, gives way to the username.
    unnamed.displayName.reset();
    EXPECT_EQ(buildChannelProfileMap(unnamed, std::nullopt).at("display_name"), "ann");
}

TEST_F(ChannelProfileTest, AuthorMapsWithoutAUser) {
    EXPECT_EQ(buildAuthorProfileMap(std::nullopt, std::nullopt), std::nullopt);
    // Empty strings say as little as no overlay at all, so there is nothing to build a map from.
    EXPECT_EQ(buildAuthorProfileMap(std::nullopt, overlay(QString(""), QString(""))), std::nullopt);
    // With just an avatar the map is marked as partial and has no display name. A bot without a
    // nickname gets the name "Bot" and no such mark. Comparing the serialized text also fixes the
    // order of the keys.
    EXPECT_EQ(serializeJson(*buildAuthorProfileMap(std::nullopt, overlay(std::nullopt, QString("a.png")))),
              QByteArray(R"({"avatar_url":"https://keep.example/a.png","_partial":true})"));
    EXPECT_EQ(serializeJson(*buildAuthorProfileMap(std::nullopt, overlay(QString(""), std::nullopt, true))),
              QByteArray(R"({"display_name":"Bot","avatar_url":null,"is_bot":true})"));
    const User user = User::fromJson(json(R"({"id": "u1", "username": "ann"})"));
    EXPECT_EQ(buildAuthorProfileMap(user, std::nullopt)->at("display_name"), "ann");
}

TEST_F(ChannelProfileTest, ReplacingAnAuthorProfile) {
    const Json full = json(R"({"display_name": "Ann", "avatar_url": null})");
    // Same content as full in another key order; it must count as equal, or the profile would be
    // replaced for nothing.
    const Json reordered = json(R"({"avatar_url": null, "display_name": "Ann"})");
    const Json provisional = json(R"({"display_name": "A", "_partial": true})");
    const Json otherProvisional = json(R"({"display_name": "B", "_partial": true})");
    const Json deleted = json(R"({"_deleted": true})");
    // A deleted profile stays, a partial one never displaces a full one, and otherwise any
    // difference in content replaces, even an additional key whose value is null.
    const struct {
        const char* name;
        std::optional<Json> current;
        std::optional<Json> candidate;
        bool replace;
    } cases[] = {
        {"no candidate", full, std::nullopt, false},
        {"nothing shown yet", std::nullopt, provisional, true},
        {"deleted stays deleted", deleted, full, false},
        {"full never gives way to provisional", full, provisional, false},
        {"provisional gives way to full", provisional, full, true},
        {"provisional to another provisional", provisional, otherProvisional, true},
        {"equal maps", full, reordered, false},
        {"changed value", full, json(R"({"display_name": "Anna", "avatar_url": null})"), true},
        {"extra key", full, json(R"({"display_name": "Ann", "avatar_url": null, "bio": null})"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shouldReplaceAuthorProfile(c.current, c.candidate), c.replace);
    }
    EXPECT_TRUE(isProvisionalProfileMap(provisional));
    // The mark must be the boolean true; the string "true" does not count.
    EXPECT_FALSE(isProvisionalProfileMap(json(R"({"_partial": "true"})")));
}

TEST_F(ChannelProfileTest, RevisionGrowsWithEachNotice) {
    QSignalSpy spy(&CommunityOverlays::instance(), &CommunityOverlays::changed);
    // The counter belongs to a shared instance that other tests may have raised, so the check is
    // relative to its value now.
    const int before = CommunityOverlays::instance().revision();
    notifyCommunityOverlaysChanged();
    notifyCommunityOverlaysChanged();
    EXPECT_EQ(CommunityOverlays::instance().revision(), before + 2);
    ASSERT_EQ(spy.count(), 2);
    // The signal carries the new revision, here that of the second notice.
    EXPECT_EQ(spy.at(1).at(0).toInt(), before + 2);
}
