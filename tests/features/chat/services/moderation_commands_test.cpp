/*
 * Typed moderation commands are followed from text to permission: parsing into action, target,
 * duration and reason, finding the member a name stands for, and deciding whether the actor may
 * act on that member. A small fixed roster supplies the names, and passing it to the parser
 * changes how unquoted names of several words are split. Text that is no moderation command gives
 * no result, while a command with a bad target or duration gives a result that carries an error
 * key.
 */
#include "core/models/member.h"
#include "features/chat/services/moderation_commands.h"

#include <gtest/gtest.h>

using namespace belmiq;
using namespace std::chrono_literals;

namespace {

Member moderationMember(const QString& userId, std::optional<QString> nickname = std::nullopt,
                        std::optional<QString> displayName = std::nullopt, const QString& username = {},
                        QList<qint64> rolePositions = {}, bool owner = false) {
    Member member;
    member.userId = userId;
    member.nickname = std::move(nickname);
    // Without a display name or username the member gets no profile at all, as in the rank tests,
    // where only ids, roles and ownership count.
    if (displayName || !username.isEmpty()) {
        User user;
        user.id = userId;
        user.username = username;
        user.displayName = std::move(displayName);
        member.profile = user;
    }
    for (const qint64 position : rolePositions) {
        Role role;
        // The id is derived from the position, so two members given position 5 hold the same role
        // "r5".
        role.id = QStringLiteral("r%1").arg(position);
        role.position = position;
        member.roles.append(role);
    }
    member.isOwner = owner;
    return member;
}

// Jane Doe by nickname, bob by username, Ann by display name under an empty nickname.
const QList<Member>& moderationRoster() {
    // Being static, the list is built once and stays alive, so the parser can be handed its
    // address. Ann's nickname is present but empty, which is not the same as the std::nullopt
    // given for bob.
    static const QList<Member> roster = {
        moderationMember(QStringLiteral("u-jane"), QStringLiteral("Jane Doe"), std::nullopt,
                         QStringLiteral("jdoe")),
        moderationMember(QStringLiteral("u-bob"), std::nullopt, std::nullopt, QStringLiteral("bob")),
        moderationMember(QStringLiteral("u-ann"), QString(), QStringLiteral("Ann"), QStringLiteral("ann_k")),
    };
    return roster;
}

// An empty expected value means the text is not a moderation command, as with "/roll 2d6". A
// refused command still has a value, with its errorKey set.
struct ParseCase {
    const char* text;
    bool withMembers;
    std::optional<ParsedModerationCommand> expected;
};

ParsedModerationCommand parsed(ModerationAction action, const char* target,
                               std::optional<std::chrono::microseconds> duration, const char* reason,
                               std::optional<QString> error = std::nullopt) {
    return {action, QString::fromUtf8(target), duration, QString::fromUtf8(reason), std::move(error)};
}

// A refusal keeps the action and any target already read, but has no duration and an empty reason:
// "/timeout bob spam" keeps "bob" and drops "spam".
ParsedModerationCommand refused(ModerationAction action, const char* key, const char* target = "") {
    return parsed(action, target, std::nullopt, "", QString::fromUtf8(key));
}

using Moderation = ModerationAction;

// Without the roster an unquoted target ends at the first space, so "/ban Jane Doe" bans "Jane"
// for the reason "Doe"; with it, the known name is taken whole, even across several spaces. A
// timeout defaults to 10 minutes, a bare number counts as minutes, and both limits are included:
// 60s and 7d pass, 30s and 8d do not. For untimeout, "10m" is simply the reason.
TEST(ModerationCommandsTest, ParsesTheCommandsTheirTargetsDurationsAndReasons) {
    const ParseCase cases[] = {
        {"hello /kick bob", false, std::nullopt},
        {"/kickbob", false, std::nullopt},
        {"/roll 2d6", false, std::nullopt},
        {"/kick", false, refused(Moderation::kick, "cmd_needs_a_member")},
        {"/kick   ", false, refused(Moderation::kick, "cmd_needs_a_member")},
        {"/kick \"Jane Doe", false, refused(Moderation::kick, "cmd_needs_a_member")},
        {"/kick @", false, refused(Moderation::kick, "cmd_needs_a_member")},
        {"/kick \"\" rude", false, refused(Moderation::kick, "cmd_needs_a_member")},
        {"/kick \"Jane Doe\" being rude", false,
         parsed(Moderation::kick, "Jane Doe", std::nullopt, "being rude")},
        {"/ban @Jane Doe being rude", true, parsed(Moderation::ban, "Jane Doe", std::nullopt, "being rude")},
        {"/ban Jane Doe", false, parsed(Moderation::ban, "Jane", std::nullopt, "Doe")},
        {"/ban Jane   Doe", true, parsed(Moderation::ban, "Jane Doe", std::nullopt, "")},
        {"/ban nobody at all", true, parsed(Moderation::ban, "nobody", std::nullopt, "at all")},
        {"  /TIMEOUT bob 5m  ", false, parsed(Moderation::timeout, "bob", 5min, "")},
        {"/timeout bob", false, parsed(Moderation::timeout, "bob", 10min, "")},
        {"/timeout bob 90", false, parsed(Moderation::timeout, "bob", 90min, "")},
        {"/timeout bob 1H", false, parsed(Moderation::timeout, "bob", 1h, "")},
        {"/timeout bob 60s", false, parsed(Moderation::timeout, "bob", 1min, "")},
        {"/timeout bob 7d", false, parsed(Moderation::timeout, "bob", 7 * 24h, "")},
        {"/timeout @bob 10m spam and more", false,
         parsed(Moderation::timeout, "bob", 10min, "spam and more")},
        {"/timeout bob 30s", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob 8d", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob 0", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob spam", true, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob -5m", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob 10w", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        // A length far past the 64-bit range, and one whose product would wrap round to 4096 s.
        {"/timeout bob 99999999999999999999m", false,
         refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/timeout bob 136775988683104d", false, refused(Moderation::timeout, "cmd_bad_duration", "bob")},
        {"/untimeout bob 10m", false, parsed(Moderation::untimeout, "bob", std::nullopt, "10m")},
        {"/unban 0f8e2d4c-1b3a-4c5d-9e6f-7a8b9c0d1e2f", false,
         parsed(Moderation::unban, "0f8e2d4c-1b3a-4c5d-9e6f-7a8b9c0d1e2f", std::nullopt, "")},
    };
    for (const ParseCase& c : cases) {
        const std::optional<ParsedModerationCommand> got =
            parseModerationCommand(QString::fromUtf8(c.text), c.withMembers ? &moderationRoster() : nullptr);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        // The mismatch above is reported without leaving the loop, so this check keeps an empty
        // optional from being read and lets the remaining rows run.
        if (got && c.expected) {
            EXPECT_EQ(got->action, c.expected->action) << c.text;
            EXPECT_EQ(got->target, c.expected->target) << c.text;
            EXPECT_EQ(got->duration, c.expected->duration) << c.text;
            EXPECT_EQ(got->reason, c.expected->reason) << c.text;
            EXPECT_EQ(got->errorKey, c.expected->errorKey) << c.text;
        }
    }
}

// The seven-day limit is not applied at this level: a length that the timeout command would refuse
// is still returned here, as long as it fits in 64-bit microseconds.
TEST(ModerationCommandsTest, DurationsFitTheMicrosecondRangeOrAreNone) {
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral(" 2H ")), std::chrono::microseconds(2h));
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("15")), std::chrono::microseconds(15min));
    // This is the largest whole number of minutes that fits. Times 60,000,000 it gives
    // 9,223,372,036,800,000,000, just under the 64-bit maximum of 9,223,372,036,854,775,807, and
    // one more minute goes past it.
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("153722867280m")),
              std::chrono::microseconds(153722867280LL * 60'000'000));
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("153722867281m")), std::nullopt) << "one more overflows";
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("136775988683104d")), std::nullopt);
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("1.5h")), std::nullopt);
    EXPECT_EQ(parseTimeoutDuration(QStringLiteral("١٠m")), std::nullopt) << "ASCII digits only";
}

// Names are compared without regard to case or surrounding spaces, but as a whole: "jane" does not
// find "Jane Doe". An empty text finds nobody, even though Ann's nickname is empty.
TEST(ModerationCommandsTest, AMemberIsNamedByIdNicknameUsernameOrShownNameAndOnlyOnce) {
    const QList<Member>& roster = moderationRoster();
    const auto named = [&](const char* text) {
        const std::optional<Member> member = findMemberNamed(roster, QString::fromUtf8(text));
        return member ? member->userId : QStringLiteral("none");
    };
    EXPECT_EQ(named("U-BOB"), "u-bob");
    EXPECT_EQ(named(" jane doe "), "u-jane");
    EXPECT_EQ(named("JDOE"), "u-jane");
    EXPECT_EQ(named("ann"), "u-ann") << "an empty nickname falls back to the display name";
    EXPECT_EQ(named("ann_k"), "u-ann");
    EXPECT_EQ(named(""), "none");
    EXPECT_EQ(named("jane"), "none");

    QList<Member> twins = roster;
    // The new nickname "Bob" collides with the other member's username "bob". An ambiguous name
    // must give no member rather than the first one found, while the user id still singles one
    // out.
    twins.append(moderationMember(QStringLiteral("u-bob2"), QStringLiteral("Bob")));
    EXPECT_EQ(findMemberNamed(twins, QStringLiteral("bob")), std::nullopt) << "two members called bob";
    EXPECT_EQ(findMemberNamed(twins, QStringLiteral("u-bob2"))->userId, "u-bob2");
    // An id written as 32 hex digits without hyphens counts as well.
    EXPECT_TRUE(looksLikeAnAccountId(QStringLiteral("0f8e2d4c1b3a4c5d9e6f7a8b9c0d1e2f")));
    EXPECT_FALSE(looksLikeAnAccountId(QStringLiteral("bob")));
}

// Who may act on whom: the command's right or Administrator, never oneself or the owner, and
// below the owner only on members whose highest role is lower than one's own.
TEST(ModerationCommandsTest, TheRightAndTheRoleRanksDecideWhoMayBeActedOn) {
    struct Case {
        const char* name;
        // These are permission bits. In the rows, 0x40000 allows timeout and untimeout but not
        // kick, 0x40 is Administrator, and 0x20 grants none of the actions tried with it.
        qint64 permissions;
        bool ownerActs;
        QString target;
        ModerationAction action;
        bool allowed;
    };
    // The acting member must stay first, because the loop sets ownership on index 0. The highest
    // role is what counts: u-low ranks 3 and u-high ranks 9 against the actor's 5, and u-plain has
    // no role at all.
    const QList<Member> members = {
        moderationMember(QStringLiteral("u-me"), {}, {}, {}, {5}),
        moderationMember(QStringLiteral("u-low"), {}, {}, {}, {2, 3}),
        moderationMember(QStringLiteral("u-peer"), {}, {}, {}, {5}),
        moderationMember(QStringLiteral("u-high"), {}, {}, {}, {1, 9}),
        moderationMember(QStringLiteral("u-plain")),
        moderationMember(QStringLiteral("u-owner"), {}, {}, {}, {}, true),
    };
    const Case cases[] = {
        {"a lower member", 0x40000, false, "u-low", Moderation::timeout, true},
        {"a member without roles", 0x40000, false, "u-plain", Moderation::untimeout, true},
        {"an equal rank", 0x40000, false, "u-peer", Moderation::timeout, false},
        {"a higher rank", 0x40, false, "u-high", Moderation::ban, false},
        {"oneself", 0x40, false, "u-me", Moderation::kick, false},
        {"the owner", 0x40, false, "u-owner", Moderation::kick, false},
        {"without the right", 0x20, false, "u-low", Moderation::timeout, false},
        {"kick needs Manage Members", 0x40000, false, "u-low", Moderation::kick, false},
        {"Administrator holds every right", 0x40, false, "u-low", Moderation::kick, true},
        {"the owner outranks everyone", 0x20, true, "u-high", Moderation::ban, true},
    };
    for (const Case& c : cases) {
        // Each row works on its own copy, so making the actor the owner in one row does not carry
        // over to the next.
        QList<Member> roster = members;
        roster[0].isOwner = c.ownerActs;
        // The search result is dereferenced unchecked, so a new row must name a user id that is in
        // the list above.
        const Member target = *std::find_if(roster.cbegin(), roster.cend(),
                                            [&](const Member& m) { return m.userId == c.target; });
        // The actor is passed as an id and permission bits only; rank and ownership have to come
        // from the roster. In the last row that ownership allows a ban on rank 9 from rank 5,
        // without the permission bit.
        EXPECT_EQ(mayModerate({QStringLiteral("u-me"), c.permissions}, c.action, target, roster), c.allowed)
            << c.name;
    }
}

} // namespace
