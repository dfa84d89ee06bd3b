/*
 * Compares the functions behind invite texts, the member management menu and the moderation choice
 * tables with fixed results. Time enters through one constant instant and rights through plain
 * permission bits, so no server or widget takes part. Menu entries and table values are compared
 * as ordered lists, which pins their order as well as their content.
 */
#include "core/l10n/translations.h"
#include "core/models/permissions.h"
#include "features/servers/models/invite_texts.h"
#include "features/servers/models/member_management_menu.h"
#include "features/servers/models/moderation_choices.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;

// Named: the area's tests share unity batches.
namespace moderation_texts {

// Handed to the functions as the current time, so the expected texts do not depend on the day the
// test runs.
const QDateTime kNow(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

QString at(qint64 secondsFromNow) {
    return kNow.addSecs(secondsFromNow).toString(Qt::ISODateWithMs);
}

// Units are floored: 25 hours give 1d with the odd hour dropped, and 59 minutes 59 seconds stay
// 59m. An invite with 30 seconds left reads 0m, not expired. A missing, empty or unreadable date
// counts as no expiry.
TEST(InviteTexts, TheTimeLeftIsTruncatedToItsLargestWholeUnit) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {at(25 * 3600), QStringLiteral("1d")},
        {at(59 * 60), QStringLiteral("59m")},
        {at(59 * 60 + 59), QStringLiteral("59m")},
        {at(3600), QStringLiteral("1h")},
        {at(30), QStringLiteral("0m")},
        {at(-1), l10n::tr(QStringLiteral("expired"))},
        {std::nullopt, l10n::tr(QStringLiteral("never"))},
        {QString(), l10n::tr(QStringLiteral("never"))},
        {QStringLiteral("soon"), l10n::tr(QStringLiteral("never"))},
    };
    for (const auto& [expiresAt, shown] : cases)
        EXPECT_EQ(inviteExpiryText(expiresAt, kNow), shown)
            << expiresAt.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(InviteTexts, UsesCreationDateAndLink) {
    Invite invite;
    invite.uses = 3;
    EXPECT_EQ(inviteUsesText(invite), QStringLiteral("3 / ∞"));
    invite.maxUses = 10;
    EXPECT_EQ(inviteUsesText(invite), QStringLiteral("3 / 10"));

    EXPECT_EQ(isoDatePart(QStringLiteral("2026-05-01T12:00:00Z")), QStringLiteral("2026-05-01"));
    EXPECT_EQ(isoDatePart(QStringLiteral("May 1")), QStringLiteral("May 1"));

    invite.code = QStringLiteral("AB12");
    // With the flag set, the address supplies the link: the scheme and both trailing slashes go,
    // and /c stays in front of the code. With it unset, the third value builds a /j/ link, of
    // which just the ending is checked.
    EXPECT_EQ(inviteLink(invite, {true, QStringLiteral("https://chat.example.org/c//"), QString()}),
              QStringLiteral("chat.example.org/c/AB12"));
    EXPECT_TRUE(inviteLink(invite, {false, QString(), QStringLiteral("makers")})
                    .endsWith(QStringLiteral("/j/makers?code=AB12")));
    // Without server details the bare code is the fallback, and a question mark stands in once the
    // code is empty too.
    EXPECT_EQ(inviteLink(invite, {}), QStringLiteral("AB12"));
    invite.code.clear();
    EXPECT_EQ(inviteLink(invite, {}), QStringLiteral("?"));
}

TEST(InviteTexts, AnExpiryChoiceEndsThatLongFromNowInUtc) {
    EXPECT_EQ(inviteExpiresAt(QStringLiteral("never"), kNow), std::nullopt);
    EXPECT_EQ(inviteExpiresAt(kDefaultInviteExpiry, kNow), QStringLiteral("2026-05-02T12:00:00.000Z"));
    // The clock reads 13:00 at one hour ahead of UTC here, the same instant as kNow. Adding 30
    // minutes must give 12:30 in UTC, where formatting the local time would give 13:30.
    EXPECT_EQ(inviteExpiresAt(QStringLiteral("30m"), kNow.toOffsetFromUtc(3600)),
              QStringLiteral("2026-05-01T12:30:00.000Z"));
    EXPECT_EQ(inviteExpiresAt(QStringLiteral("3w"), kNow), QStringLiteral("2026-05-02T12:00:00.000Z"))
        << "outside the table counts as 24 hours";
}

struct MenuCase {
    const char* name;
    qint64 bits;
    // Left as {} for another ordinary member; self and owner mark the viewer's own row and the
    // server owner's.
    MemberRowPlace row;
    QStringList entries;
};

class MemberManagementMenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MemberManagementMenuTest, OffersWhatTheViewersBitsAllowOnThatRow) {
    const MenuCase& c = GetParam();
    EXPECT_EQ(memberManagementEntries(MemberManagementRights::of(c.bits), c.row, true), c.entries);
}

using namespace permission;
// The rows separate rights from place. Administrator opens five entries on a member but none on
// the owner, and even with all bits the owner's own row keeps just roles. Timeout Members gives
// nothing on one's own row, while Manage Roles still works there.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemberManagementMenuTest,
    ::testing::Values(MenuCase{"an administrator on a member",
                               administrator,
                               {},
                               {"nickname", "roles", "timeout", "kick", "ban"}},
                      MenuCase{"an administrator on the owner", administrator, {.owner = true}, {}},
                      MenuCase{"the owner on their own row", all, {.self = true, .owner = true}, {"roles"}},
                      MenuCase{"Timeout Members alone on a member", timeoutMembers, {}, {"timeout"}},
                      MenuCase{"Timeout Members alone on their own row", timeoutMembers, {.self = true}, {}},
                      MenuCase{"Manage Roles alone on their own row", manageRoles, {.self = true}, {"roles"}},
                      MenuCase{"Manage Roles alone on the owner", manageRoles, {.owner = true}, {}},
                      MenuCase{"Manage Members on a member", manageMembers, {}, {"nickname", "kick", "ban"}},
                      MenuCase{"no bits", sendMessages, {}, {}}),
    belmiq::testing::NamedCase{});

TEST(MemberManagementMenu, ManageRolesWaitsForTheRoleDialog) {
    EXPECT_EQ(memberManagementEntries(MemberManagementRights::of(administrator), {}, false),
              QStringList({"nickname", "timeout", "kick", "ban"}));
}

TEST(ModerationChoices, TheTablesKeepTheirOrderAndDefaults) {
    QList<int> days;
    for (const auto& choice : guestAutokickChoices())
        days << choice.value;
    // These are days; the timeouts below are seconds, from 60 for one minute to 604800 for seven
    // days.
    EXPECT_EQ(days, QList<int>({0, 1, 3, 7, 14, 30, 90}));
    QList<qint64> seconds;
    for (const auto& choice : timeoutDurations())
        seconds << choice.value;
    EXPECT_EQ(seconds, QList<qint64>({60, 300, 600, 3600, 86400, 604800}));
    EXPECT_EQ(banDeletionScopes().first().value, QStringLiteral("none"));
    EXPECT_EQ(inviteMaxUsesChoices().first(), std::nullopt);
    // Every label has a text (the tables' own test holds the other languages to English).
    QStringList keys;
    for (const auto& choice : inviteExpiryChoices())
        keys << choice.labelKey;
    for (const auto& choice : timeoutDurations())
        keys << choice.labelKey;
    for (const auto& choice : guestAutokickChoices())
        keys << choice.labelKey;
    for (const auto& scope : banDeletionScopes())
        keys << scope.labelKey;
    // Relies on tr handing back the key itself when it has no text for it.
    for (const QString& key : keys)
        EXPECT_NE(l10n::tr(key), key);
}

} // namespace moderation_texts
