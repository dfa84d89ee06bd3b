/*
 * Members and their roles go into ChatMemberTables, and the tests read back what it derives: name
 * and role colours in the shared CacheManager, nicknames, mention suggestions and role icons. The
 * tables are kept per server address, while the colour caches are shared by the servers, so the
 * return value of update matters: it tells whether anything was rebuilt. Both kinds of state
 * outlive a single test, which is why the fixture resets them.
 */
#include "core/cache/cache_manager.h"
#include "core/models/channel_profile.h"
#include "core/models/record_context.h"
#include "features/chat/services/member_tables.h"
#include "tests/support/case_name.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

struct ColorCase {
    const char* name;
    const char* text;
    // The value is laid out as 0xAARRGGBB, and eight-digit text puts alpha first as well:
    // "8000ff00" is green at alpha 0x80. With no value, the parser must return no colour at all.
    std::optional<QRgb> argb;
};

class RoleColorParseTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(RoleColorParseTest, ReadsSixOrEightHexDigits) {
    const ColorCase& c = GetParam();
    const std::optional<QColor> color = parseRoleColor(QString::fromUtf8(c.text));
    // This has to be an ASSERT: it leaves the test on a mismatch, so the colour below is not read
    // from an empty optional.
    ASSERT_EQ(color.has_value(), c.argb.has_value());
    if (c.argb) {
        EXPECT_EQ(color->rgba(), *c.argb);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoleColorParseTest,
                         ::testing::Values(ColorCase{"hash and six digits is opaque", "#00ff00", 0xFF00FF00},
                                           ColorCase{"eight digits carry alpha", "8000ff00", 0x8000FF00},
                                           ColorCase{"too short", "abc", std::nullopt},
                                           ColorCase{"not hex", "#zzzzzz", std::nullopt},
                                           ColorCase{"blank", "   ", std::nullopt}, ColorCase{"empty", "", std::nullopt}),
                         NamedCase());

// The position is the rank: the tests expect the role with the larger number to win, wherever it
// stands in the member's list.
Role tableRole(const QString& id, const QString& name, const QString& color, qint64 position,
               std::optional<QString> icon = std::nullopt) {
    Role role;
    role.id = id;
    role.name = name;
    role.color = color;
    role.position = position;
    role.iconUrl = std::move(icon);
    return role;
}

// The member id and the user id differ on purpose, "mem-ada" against "u-ada", so a test can tell
// which of the two a lookup went by.
Member tableMember(const QString& name, QList<Role> roles = {}) {
    Member member;
    member.id = QStringLiteral("mem-") + name;
    member.userId = QStringLiteral("u-") + name;
    member.nickname = name;
    member.roles = std::move(roles);
    return member;
}

class ChatMemberTablesTest : public ::testing::Test {
protected:
    // The caches and the per-server tables are both cleared. If the tables stayed, an update with
    // the same members could count as unchanged and leave the emptied caches unfilled.
    void SetUp() override {
        CacheManager::instance().clearAll();
        ChatMemberTables::forgetAll();
    }
    // The caches are process-wide, so they are emptied again for whatever test runs next.
    void TearDown() override { CacheManager::instance().clearAll(); }

    // Looked up after SetUp has forgotten every server's tables.
    ChatMemberTables& tables() const { return ChatMemberTables::of(QStringLiteral("https://one.example")); }
};

// Top ranks highest at 9, but its blank colour does not parse, so Red at 5 wins over Blue at 1.
// Red stands in the middle of ada's list, so taking the first or the last role would fail.
TEST_F(ChatMemberTablesTest, TheHighestColouredRoleColoursTheMemberAndItsName) {
    const Role red = tableRole("r-red", "Red", "#ff0000", 5);
    const Role blank = tableRole("r-top", "Top", "   ", 9);
    const Role blue = tableRole("r-blue", "Blue", "#0000ff", 1);
    ASSERT_TRUE(tables().update({tableMember("ada", {blue, red, blank}), tableMember("bob")}));
    CacheManager& caches = CacheManager::instance();
    EXPECT_EQ(caches.roleColorsByUserId.get("u-ada"), QColor(Qt::red));
    EXPECT_EQ(caches.roleColorsByName.get("ada"), QColor(Qt::red));
    EXPECT_EQ(caches.roleColorsByName.get("blue"), QColor(Qt::blue)) << "role names have their own colour";
    EXPECT_EQ(caches.roleColorsByUserId.get("u-bob"), std::nullopt);
    EXPECT_EQ(overlayForCurrentCommunity("u-ada").value_or(CommunityMemberOverlay{}).nickname, QStringLiteral("ada"));
}

TEST_F(ChatMemberTablesTest, RebuildsOnlyWhenTheServerOrTheMembershipChanged) {
    // The spy has to exist before the first update, or the one signal counted below would be
    // missed.
    QSignalSpy overlays(&CommunityOverlays::instance(), &CommunityOverlays::changed);
    const QList<Member> members = {tableMember("ada"), tableMember("bob")};
    EXPECT_TRUE(tables().update(members));
    EXPECT_FALSE(tables().update(members));
    EXPECT_EQ(overlays.count(), 1);
    QList<Member> renamed = members;
    renamed[1].nickname = QStringLiteral("robert");
    EXPECT_TRUE(tables().update(renamed)) << "a changed mention name";
    ChatMemberTables& two = ChatMemberTables::of(QStringLiteral("https://two.example"));
    EXPECT_TRUE(two.update(renamed)) << "another server";
    EXPECT_FALSE(two.update(renamed));
    // The same members count as new after this call, although the update just before it returned
    // false.
    two.forgetMembers();
    EXPECT_TRUE(two.update(renamed)) << "after an empty load";
}

// The community the app talks to, as opening a server on the rail selects it.
struct SelectedCommunity : RecordContext {
    // The object registers itself for as long as it lives and clears the pointer on the way out,
    // so no dangling context is left when the test's local goes away. Assigning url is enough to
    // switch servers, since the address is read on each call.
    SelectedCommunity() { RecordContext::setInstance(this); }
    ~SelectedCommunity() override { RecordContext::setInstance(nullptr); }
    QString communityBaseUrl() const override { return url; }
    QString url;
};

// The same user id, "u-ada", is a member of both servers under different nicknames and colours, so
// anything carried over from one to the other shows up. The test calls current() afresh after each
// switch, because the tables it returns belong to the address selected at that moment.
TEST_F(ChatMemberTablesTest, EachServerKnowsOnlyItsOwnMembersAndGivesBackItsColoursWhenShownAgain) {
    SelectedCommunity selected;
    selected.url = QStringLiteral("https://one.example");
    const Member ada = tableMember("ada", {tableRole("r-red", "Red", "#ff0000", 5)});
    EXPECT_TRUE(ChatMemberTables::current().update({ada}));
    EXPECT_EQ(ChatMemberTables::current().knownNameOf("u-ada"), QStringLiteral("ada"));

    // Another server opens; its members are still on their way.
    selected.url = QStringLiteral("https://two.example");
    EXPECT_EQ(ChatMemberTables::current().knownNameOf("u-ada"), std::nullopt)
        << "the first server's nickname stands in for nobody here";
    EXPECT_EQ(ChatMemberTables::current().allSuggestions(), QList<MentionSuggestion>());
    Member captain = tableMember("ada", {tableRole("r-blue", "Blue", "#0000ff", 5)});
    captain.nickname = QStringLiteral("captain");
    EXPECT_TRUE(ChatMemberTables::current().update({captain}));
    EXPECT_EQ(ChatMemberTables::current().knownNameOf("u-ada"), QStringLiteral("captain"));
    EXPECT_EQ(CacheManager::instance().roleColorsByUserId.get("u-ada"), QColor(Qt::blue));

    // Back on the first server: its names at once, and its colours once its members are in again.
    selected.url = QStringLiteral("https://one.example");
    EXPECT_EQ(ChatMemberTables::current().knownNameOf("u-ada"), QStringLiteral("ada"));
    // The member list is the one this server already had, yet the update must report a rebuild:
    // the shared cache still says blue for "u-ada". Only the repeat below, with the colours back
    // in place, returns false.
    EXPECT_TRUE(ChatMemberTables::current().update({ada})) << "the colour caches hold the other server's";
    EXPECT_EQ(CacheManager::instance().roleColorsByUserId.get("u-ada"), QColor(Qt::red));
    EXPECT_FALSE(ChatMemberTables::current().update({ada}));
}

TEST_F(ChatMemberTablesTest, SuggestsEveryoneThenMembersThenRolesOnce) {
    const Role mods = tableRole("r-mod", "Mods", "", 2);
    // Both members hold Mods, which must be suggested once, and the role with an empty name must
    // not be suggested. Members keep the order of the list.
    tables().update({tableMember("ada", {mods}), tableMember("bob", {mods, tableRole("r-x", "", "", 1)})});
    const QList<MentionSuggestion> expected = {
        {"everyone", true}, {"ada", false}, {"bob", false}, {"Mods", true}};
    EXPECT_EQ(tables().allSuggestions(), expected);
}

// Bit 1 is the one that admits a member to the channel. Bob is allowed 2 and denied 1, so he is
// left out, while ada, cy and dee each get bit 1 by a different route.
TEST_F(ChatMemberTablesTest, APrivateChannelShowsRolesAndTheMembersItsOverridesAdmit) {
    const Role mods = tableRole("r-mod", "Mods", "", 2);
    tables().update({tableMember("ada", {mods}), tableMember("bob"), tableMember("cy"), tableMember("dee")});
    const auto override_ = [](const char* type, const char* target, qint64 allow, qint64 deny = 0) {
        PermissionOverride entry;
        entry.targetType = QString::fromUtf8(type);
        entry.targetId = QString::fromUtf8(target);
        entry.allow = allow;
        entry.deny = deny;
        return entry;
    };
    const QList<PermissionOverride> overrides = {
        override_("role", "r-mod", 1),      // ada through her role
        override_("member", "u-cy", 1 | 2), // cy by user id
        override_("member", "mem-dee", 1),  // dee by member id
        override_("member", "u-bob", 2, 1), // bob may send but not view
    };
    const QList<MentionSuggestion> expected = {{"everyone", true}, {"ada", false}, {"cy", false}, {"dee", false}, {"Mods", true}};
    EXPECT_EQ(tables().visibleWith(overrides), expected);
    const QList<MentionSuggestion> rolesOnly = {{"everyone", true}, {"Mods", true}};
    // With no overrides, no member is admitted, but everyone and the roles are still listed.
    EXPECT_EQ(tables().visibleWith({}), rolesOnly);
}

TEST_F(ChatMemberTablesTest, RoleIconsFollowTheHighestRoleWithAnIcon) {
    const Role star = tableRole("r-star", "Star", "", 3, QStringLiteral("https://img/star.png"));
    const Role crown = tableRole("r-crown", "Crown", "", 7, QStringLiteral("https://img/crown.png"));
    // Crown at position 7 beats Star at 3. The next call passes the two roles in reverse order and
    // must return false, as the chosen icon is the same.
    EXPECT_TRUE(ChatMemberTables::refreshRoleIcons({tableMember("ada", {star, crown})}));
    EXPECT_EQ(CacheManager::instance().roleIcons.get("u-ada"), (RoleIcon{"https://img/crown.png", "Crown"}));
    EXPECT_FALSE(ChatMemberTables::refreshRoleIcons({tableMember("ada", {crown, star})})) << "unchanged";
    // Losing the last role with an icon is a change too: the stored entry has to be removed, not
    // left as it was.
    EXPECT_TRUE(ChatMemberTables::refreshRoleIcons({tableMember("ada")}));
    EXPECT_EQ(CacheManager::instance().roleIcons.get("u-ada"), std::nullopt);
}

} // namespace
