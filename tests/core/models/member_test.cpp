/*
 * Checks permissions, role highlights and the member record, including its timeout, names, hats
 * and mention patterns. Much of this is choice by priority: the owner or administrator before
 * single role bits, the nickname before the profile, a higher role before a lower one. The order
 * of those fallbacks, and whether an empty text stops or continues the search, is what the cases
 * pin down. Timeouts, avatars and hats also depend on a clock, a base address and a hat catalogue
 * that live outside the record, so their tests set these up in scope objects first.
 */
#include "core/config/app_mode_controller.h"
#include "core/models/member.h"
#include "core/models/permissions.h"
#include "core/models/server.h"

#include "tests/core/models/model_test_support.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// Makes one role per number, in the given order; an empty list gives a member without roles.
Member memberWithRoles(std::initializer_list<qint64> permissions) {
    Member member;
    member.userId = "u1";
    for (qint64 bits : permissions) {
        Role role;
        role.permissions = bits;
        member.roles.append(role);
    }
    return member;
}

} // namespace

// The full set 0x7FFFF is the lowest 19 bits, and 0x80000 is the first bit above it, standing for
// a permission this table does not know. An ordinary member keeps such a bit, so 0x80000 | 0x1
// gives 0x80001. An administrator gets exactly the full set, without it. Ownership is enough by
// itself, even when there is no member to look at.
TEST(Permissions, EffectiveSetOfOwnerAdministratorAndRoles) {
    const Member admin = memberWithRoles({permission::sendMessages, permission::administrator});
    const Member writer = memberWithRoles({permission::viewChannels, permission::sendMessages});
    const Member newer = memberWithRoles({0x80000, permission::viewChannels});
    const Member newerAdmin = memberWithRoles({0x80000 | permission::administrator});
    const Member plain = memberWithRoles({});
    const struct {
        const char* name;
        bool owner;
        const Member* member;
        qint64 expected;
    } cases[] = {
        {"owner without a member", true, nullptr, 0x7FFFF},
        {"owner with few roles", true, &writer, 0x7FFFF},
        {"no member", false, nullptr, 0},
        {"administrator role", false, &admin, 0x7FFFF},
        {"roles are joined", false, &writer, 0x3},
        {"unknown bits pass through", false, &newer, 0x80001},
        {"administrator gives the table's full set", false, &newerAdmin, 0x7FFFF},
        {"no roles", false, &plain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effectiveMemberPermissions(c.owner, c.member), c.expected);
    }
}

TEST(Permissions, TablesCoverEveryBitOnceInTheirOrder) {
    qint64 all = 0;
    for (const PermissionInfo& row : serverPermissionTable()) {
        // Testing each bit before adding it catches two rows that share one; comparing the union
        // afterwards catches a bit that no row covers.
        EXPECT_EQ(all & row.bit, 0) << row.name.toStdString();
        all |= row.bit;
    }
    EXPECT_EQ(serverPermissionTable().size(), 19);
    EXPECT_EQ(all, permission::all);
    EXPECT_EQ(serverPermissionTable().front().name, "Administrator");
    EXPECT_EQ(serverPermissionTable().back().group, "Voice");

    EXPECT_EQ(channelPermissionTable().size(), 11);
    EXPECT_EQ(channelPermissionTable()[3].description, "Edit this channel");

    EXPECT_TRUE(grantedList(0).isEmpty());
    // The administrator bit is listed as itself and is not expanded into the permissions it
    // implies.
    const auto adminOnly = grantedList(permission::administrator);
    ASSERT_EQ(adminOnly.size(), 1);
    EXPECT_EQ(adminOnly.front().name, "Administrator");
    // Three bits go in but two rows come out, as 0x80000 has no row.
    const auto some = grantedList(permission::viewChannels | permission::manageServer | 0x80000);
    ASSERT_EQ(some.size(), 2);
    EXPECT_EQ(some[0].name, "Manage Server"); // table order, not bit order
    EXPECT_EQ(some[1].name, "View Channels");
}

TEST(PermissionOverride, RoundTripsAndShowsItsTarget) {
    const char* text = R"({"id":"o1","channel_id":"c1","target_type":"member","target_id":"u2","allow":1,"deny":2})";
    const PermissionOverride read = PermissionOverride::fromJson(json(text));
    EXPECT_EQ(serializeJson(read.toJson()), QByteArray(text));
    EXPECT_EQ(read.toString(), "PermissionOverride(id: o1, targetType: member, targetId: u2)");
}

// The first key of each pair wins unless it is missing or null: member_id before id, profiles
// before profile. The owner role is matched by exact case.
TEST(Member, ReadsItsIdOwnerAndProfileKeys) {
    EXPECT_EQ(Member::fromJson(json(R"({"member_id": "m1", "id": "x"})")).id, "m1");
    EXPECT_EQ(Member::fromJson(json(R"({"member_id": null, "id": "x"})")).id, "x");
    EXPECT_TRUE(Member::fromJson(json(R"({"role": "owner"})")).isOwner);
    EXPECT_FALSE(Member::fromJson(json(R"({"role": "Owner"})")).isOwner);
    EXPECT_EQ(Member::fromJson(json(R"({"profile": {"id": "u", "username": "ann"}})")).profile->username, "ann");
    EXPECT_EQ(Member::fromJson(json(R"({"profiles": null, "profile": {"id": "u"}})")).profile->id, "u");
}

TEST(Member, TimeoutComesFromTheOwnMemberKeysOnly) {
    ManualClockScope time;
    // 13:00 at +01:00 is 12:00 UTC, exactly where the clock stands, so a timeout has already
    // expired at its end time and not only after it.
    const Member own = Member::fromJson(json(R"({"user_id": "u1", "until": "2025-01-01T13:00:00+01:00"})"));
    ASSERT_TRUE(own.timeout);
    EXPECT_EQ(own.timeout->until, QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    EXPECT_TRUE(own.timeout->hasExpired()); // the clock stands at 12:00 UTC
    EXPECT_FALSE(own.timeout->isAutomatic());
    // Writing uses another key than reading and gives the time in UTC with milliseconds.
    EXPECT_EQ(own.toJson().at("timed_out_until"), "2025-01-01T12:00:00.000Z");
    EXPECT_FALSE(own.toJson().contains("until"));

    // The key that toJson writes is not one that fromJson reads, so a timeout does not survive
    // writing and reading back.
    EXPECT_FALSE(Member::fromJson(json(R"({"timed_out_until": "2025-01-02T00:00:00Z"})")).timeout);

    const auto timeout = MemberTimeout::tryParse(json(R"({"until": "2025-01-01T12:10:00Z", "reason": "spam"})"));
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->remaining(), std::chrono::minutes(10));
    EXPECT_TRUE(timeout->isAutomatic());
    // The clock is moved in milliseconds, to 12:11, one minute past the end. The remaining time
    // stops at zero and does not go negative.
    time.clock.advance(11 * 60 * 1000);
    EXPECT_EQ(timeout->remaining(), std::chrono::milliseconds::zero());

    // Unreadable or empty times and a null value give no timeout and do not throw. A missing
    // reason still gives one, with empty text.
    EXPECT_FALSE(MemberTimeout::tryParse(json(R"({"until": "tomorrow"})")));
    EXPECT_FALSE(MemberTimeout::tryParse(json(R"({"until": ""})")));
    EXPECT_FALSE(MemberTimeout::tryParse(Json()));
    EXPECT_EQ(MemberTimeout::tryParse(json(R"({"until": "2025-01-02T00:00:00Z"})"))->reason, "");
}

TEST(Member, RoundTripsWithRolesAndProfile) {
    const char* text = R"({"id":"m1","user_id":"u1","nickname":null,"avatar_url":null,"joined_at":"j",)"
                       R"("worn_hat_id":null,"roles":[{"id":"r1","name":"Mod","color":"#ff0000","position":2,)"
                       R"("permissions":4,"is_default":false,"hat_id":null,"icon_url":null,"created_at":null}],)"
                       R"("role":"member","is_bot":true,"bot_online":false})";
    const Member member = Member::fromJson(json(text));
    // This text comparison is the one that covers every key, because members compare equal by user
    // id alone.
    EXPECT_EQ(serializeJson(member.toJson()), QByteArray(text));
    EXPECT_EQ(Member::fromJson(member.toJson()), member);

    const Member withProfile = Member::fromJson(json(R"({"user_id": "u1", "profiles": {"id": "u1", "username": "a"}})"));
    EXPECT_EQ(User::fromJson(withProfile.toJson().at("profiles")).username, "a");
}

TEST(Member, NameAndAvatarFallBackInTurn) {
    TestRecordContext context;
    // Set before any avatar is read, since relative paths on the member are completed with it.
    context.baseUrl = "https://keep.example";
    const auto member = [](const char* text) { return Member::fromJson(json(text)); };

    EXPECT_EQ(member(R"({"nickname": "Nick", "profiles": {"id": "u", "display_name": "D"}})").effectiveName(), "Nick");
    // An empty nickname is passed over, but an empty display name in the profile is taken as it is
    // and hides the username.
    EXPECT_EQ(member(R"({"nickname": "", "profiles": {"id": "u", "username": "ann"}})").effectiveName(), "ann");
    EXPECT_EQ(member(R"({"profiles": {"id": "u", "username": "ann", "display_name": ""}})").effectiveName(), "");
    EXPECT_EQ(member(R"({})").effectiveName(), "User");

    // A member's own path is joined to the base address, and a full address is only trimmed. The
    // profile's avatar, used when the member's is empty, comes back unchanged.
    EXPECT_EQ(member(R"({"avatar_url": "avatars/a.png"})").effectiveAvatarUrl(), "https://keep.example/avatars/a.png");
    EXPECT_EQ(member(R"({"avatar_url": " https://cdn.example/a.png "})").effectiveAvatarUrl(),
              "https://cdn.example/a.png");
    EXPECT_EQ(member(R"({"avatar_url": "", "profiles": {"id": "u", "avatar_url": "p.png"}})").effectiveAvatarUrl(),
              "p.png");
    EXPECT_EQ(member(R"({})").effectiveAvatarUrl(), std::nullopt);
}

TEST(Member, WornHatPrefersTheGlobalCatalogueThenTheRolesHats) {
    RecordingCosmeticHooks hooks;
    hooks.globalHats = {"crown"};
    const char* roles = R"([{"id": "a", "position": 1, "hat_id": "cap"}, {"id": "b", "position": 5, "hat_id": "helm"},)"
                        R"( {"id": "c", "position": 9, "hat_id": ""}])";
    // A null pointer leaves the key out, which is a different case from an empty text: the last
    // member below has the key but no hat in it.
    const auto member = [&](const char* hat, const char* profileHat) {
        Json object = {{"roles", json(roles)}};
        if (hat)
            object["worn_hat_id"] = hat;
        if (profileHat)
            object["profiles"] = {{"id", "u"}, {"worn_hat_id", profileHat}};
        return Member::fromJson(object);
    };
    // The profile's hat wins only if the global catalogue has it, as with "crown". With "unknown"
    // the member's own "cap" is used, because role a offers it.
    EXPECT_EQ(member("cap", "crown").wornHat(), "crown");
    EXPECT_EQ(member("cap", "unknown").wornHat(), "cap");
    // No role offers "other", so the highest role with a hat decides: b at position 5, as c at
    // position 9 has an empty one. A missing choice ends the same way, but an empty text means no
    // hat and stops the search.
    EXPECT_EQ(member("other", nullptr).wornHat(), "helm");
    EXPECT_EQ(member(nullptr, nullptr).wornHat(), "helm");
    EXPECT_EQ(member("", nullptr).wornHat(), std::nullopt);
    EXPECT_EQ(legacyResolveWornHat({}, QString("cap")), std::nullopt);
}

TEST(Member, MentionPatternsAreLowerCaseAndDistinct) {
    const Member member = Member::fromJson(
        json(R"({"nickname": "Ann", "roles": [{"name": "Mods"}, {"name": ""}, {"name": "ANN"}, {"name": "Crew"}]})"));
    // The nickname comes first, then the given name, then the roles in order. The role "ANN"
    // equals the nickname once in lower case and the nameless role is skipped, so four patterns
    // remain.
    EXPECT_EQ(buildMentionPatterns(member, QString("annie")), (QStringList{"ann", "annie", "mods", "crew"}));
    EXPECT_EQ(buildMentionPatterns(Member(), std::nullopt), QStringList());
}

TEST(Member, EqualsByUserId) {
    const Member a = Member::fromJson(json(R"({"id": "m1", "user_id": "u1", "nickname": "A"})"));
    const Member b = Member::fromJson(json(R"({"id": "m2", "user_id": "u1"})"));
    EXPECT_EQ(a, b);
    // Equal members must have equal hashes, or hash-based containers would treat them as different
    // keys.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.toString(), "Member(userId: u1, nickname: A)");
}

TEST(RoleHighlights, TheFirstOfTheHighestRolesWins) {
    // The blank colour at position 9 is ignored, and of the two roles at position 2 the earlier
    // one wins. Blankness is judged after trimming, but the colour itself is returned with its
    // spaces.
    EXPECT_EQ(highestRoleColorHex({{"#111111", 2}, {"#222222", 2}, {"   ", 9}, {" #333333", 1}}), "#111111");
    EXPECT_EQ(highestRoleColorHex({{" #333333 ", 1}}), " #333333 ");
    EXPECT_EQ(highestRoleColorHex({{"", 1}}), std::nullopt);

    // The role at position 9 has no icon, so the lower one is used. Unlike colours, icons are
    // trimmed.
    EXPECT_EQ(highestRoleIcon({{QString(" i.png "), "Mods", 3}, {std::nullopt, "Top", 9}}), (RoleIcon{"i.png", "Mods"}));
    // The map form skips entries that are not objects and accepts a role without a name or
    // position.
    EXPECT_EQ(highestRoleIconOfMaps(json(R"([1, {"icon_url": "a.png", "position": 1},)"
                                         R"( {"icon_url": "b.png", "name": "B", "position": 4}])")),
              (RoleIcon{"b.png", "B"}));
    EXPECT_EQ(highestRoleIconOfMaps(json(R"([{"icon_url": "a.png"}])")), (RoleIcon{"a.png", ""}));
    EXPECT_EQ(highestRoleIconOfMaps(json("[]")), std::nullopt);
}

TEST(RoleHighlights, IconsShowOnSuperchargedOrSelfHostedServers) {
    Server server;
    // No server at all counts as no, so callers need not check for null first.
    EXPECT_FALSE(roleIconsShown(nullptr));
    EXPECT_FALSE(roleIconsShown(&server));
    server.supercharged = true;
    EXPECT_TRUE(roleIconsShown(&server));
}
