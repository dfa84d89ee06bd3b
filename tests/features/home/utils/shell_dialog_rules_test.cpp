/*
 * Checks the rules behind the server menu and the invite and join dialogs without opening any of
 * them. Server records are first reduced to menu facts, from which the row keys and the key for
 * leaving are derived. The invite tests follow an invite from the choice of one to reuse, through
 * the expiry of a new one, to the links shown for it. The join tests map each kind of refusal to
 * its text. Times are passed in, so no result depends on the real clock.
 */
#include "core/l10n/translations.h"
#include "core/utils/platform/share_links.h"
#include "features/home/utils/invite_links.h"
#include "features/home/utils/server_menu_entries.h"
#include "features/home/widgets/dialogs/server_add_menu.h"
#include "tests/support/case_name.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>

using namespace belmiq;
using belmiq::testing::NamedCase;

namespace {

// The two addresses stand for the two states the menu tells apart: a server that is still pending
// and one that is live.
constexpr char kPending[] = "https://pending-s9.local";
constexpr char kLive[] = "https://caves.example.net";

Server serverOwnedBy(const QString& owner, const QString& apiUrl) {
    Server server;
    server.id = QStringLiteral("s9");
    server.ownerId = owner;
    server.apiUrl = apiUrl;
    return server;
}

// The bits are the user's permission mask on the server. The expected keys are compared in order,
// so a row in the wrong place fails as well as a missing one.
struct MenuCase {
    std::string name;
    bool owner;
    const char* apiUrl;
    qint64 bits;
    bool selfHosted;
    QStringList expected;
    QString leaveKey;

    friend void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }
};

class ServerMenuEntriesTest : public ::testing::TestWithParam<MenuCase> {};

const QStringList kHead{"server_menu_profile", "server_menu_members"};
const QStringList kTail{"server_menu_notifications", "server_menu_leave"};

// The first two and last two rows are the same in every case, so a case states just what lies
// between them. The pending warning comes before even the head and is therefore added outside this
// function.
QStringList rows(QStringList middle) {
    return kHead + middle + kTail;
}

} // namespace

TEST_P(ServerMenuEntriesTest, ShowsTheRowsTheUserMayUse) {
    const MenuCase& c = GetParam();
    // The signed-in user is "me" in every case, so ownership follows from the owner id alone.
    const Server server = serverOwnedBy(c.owner ? QStringLiteral("me") : QStringLiteral("someone"),
                                        QString::fromLatin1(c.apiUrl));
    const ServerMenuFacts facts = serverMenuFactsOf(server, QStringLiteral("me"), c.bits, c.selfHosted);
    EXPECT_EQ(serverMenuEntryKeys(facts), c.expected);
    // Leaving has a key of its own because the same menu row leads to different wording for a
    // member, an owner and a self-hosted server.
    EXPECT_EQ(serverMenuLeaveKey(facts), c.leaveKey);
}

// Each permission is tried alone: 0x1000 adds the invite row, 0x800 the settings row, 0x40 both.
// The owner gets both with bits of 0, so ownership must not depend on the mask. A pending server
// loses sparks and mark read, a self-hosted one loses just sparks. There the forget key also wins
// over the owner's delete key. An empty address gives the rows of a live server.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerMenuEntriesTest,
    ::testing::Values(MenuCase{"a plain member", false, kLive, 0, false,
                               rows({"server_menu_sparks", "server_menu_mark_read"}), "leave_server"},
                      MenuCase{"create invite alone invites but does not manage", false, kLive, 0x1000, false,
                               rows({"server_menu_invite", "server_menu_sparks", "server_menu_mark_read"}),
                               "leave_server"},
                      MenuCase{"manage server alone manages but does not invite", false, kLive, 0x800, false,
                               rows({"server_menu_sparks", "server_menu_settings", "server_menu_mark_read"}),
                               "leave_server"},
                      MenuCase{"administrator does both", false, kLive, 0x40, false,
                               rows({"server_menu_invite", "server_menu_sparks", "server_menu_settings",
                                     "server_menu_mark_read"}),
                               "leave_server"},
                      MenuCase{"the owner does both whatever the bits", true, kLive, 0, false,
                               rows({"server_menu_invite", "server_menu_sparks", "server_menu_settings",
                                     "server_menu_mark_read"}),
                               "delete_server_on_leave_title"},
                      MenuCase{"the owner of a pending server is warned first", true, kPending, 0, false,
                               QStringList{"server_menu_pending_warning"} +
                                   rows({"server_menu_invite", "server_menu_settings"}),
                               "delete_server_on_leave_title"},
                      MenuCase{"a member of a pending server has no warning and no sparks or mark read",
                               false, kPending, 0, false, rows({}), "leave_server"},
                      MenuCase{"self-hosted: no sparks, and even the owner forgets", true, kLive, 0, true,
                               rows({"server_menu_invite", "server_menu_settings", "server_menu_mark_read"}),
                               "rivovur_forget_server"},
                      MenuCase{"a record without an address is not pending", false, "", 0, false,
                               rows({"server_menu_sparks", "server_menu_mark_read"}), "leave_server"}),
    NamedCase());

// The server's owner id is empty too, so a bare comparison with the empty user id would match and
// make a signed-out user the owner.
TEST(ServerMenuFactsTest, NobodyOwnsAServerWithoutASignedInUser) {
    const Server server = serverOwnedBy(QString(), QString::fromLatin1(kLive));
    EXPECT_FALSE(serverMenuFactsOf(server, std::nullopt, 0, false).owner);
    EXPECT_FALSE(serverMenuFactsOf(server, QString(), 0, false).owner) << "an empty owner id is nobody's";
}

namespace {

// The fixed present for the invite tests; expiry texts are built relative to it and it is passed
// to the code under test.
const QDateTime kNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The code also goes into the id, so invites with different codes are different records. The limit
// and the expiry stay optional, since an absent value and a 0 or empty one are separate cases
// below.
Invite invite(const QString& code, const QString& by, std::optional<qint64> maxUses,
              std::optional<QString> expires) {
    Invite made;
    made.id = QStringLiteral("inv-") + code;
    made.code = code;
    made.createdBy = by;
    made.maxUses = maxUses;
    made.expiresAt = std::move(expires);
    return made;
}

QString hoursFromNow(int hours) {
    // The cast widens before the multiplication, so the seconds are computed in 64 bits. 23 hours
    // gives "2026-03-02T11:00:00.000Z".
    return kNow.addSecs(qint64(hours) * 3600).toString(Qt::ISODateWithMs);
}

// Each case offers one candidate, so whether anything is picked says whether that candidate was
// accepted.
struct ReuseCase {
    std::string name;
    Invite candidate;
    bool reused;

    friend void PrintTo(const ReuseCase& c, std::ostream* out) { *out << c.name; }
};

class PickReusableInviteTest : public ::testing::TestWithParam<ReuseCase> {};

} // namespace

TEST_P(PickReusableInviteTest, ReusesOnlyTheUsersOwnOpenEndedInvites) {
    const ReuseCase& c = GetParam();
    const std::optional<Invite> picked = pickReusableInvite({c.candidate}, QStringLiteral("me"), kNow);
    EXPECT_EQ(picked.has_value(), c.reused);
}

// The candidates at 23 and 25 hours place the required remaining life between the two. An empty
// expiry means none and is accepted, but a text that does not parse is refused, since nothing
// shows how long the invite would last. A limit of 0 counts as unlimited, while 5 rules the invite
// out even though uses may be left.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickReusableInviteTest,
    ::testing::Values(
        ReuseCase{"no limit and no expiry", invite("a", "me", std::nullopt, std::nullopt), true},
        ReuseCase{"a limit of 0 is no limit", invite("a", "me", 0, std::nullopt), true},
        ReuseCase{"a limit of 5 is not reused", invite("a", "me", 5, std::nullopt), false},
        ReuseCase{"an empty expiry never expires", invite("a", "me", std::nullopt, QString()), true},
        ReuseCase{"expiring in 23 hours is too soon", invite("a", "me", std::nullopt, hoursFromNow(23)),
                  false},
        ReuseCase{"expiring in 25 hours is kept", invite("a", "me", std::nullopt, hoursFromNow(25)), true},
        ReuseCase{"an expiry that does not parse", invite("a", "me", std::nullopt, QStringLiteral("soon")),
                  false},
        ReuseCase{"somebody else's invite", invite("a", "you", std::nullopt, std::nullopt), false},
        ReuseCase{"an invite without a code", invite("", "me", std::nullopt, std::nullopt), false}),
    NamedCase());

// "limited" comes first but has a limit of 3, so the search must go on; "first" and "second" are
// equally good, and list order decides. An absent and an empty user id both match no invite.
TEST(PickReusableInviteOrderTest, TakesTheFirstUsableInListOrderAndNoneWithoutAUser) {
    const QList<Invite> invites{invite("limited", "me", 3, std::nullopt),
                                invite("first", "me", std::nullopt, std::nullopt),
                                invite("second", "me", std::nullopt, std::nullopt)};
    EXPECT_EQ(pickReusableInvite(invites, QStringLiteral("me"), kNow)->code, "first");
    EXPECT_FALSE(pickReusableInvite(invites, std::nullopt, kNow));
    EXPECT_FALSE(pickReusableInvite(invites, QString(), kNow));
}

TEST(NewInviteExpiryTest, IsSevenDaysAheadInUtcWithMilliseconds) {
    // The time is one hour ahead of UTC, so 23:30:05.042 becomes 22:30:05.042 before the seven
    // days are added. The odd 42 milliseconds show that the fraction is kept and padded to three
    // digits.
    const QDateTime now(QDate(2026, 3, 1), QTime(23, 30, 5, 42), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(newInviteExpiry(now), "2026-03-08T22:30:05.042Z");
}

namespace {

// Expected links may contain $WEB, which the test replaces with the app's base address at run
// time. An expectedOther of nullopt means that no second link is offered.
struct LinkCase {
    std::string name;
    QString slug;
    QString apiUrl;
    std::optional<QString> tier;
    bool isPublic;
    bool selfHosted;
    QString expectedLink;
    std::optional<QString> expectedOther;

    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }
};

class InviteLinkFormTest : public ::testing::TestWithParam<LinkCase> {};

} // namespace

TEST_P(InviteLinkFormTest, BuildsTheFormTheServerCallsFor) {
    const LinkCase& c = GetParam();
    Server server;
    server.slug = c.slug;
    server.apiUrl = c.apiUrl;
    server.tier = c.tier;
    server.isPublic = c.isPublic;
    // The last argument is used as the address in the self-hosted row alone, where its scheme and
    // trailing slash are gone: "home.example.org/Ab12".
    const InviteLinks links = inviteLinksFor(server, QStringLiteral("Ab12"), c.selfHosted,
                                             QStringLiteral("https://home.example.org/"));
    const QString web = appBaseUrl();
    // The case is const, so the placeholder is replaced in copies of both expected links.
    QString expected = c.expectedLink;
    expected.replace(QStringLiteral("$WEB"), web);
    EXPECT_EQ(links.inviteLink, expected);
    std::optional<QString> other = c.expectedOther;
    if (other)
        other->replace(QStringLiteral("$WEB"), web);
    EXPECT_EQ(links.otherLink, other);
    // The server has no effective flag set here, so the stored flag is the one that comes back.
    EXPECT_EQ(links.isPublic, c.isPublic);
}

// The code "Ab12" appears for private servers and is left out for public ones, which need none to
// join. A hosted address takes the main place, and the web link moves to the second row when there
// is a slug. The self-hosted row has the same slug and hosted tier as the public hosted one, yet
// uses neither, so that flag must be looked at first.
INSTANTIATE_TEST_SUITE_P(
    Cases, InviteLinkFormTest,
    ::testing::Values(LinkCase{"a private server's web link carries the code", "caves", "", std::nullopt,
                               false, false, "$WEB/j/caves?code=Ab12", std::nullopt},
                      LinkCase{"a public server's web link carries none", "caves", "", std::nullopt, true,
                               false, "$WEB/j/caves", std::nullopt},
                      LinkCase{"no slug and no hosted address gives no link", "", "https://c.example.net",
                               std::nullopt, false, false, "", std::nullopt},
                      LinkCase{"a public hosted server: its bare address, the web link beside it", "caves",
                               "https://caves.belmiq.app", QStringLiteral("hosted"), true, false,
                               "https://caves.belmiq.app", "$WEB/j/caves"},
                      LinkCase{"a private hosted server's address carries the code", "",
                               "https://caves.belmiq.app", QStringLiteral("hosted"), false, false,
                               "https://caves.belmiq.app/Ab12", std::nullopt},
                      LinkCase{"self-hosted: the server's address and the code, no second row", "caves",
                               "https://caves.belmiq.app", QStringLiteral("hosted"), false, true,
                               "home.example.org/Ab12", std::nullopt}),
    NamedCase());

// The last text contains the scheme but does not begin with it, so a plain search and replace
// would fail here.
TEST(InviteLinkFormTest2, TheSchemeComesOffOnlyAsExactLowerCaseHttps) {
    EXPECT_EQ(withoutScheme("https://a.example/x"), "a.example/x");
    EXPECT_EQ(withoutScheme("HTTPS://a.example"), "HTTPS://a.example");
    EXPECT_EQ(withoutScheme("http://a.example"), "http://a.example");
    EXPECT_EQ(withoutScheme("x https://a"), "x https://a");
}

// While the effective flag is unset the stored one counts; once set, even false overrides a stored
// true.
TEST(InvitePublicFlagTest, TheEffectiveFlagWinsOverTheStoredOne) {
    Server server;
    server.isPublic = true;
    EXPECT_TRUE(isPublicEffective(server));
    server.isPublicEffective = false;
    EXPECT_FALSE(isPublicEffective(server)) << "a listing ban makes it private in effect";
}

namespace {

// A key starting with "=" holds the literal text to expect; any other is a translation key, looked
// up with args.
struct JoinErrorCase {
    std::string name;
    JoinResult result;
    QString key;
    belmiq::l10n::TrArgs args;

    friend void PrintTo(const JoinErrorCase& c, std::ostream* out) { *out << c.name; }
};

class JoinErrorTextTest : public ::testing::TestWithParam<JoinErrorCase> {};

} // namespace

TEST_P(JoinErrorTextTest, NamesWhyTheJoinWasRefused) {
    const JoinErrorCase& c = GetParam();
    // For "=Server is paused" the first character is dropped and the rest compared as it is. The
    // other rows go through the translations, so the test does not depend on the wording.
    const QString expected = c.key.startsWith(u'=') ? c.key.mid(1) : l10n::trArgs(c.key, c.args);
    EXPECT_EQ(joinErrorText(c.result), expected);
}

// The server's own reason is shown unchanged, but an absent and an empty one both fall back to the
// general message. A full server uses the text with a number when the limit is known, and 50
// arrives as the text "50"; without one another key is used, so no placeholder is left unfilled.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinErrorTextTest,
    ::testing::Values(
        JoinErrorCase{"a failure with the server's reason",
                      JoinFailed{QStringLiteral("Server is paused")},
                      "=Server is paused",
                      {}},
        JoinErrorCase{"a failure without a reason", JoinFailed{}, "join_failed", {}},
        JoinErrorCase{"an empty reason counts as none", JoinFailed{QString()}, "join_failed", {}},
        JoinErrorCase{"rate limited", JoinRateLimited{}, "join_rate_limited", {}},
        JoinErrorCase{"guests refused", JoinGuestsNotAllowed{}, "join_guests_not_allowed", {}},
        JoinErrorCase{
            "full with its limit", JoinFull{50}, "server_full_limit", {{QStringLiteral("limit"), "50"}}},
        JoinErrorCase{"full without a limit", JoinFull{}, "server_full_message", {}},
        JoinErrorCase{"banned", JoinBanned{}, "banned_from_server_desc", {}},
        JoinErrorCase{"an invalid invite", JoinInviteInvalid{}, "invalid_invite_code", {}}),
    NamedCase());
