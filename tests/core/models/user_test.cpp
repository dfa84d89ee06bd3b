/*
 * Checks how a user's shown status, activity and music follow from a profile and the current time,
 * and how user records and usernames are read, written and judged. The time-dependent tests share
 * a fixture with a hand-driven clock, so limits are tested to the second without waiting. Its
 * context sets who is signed in and records the statuses sent. Activity and status build on the
 * same freshness rule: a profile whose heartbeat is too old counts as offline and shows no
 * activity. The last tests watch the calls that parsing a user makes into the cosmetic caches.
 */
#include "core/models/user.h"
#include "core/models/user_status.h"
#include "core/models/username_rule.h"

#include "tests/core/models/model_test_support.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// googletest builds a new fixture for each test, so the clock, the signed-in user and the recorded
// statuses do not carry over between tests.
class UserStatusTest : public ::testing::Test {
protected:
    // Without a value the last_seen key is left out altogether instead of being written as null.
    Json profile(const char* status, const std::optional<QString>& lastSeen) const {
        Json map = {{"id", "u1"}, {"status", status}};
        if (lastSeen)
            map["last_seen"] = *lastSeen;
        return map;
    }

    ManualClockScope time;
    TestRecordContext context;
};

} // namespace

TEST_F(UserStatusTest, PresenceCountsForTwoMinutesAfterTheLastHeartbeat) {
    // The clock stands still while the table is built and checked, so 120 and 121 seconds lie
    // exactly on either side of the limit. A negative age puts the heartbeat in the future, here
    // one hour ahead, and that counts as fresh.
    const struct {
        const char* name;
        Json profile;
        const char* shown;
    } cases[] = {
        {"fresh", profile("online", time.isoSecondsAgo(120)), "online"},
        {"stale", profile("online", time.isoSecondsAgo(121)), "offline"},
        {"future counts as fresh", profile("busy", time.isoSecondsAgo(-3600)), "busy"},
        {"server says offline", profile("offline", time.isoSecondsAgo(1)), "offline"},
        {"no last seen", profile("online", std::nullopt), "offline"},
        {"last seen not a time", profile("online", QString("soon")), "offline"},
        {"no status", Json{{"last_seen", time.isoSecondsAgo(1)}}, "offline"},
        {"not a map", Json::array(), "offline"},
        {"null", Json(), "offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getActualUserStatus(c.profile), c.shown);
    }
    // The overload for a User applies the same rule to its fields.
    User user;
    user.status = "away";
    user.lastSeen = time.isoSecondsAgo(30);
    EXPECT_EQ(getActualUserStatus(user), "away");
}

TEST_F(UserStatusTest, TheOwnChoiceWinsForTwoMinutes) {
    context.userId = "u1";
    const Json serverSays = profile("away", time.isoSecondsAgo(1));
    // waitFor runs the task to its end, so the status has been recorded before the next check
    // reads it.
    QCoro::waitFor(updateUserStatus("busy"));
    EXPECT_EQ(context.sentStatuses, QStringList{"busy"});

    // The clock counts in milliseconds, so this is 100 seconds, still within the two minutes of
    // the choice.
    time.clock.advance(100 * 1000);
    EXPECT_EQ(getActualUserStatus(Json(profile("away", time.isoSecondsAgo(1)))), "busy");
    // Someone else's profile is not overridden.
    Json other = serverSays;
    // This copy was made at the start, so its heartbeat is now 101 seconds old: still fresh, and
    // the server's "away" is shown.
    other["id"] = "u2";
    EXPECT_EQ(getActualUserStatus(other), "away");

    // Now 121 seconds have passed since the choice, one past the limit. The profile is built anew
    // because the first one would be 122 seconds old and read as offline, which would hide what is
    // tested.
    time.clock.advance(21 * 1000);
    EXPECT_EQ(getActualUserStatus(Json(profile("away", time.isoSecondsAgo(1)))), "away");
}

TEST_F(UserStatusTest, TheOwnChoiceNeedsTheSameSignedInUser) {
    context.userId = "u1";
    rememberOwnStatus("u1", "busy");
    // The profile still belongs to u1, so the change of signed-in user is what ends the override.
    context.userId = "u9"; // signed out and in as someone else
    EXPECT_EQ(getActualUserStatus(profile("away", time.isoSecondsAgo(1))), "away");
}

TEST_F(UserStatusTest, ActivityIsShownUntilTwelveHoursOld) {
    // The icon is blank on purpose and has to come out as no icon. A null pointer leaves the time
    // of the update out of the profile.
    const auto online = [&](const char* updatedAt) {
        Json map = profile("online", time.isoSecondsAgo(1));
        map["activity_name"] = "Chess";
        map["activity_icon"] = "  ";
        if (updatedAt)
            map["activity_updated_at"] = updatedAt;
        return map;
    };
    const QString elevenHours = time.isoSecondsAgo(11 * 3600);
    const QString thirteenHours = time.isoSecondsAgo(13 * 3600);
    // The temporary from toUtf8 lives until the end of the full expression, so the pointer stays
    // valid throughout the call.
    EXPECT_EQ(getActiveActivity(online(elevenHours.toUtf8().constData())), (ActiveItem{std::nullopt, "Chess"}));
    EXPECT_FALSE(getActiveActivity(online(thirteenHours.toUtf8().constData())));
    // An unreadable or missing time does not hide an activity. Music is stricter and needs its
    // time.
    EXPECT_TRUE(getActiveActivity(online("not a date")));
    EXPECT_TRUE(getActiveActivity(online(nullptr)));

    Json offline = online(nullptr);
    // 500 seconds is past the two minutes of presence, so the user is offline and the activity is
    // hidden although its name is set.
    offline["last_seen"] = time.isoSecondsAgo(500);
    EXPECT_FALSE(getActiveActivity(offline));
    Json blank = online(nullptr);
    blank["activity_name"] = " ";
    EXPECT_FALSE(getActiveActivity(blank));
}

TEST_F(UserStatusTest, MusicIsShownForNinetySecondsAndNeedsItsTime) {
    const auto listening = [&](std::optional<qint64> secondsAgo) {
        Json map = profile("online", time.isoSecondsAgo(1));
        map["music_name"] = "Song";
        map["music_icon"] = "icon.png";
        if (secondsAgo)
            map["music_updated_at"] = time.isoSecondsAgo(*secondsAgo);
        return map;
    };
    // 90 seconds is still shown and 91 is not.
    EXPECT_EQ(getActiveMusic(listening(90)), (ActiveItem{QString("icon.png"), "Song"}));
    EXPECT_FALSE(getActiveMusic(listening(91)));
    EXPECT_FALSE(getActiveMusic(listening(std::nullopt)));
}

TEST(UsernameRule, GivesTheErrorOfTheFirstBrokenRule) {
    // The text is trimmed before it is measured: " ab " has 2 characters and is too short, 32 are
    // accepted and 33 are too many. Length is checked before characters. Dots, dashes and
    // underscores may stand singly between letters, but not doubled as in "a..b" or at either end.
    const struct {
        const char* text;
        const char* error; // nullptr when accepted
    } cases[] = {
        {"   ", "[enter_username]"},
        {" ab ", "[username_too_short]"},
        {"abcdefghijabcdefghijabcdefghijabc", "[username_too_long]"},
        {"abcdefghijabcdefghijabcdefghijab", nullptr},
        {"a..b", "[username_invalid_chars]"},
        {"_abc", "[username_invalid_chars]"},
        {"abc-", "[username_invalid_chars]"},
        {"a.b_c-d", nullptr},
        {"zoë", "[username_invalid_chars]"},
        {"ab cd", "[username_invalid_chars]"},
        {"abc\n", nullptr}, // trimmed first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto error = usernameFieldError(QString::fromUtf8(c.text), bracketKey);
        EXPECT_EQ(error, c.error ? std::optional<QString>(QString::fromUtf8(c.error)) : std::nullopt);
    }
}

TEST(User, WritesOptionalKeysOnlyWhereTheyBelong) {
    const Json written = User::fromJson(json(R"({"id": "u1", "username": "ann", "bio": null})")).toJson();
    EXPECT_FALSE(written.contains("tag"));
    EXPECT_FALSE(written.contains("email"));
    EXPECT_FALSE(written.contains("accent_color"));
    EXPECT_FALSE(written.contains("clan_banner_hidden"));
    // bio was given as null and is written as null, while the absent keys checked above stay
    // absent.
    EXPECT_TRUE(written.at("bio").is_null());
    // The object keeps the order of writing; sorted by name, "bio" would come before "id".
    EXPECT_EQ(written.begin().key(), "id");

    const char* full = R"({"id":"u1","username":"ann","tag":"0001","email":"a@b.c","display_name":"Ann",)"
                       R"("avatar_url":"a.png","bio":"hi","status":"online","status_message":null,)"
                       R"("activity_name":"Chess","activity_icon":null,"activity_kind":"game",)"
                       R"("activity_updated_at":null,"activity_details":null,"activity_state":null,)"
                       R"("activity_started_at":null,"activity_join_id":null,"music_name":null,)"
                       R"("music_icon":null,"music_updated_at":null,"voice_deafened":true,"is_guest":false,)"
                       R"("last_seen":"2025-01-01T00:00:00Z","created_at":null,"worn_hat_id":"crown",)"
                       R"("worn_hat_source":null,"worn_weapon_id":null,"worn_weapon_source":null,)"
                       R"("accent_color":"#112233","accent_secondary":"#445566","clan_tag":"ABC",)"
                       R"("clan_server_id":"s1","clan_server_name":"Keep","clan_banner_hidden":true})";
    EXPECT_EQ(serializeJson(User::fromJson(json(full)).toJson()), QByteArray(full));
}

TEST(User, EqualsByIdAndReadsItsTextForm) {
    User a = User::fromJson(json(R"({"id": "u1", "username": "ann"})"));
    User b = User::fromJson(json(R"({"id": "u1", "username": "other"})"));
    EXPECT_EQ(a, b);
    // Equal users must have equal hashes, or QSet and QHash would treat them as different entries.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.toString(), "User(id: u1, username: ann)");
}

TEST(User, ReadingFeedsTheCosmeticCachesOnlyForKeysThatArePresent) {
    // The hooks have to be in place before the parse, since reading the user is what triggers the
    // calls; the returned user is not needed.
    RecordingCosmeticHooks hooks;
    User::fromJson(json(R"({"id": "u1"})"));
    // Avatar and clan are reported even when their keys are missing. The other hooks stay silent
    // without theirs.
    EXPECT_EQ(hooks.calls, (QStringList{"avatar:u1:<none>", "clan:u1:none"}));

    hooks.calls.clear();
    User::fromJson(json(R"({"id": "u1", "avatar_url": "a.png", "accent_color": null, "worn_weapon_id": null,)"
                        R"( "worn_banner_id": "b1", "avatar_animated_until": "2025-01-01", "clan_tag": "ABC"})"));
    // A key that is present with null still causes a call, as for the accent colour and the
    // weapon. The calls come in a fixed order, not in that of the JSON: avatar_url stands first in
    // the input but is reported fourth.
    EXPECT_EQ(hooks.calls, (QStringList{"tint:u1:<none>/<none>", "weapon:u1:null", "banner:u1:\"b1\"",
                                        "avatar:u1:a.png", "animation:u1:\"2025-01-01\"", "clan:u1:tag"}));
}
