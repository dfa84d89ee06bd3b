/*
 * Checks the path from typed text to mention suggestions. mentionQueryBefore finds the name being
 * typed after an at sign, and matchMentionSuggestions filters and orders the candidates for it.
 * Two further functions work on members: mentionNameOf picks the name to use, and mentionSignature
 * condenses a member list into a string that changes when the members or their names do.
 */
#include "features/chat/utils/mention_cache.h"
#include "features/chat/utils/mention_query.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// The flag is true for roles and false for members. The order is mixed on purpose for the tests,
// so a result in the right order cannot come from the input order.
const QList<MentionSuggestion> kMentionCandidates = {
    {QStringLiteral("everyone"), true},   {QStringLiteral("Ada Lovelace"), false}, {QStringLiteral("bob"), false},
    {QStringLiteral("Moderators"), true}, {QStringLiteral("mod_bot"), false},      {QStringLiteral("Admin"), true},
};

struct QueryCase {
    const char* name;
    const char* head;
    // An empty string means that an at sign was typed with no name yet; std::nullopt means that no
    // mention is being typed.
    std::optional<const char*> query;
};

class MentionQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(MentionQueryTest, FindsTheNameBeingTyped) {
    const QueryCase& c = GetParam();
    // The candidates matter here because a name may contain a space: "ada Lo" is kept since "Ada
    // Lovelace" begins that way, ignoring case, while "bob is" begins no candidate.
    const std::optional<QString> query = mentionQueryBefore(QString::fromUtf8(c.head), kMentionCandidates);
    if (c.query)
        EXPECT_EQ(query, QString::fromUtf8(*c.query));
    else
        EXPECT_EQ(query, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MentionQueryTest,
    ::testing::Values(QueryCase{"a lone at sign", "@", ""}, QueryCase{"after text and a space", "hi @bo", "bo"},
                      QueryCase{"after a line break", "hi\n@Mod", "Mod"},
                      QueryCase{"glued to a word is an address", "mail me@host", std::nullopt},
                      QueryCase{"punctuation ends it", "@bob!", std::nullopt},
                      QueryCase{"a space into a known name", "@ada Lo", "ada Lo"},
                      QueryCase{"a space into no name", "@bob is", std::nullopt},
                      QueryCase{"a trailing space ends it", "@ada ", std::nullopt},
                      QueryCase{"no at sign", "hello", std::nullopt}),
    NamedCase());

struct MatchCase {
    const char* name;
    const char* query;
    QStringList names;
};

class MentionMatchTest : public ::testing::TestWithParam<MatchCase> {};

// Prefix matches come before matches inside a name, members before roles within each of these, and
// names by code unit last.
TEST_P(MentionMatchTest, OrdersPrefixesThenMembersThenNames) {
    const MatchCase& c = GetParam();
    QStringList names;
    for (const MentionSuggestion& match : matchMentionSuggestions(kMentionCandidates, QString::fromUtf8(c.query)))
        names << match.name;
    EXPECT_EQ(names, c.names);
}

// For "o" no name starts with the query, so the kind decides first: the members "Ada Lovelace",
// "bob" and "mod_bot", then the roles. "Moderators" precedes "everyone" because an upper-case M
// has a smaller code unit than a lower-case e. An empty query is a prefix of each name and so
// lists them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, MentionMatchTest,
    ::testing::Values(
        MatchCase{"empty query lists members first then roles by code unit",
                  "",
                  {"Ada Lovelace", "bob", "mod_bot", "Admin", "Moderators", "everyone"}},
        MatchCase{"prefix before infix whatever the kind", "mod", {"mod_bot", "Moderators"}},
        MatchCase{"case is ignored", "ADA", {"Ada Lovelace"}},
        MatchCase{"infix matches", "o", {"Ada Lovelace", "bob", "mod_bot", "Moderators", "everyone"}},
        MatchCase{"nothing matches", "zed", {}}),
    NamedCase());

TEST(MentionMatchLimitTest, KeepsTheFirstEight) {
    QList<MentionSuggestion> many;
    // The ten names are added from user9 down to user0, so getting user0 to user7 shows that the
    // list is sorted before it is cut.
    for (int i = 9; i >= 0; --i)
        many.append({QStringLiteral("user%1").arg(i), false});
    const QList<MentionSuggestion> matches = matchMentionSuggestions(many, QStringLiteral("user"));
    ASSERT_EQ(matches.size(), kMaxMentionMatches);
    EXPECT_EQ(matches.first().name, QStringLiteral("user0"));
    EXPECT_EQ(matches.last().name, QStringLiteral("user7"));
}

Member mentionMember(const QString& userId, std::optional<QString> nickname, std::optional<QString> displayName,
                     QString username) {
    Member member;
    member.id = QStringLiteral("mem-") + userId;
    member.userId = userId;
    member.nickname = std::move(nickname);
    // The member gets a profile only when there is something to put in it. With neither name the
    // profile stays unset, which is the case that reaches the lookup of known names.
    if (displayName || !username.isEmpty()) {
        User profile;
        profile.id = userId;
        profile.username = std::move(username);
        profile.displayName = std::move(displayName);
        member.profile = profile;
    }
    return member;
}

TEST(MentionNameTest, FallsFromNicknameToProfileToKnownName) {
    const KnownNameLookup known = [](const QString& id) -> std::optional<QString> {
        // Only u3 is known, so the same bare member falls back to "Known" as u3 and has no name at
        // all as u4.
        return id == u"u3" ? std::optional(QStringLiteral("Known")) : std::nullopt;
    };
    EXPECT_EQ(mentionNameOf(mentionMember("u1", "Nick", "Display", "user"), known), QStringLiteral("Nick"));
    // QString() makes an optional that is set but empty. An empty nickname has to be passed over
    // like a missing one, and the same holds for the display name in the next check.
    EXPECT_EQ(mentionNameOf(mentionMember("u1", QString(), "Display", "user"), known), QStringLiteral("Display"));
    EXPECT_EQ(mentionNameOf(mentionMember("u1", std::nullopt, QString(), "user"), known), QStringLiteral("user"));
    EXPECT_EQ(mentionNameOf(mentionMember("u3", std::nullopt, std::nullopt, QString()), known), QStringLiteral("Known"));
    EXPECT_EQ(mentionNameOf(mentionMember("u4", std::nullopt, std::nullopt, QString()), known), std::nullopt);
}

TEST(MentionSignatureTest, IgnoresOrderButSeesEveryNameAndMember) {
    // With no known names, each part of the signature can come only from the members themselves.
    const KnownNameLookup none = [](const QString&) { return std::nullopt; };
    const Member ada = mentionMember("u1", "Ada", std::nullopt, "ada");
    const Member bob = mentionMember("u2", std::nullopt, std::nullopt, "bob");
    const QString signature = mentionSignature({ada, bob}, none);
    EXPECT_EQ(mentionSignature({bob, ada}, none), signature);
    EXPECT_NE(mentionSignature({ada}, none), signature);
    // Same members and ids, but the nickname of one differs, so comparing ids alone would not be
    // enough.
    EXPECT_NE(mentionSignature({mentionMember("u1", "Countess", std::nullopt, "ada"), bob}, none), signature);
    EXPECT_EQ(mentionSignature({}, none), QString());
}

} // namespace
