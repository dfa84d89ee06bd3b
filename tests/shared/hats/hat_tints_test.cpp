/*
 * Checks how a worn hat is picked from profile, member and role JSON, and how tint colours are
 * kept per user. The resolver tests are plain function calls without shared state. The tint tests
 * write with rememberHatTint and read back with hatTintOf, and both depend on a global cache and
 * on the installed RecordContext, so their fixture sets up and tears down the two around each
 * test.
 */
#include "shared/hats/hat_tints.h"

#include "core/models/member.h"
#include "core/models/record_context.h"
#include "shared/utils/cosmetic_caches.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

Json role(const char* id, qint64 position, const Json& hatId) {
    return Json{{"id", id}, {"name", id}, {"position", position}, {"hat_id", hatId}};
}

// Positions 5 and 9 carry hats and position 12 carries none. The higher position comes first, so
// the available hats are cap, then crown, and the hatless top role adds nothing.
QList<Role> crownAndCapRoles() {
    return {Role::fromJson(role("r1", 5, "crown")), Role::fromJson(role("r2", 9, "cap")),
            Role::fromJson(role("r3", 12, nullptr))};
}

TEST(HatResolvers, GlobalHatsMustBeCatalogueIds) {
    // Matching is exact and case-sensitive: "Fedora" fails although "fedora" is in the catalogue,
    // and a non-string value gives no hat instead of an error.
    for (const Json& value : {Json(3), Json(""), Json("no_such_hat"), Json("Fedora"), Json(nullptr)})
        EXPECT_EQ(resolveGlobalHat(value), std::nullopt) << value.dump();
    EXPECT_EQ(resolveGlobalHat("fedora"), "fedora");
    EXPECT_EQ(resolveHatFromProfile(Json{{"worn_hat_id", "viking"}}), "viking");
    // A profile has to be an object; a bare string is not taken as the hat id itself.
    EXPECT_EQ(resolveHatFromProfile(Json("viking")), std::nullopt);
}

TEST(HatResolvers, LegacyWornHatPrecedence) {
    const QList<Role> roles = crownAndCapRoles();
    EXPECT_EQ(availableHats(roles), (QStringList{"cap", "crown"}));
    struct Case {
        Json worn;
        std::optional<QString> hat;
    };
    // Null, an unheld hat ("halo") and a non-string (7) fall back to the highest role's hat, cap.
    // A held id such as "crown" wins over that order, and an empty string is a deliberate choice
    // of no hat, so it must not fall back.
    for (const Case& c : {Case{nullptr, "cap"}, Case{"crown", "crown"}, Case{"", std::nullopt}, Case{"halo", "cap"},
                          Case{7, "cap"}}) {
        SCOPED_TRACE(c.worn.dump());
        EXPECT_EQ(legacyResolveWornHat(roles, c.worn), c.hat);
    }
    // Without roles there is nothing to choose from, so even a valid worn id yields no hat.
    EXPECT_EQ(legacyResolveWornHat(QList<Role>{}, Json("crown")), std::nullopt);
    // Role hat ids pass on as the roles carry them; drawing treats unknown ones as no hat.
    const QList<Role> future = {Role::fromJson(role("r4", 1, "future_hat"))};
    EXPECT_EQ(legacyResolveWornHat(future, Json()), "future_hat");
}

TEST(HatResolvers, MemberPrefersTheGlobalHat) {
    // The stray string stands for a malformed entry; resolving has to get past it and still use
    // the two real roles.
    const Json roles = Json::array({role("r1", 5, "crown"), role("r2", 9, "cap"), "not a role"});
    EXPECT_EQ(resolveWornHatFromMember(Json{{"profiles", {{"worn_hat_id", "viking"}}}, {"roles", roles},
                                            {"worn_hat_id", "crown"}}),
              "viking");
    // The capital V fails the catalogue match, so the global hat counts as absent and the member's
    // own worn_hat_id decides.
    EXPECT_EQ(resolveWornHatFromMember(Json{{"profiles", {{"worn_hat_id", "Viking"}}}, {"roles", roles},
                                            {"worn_hat_id", "crown"}}),
              "crown");
    EXPECT_EQ(resolveWornHatFromMember(Json{{"roles", roles}}), "cap");
    // With the key missing, as in the check above, the top role's hat is worn; with the key
    // present but empty, no hat is.
    EXPECT_EQ(resolveWornHatFromMember(Json{{"roles", roles}, {"worn_hat_id", ""}}), std::nullopt);
    EXPECT_EQ(resolveWornHatFromMember(Json::object()), std::nullopt);
}

class SignedInAs : public RecordContext {
public:
    QString signedInUserId() const override { return QStringLiteral("me"); }
};

// The constructor body runs once the context member exists, and the destructor body runs before it
// is destroyed, so the global pointer never refers to a dead object. Clearing the tints keeps one
// test's users out of the next.
class HatTintTest : public ::testing::Test {
protected:
    HatTintTest() { RecordContext::setInstance(&context); }
    ~HatTintTest() override {
        RecordContext::setInstance(nullptr);
        clearHatTints();
    }
    SignedInAs context;
};

TEST_F(HatTintTest, RemembersAndForgets) {
    // The six hex digits may mix upper and lower case, and the colour comes out fully opaque
    // (alpha FF).
    EXPECT_EQ(parseAccentColor(Json("#12abEF")), QColor(0xFF12ABEF));
    // In turn: no leading hash, seven digits, a letter that is not hex, a number instead of a
    // string, and null.
    for (const Json& value : {Json("12abef"), Json("#12abef0"), Json("#12abeg"), Json(0x12abef), Json(nullptr)})
        EXPECT_EQ(parseAccentColor(value), std::nullopt) << value.dump();

    // Without a second colour the accent fills both halves of the tint.
    rememberHatTint(QStringLiteral("u1"), QStringLiteral("#ff0000"), std::nullopt);
    EXPECT_EQ(hatTintOf(QStringLiteral("u1")), (HatTint{QColor(0xFFFF0000), QColor(0xFFFF0000)}));
    rememberHatTint(QStringLiteral("u1"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff"));
    EXPECT_EQ(hatTintOf(QStringLiteral("u1"))->toString(), "HatTint(#00ff00, #0000ff)");
    // An accent without its hash is invalid and drops the whole tint, even though the second
    // colour is valid, and it also replaces the green and blue remembered just before.
    rememberHatTint(QStringLiteral("u1"), QStringLiteral("00ff00"), QStringLiteral("#0000ff"));
    EXPECT_EQ(hatTintOf(QStringLiteral("u1")), defaultHatTint());
    rememberHatTint(QString(), QStringLiteral("#00ff00"), std::nullopt);
    EXPECT_EQ(hatTintOf(QString()), std::nullopt);
}

TEST_F(HatTintTest, TheSignedInUserWearsTheTheme) {
    rememberHatTint(QStringLiteral("me"), QStringLiteral("#ff0000"), std::nullopt);
    // No value is returned although red was just remembered for this id, which differs from the
    // default tint a stranger gets. Callers therefore have to handle an empty result.
    EXPECT_EQ(hatTintOf(QStringLiteral("me")), std::nullopt);
    EXPECT_EQ(hatTintOf(std::nullopt), std::nullopt);
    EXPECT_EQ(hatTintOf(QStringLiteral("stranger")), defaultHatTint());
}

TEST_F(HatTintTest, TheCacheIsBounded) {
    // The bound is inclusive on purpose: it stores one user more than the cache holds, which
    // forces exactly one eviction.
    for (qsizetype i = 0; i <= kCosmeticCacheUsers; ++i)
        rememberHatTint(QStringLiteral("user%1").arg(i), QStringLiteral("#ff0000"), std::nullopt);
    // The first one remembered was the least recently used and has gone back to the default.
    EXPECT_EQ(hatTintOf(QStringLiteral("user0")), defaultHatTint());
    EXPECT_EQ(hatTintOf(QStringLiteral("user%1").arg(kCosmeticCacheUsers))->accent, QColor(0xFFFF0000));
}

} // namespace
