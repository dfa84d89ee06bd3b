/*
 * Opens the join preview inside a Navigator and drives it by its widgets' object names, with the
 * test server acting both as the core server that lists servers and as the community being joined.
 * Each fixture test first shapes that server's state, then opens a link's slug, waits for loading
 * to end, clicks, and checks the screen, the navigation stack and the server's records.
 * PendingJoin is static state that carries a join across the sign-in gate, so tests check what is
 * left in it and teardown clears it. The last tests call the screen's static text and visibility
 * rules directly, and an optional one saves a picture.
 */
#include "core/api/api_exception.h"
#include "core/l10n/translations.h"
#include "core/services/pending_join.h"
#include "core/utils/navigator.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/login_screen.h"
#include "features/home/models/home_state.h"
#include "features/home/screens/home_screen.h"
#include "features/servers/screens/join_preview_screen.h"
#include "tests/features/auth/auth_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Adds a navigation stack and core server listings to the sign-in fixture. A test that never calls
// signIn runs signed out.
class JoinPreviewScreenTest : public belmiq::testing::SignInTest {
protected:
    void TearDown() override {
        // PendingJoin outlives the test, so a slug left here would be picked up by the next test's
        // sign-in gate.
        PendingJoin::clear();
        // The pages go while the base fixture is still up, because their widgets may use its
        // services until they are destroyed.
        pages.reset();
        // Requests still on their way use this test's clock when they finish: let them land.
        waitUntil([] { return false; }, 300);
        // CoreHealth is shared by the whole process, so a check begun in this test is given time
        // to reach its answer before the base fixture is taken down.
        waitUntil(
            [] { return CoreHealth::instance().state().value().reachability != CoreReachability::checking; });
        SignInTest::TearDown();
    }

    // A server the core server lists under `slug`, on this devserver as its community.
    static QString addServer(const std::string& slug, Json extra = Json::object()) {
        // Static, so ids keep counting across the tests in one process (join-1, join-2, ...) and
        // two tests never list the same id.
        static int counter = 0;
        const std::string id = "join-" + std::to_string(++counter);
        Json record = {
            {"id", id}, {"name", "Server " + slug}, {"slug", slug}, {"api_url", coreUrl().toStdString()}};
        // Fields in extra replace the defaults of the same name: passing {"api_url", ""} turns the
        // devserver address into an empty one.
        record.update(extra);
        server().state().servers.push_back(record);
        return QString::fromStdString(id);
    }

    // Starts a new stack with the preview as its only page. The returned pointer is a plain one:
    // once a join or sign-in replaces the stack, a test should look through pages or a QPointer
    // instead.
    JoinPreviewScreen* open(const QString& slug, std::optional<QString> code = std::nullopt,
                            std::optional<QString> channel = std::nullopt) {
        pages = std::make_unique<Navigator>();
        auto* preview = new JoinPreviewScreen(slug, std::move(code), std::move(channel));
        pages->push(preview);
        return preview;
    }
    // Gives null when no child has both this name and type T, so a misspelt name crashes at the
    // arrow instead of failing an expectation.
    template <typename T = QWidget> T* find(const char* name) const {
        return pages->findChild<T*>(QString::fromLatin1(name));
    }
    // Both halves matter: depth 1 rules out a gate pushed on top of the preview, and the cast
    // rules out a preview that is still the only page.
    bool replacedBySignInGate() const { return pages->depth() == 1 && qobject_cast<AuthGate*>(pages->top()); }
    // Reads the server's own list for the user, not the client's copy, so true means the join
    // really reached the core server.
    bool listed(const QString& userId, const QString& serverId) {
        for (const Json& entry : server().state().serverLists[userId.toStdString()])
            if (entry.value("server_id", "") == serverId.toStdString())
                return true;
        return false;
    }

    std::unique_ptr<Navigator> pages;
};

TEST_F(JoinPreviewScreenTest, ASignedInJoinOfAPublicServerOpensItAndTheLinksChannelInAFreshHome) {
    const QString userId = signIn(freshEmail("joiner"));
    const QString id = addServer("open-pub", {{"is_public", true},
                                              {"online_count", 2},
                                              {"description", "  Board games  "},
                                              {"is_official", true}});
    // The public flag opens the join without a code, and the channel has to survive the trip
    // through the sign-in gate.
    JoinPreviewScreen* preview = open("open-pub", std::nullopt, QStringLiteral("chan-7"));
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    EXPECT_EQ(find<QLabel>("join_preview_name")->text(), "Server open-pub");
    // The stack is never shown here, so isVisible would be false for every widget. isVisibleTo
    // asks whether the label would show if the preview did.
    EXPECT_TRUE(find("join_preview_verified")->isVisibleTo(preview));
    EXPECT_TRUE(find("join_preview_online")->isVisibleTo(preview));
    EXPECT_EQ(find<QLabel>("join_preview_description")->text(), "Board games");
    EXPECT_FALSE(find("join_invite_only")->isVisibleTo(preview)) << "a public server asks for no code";
    EXPECT_FALSE(find("join_login_to_join")->isVisibleTo(preview));
    auto* join = find<QPushButton>("join_main_button");
    EXPECT_EQ(join->text(), l10n::tr("join_accept"));
    ASSERT_TRUE(join->isEnabled());

    QTest::mouseClick(join, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return replacedBySignInGate(); }));
    EXPECT_TRUE(listed(userId, id));
    // The join is finished, so nothing may stay behind that would bring the preview up again.
    EXPECT_FALSE(PendingJoin::slug());
    // The sign-in gate's home took the joined server and opens it with the link's channel.
    auto* home = pages->findChild<HomeScreen*>();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(PendingJoin::joinedServerId());
    // Selection follows once the new home has loaded its servers, hence the wait, while the joined
    // id above is already taken by then.
    EXPECT_TRUE(waitUntil([&] { return home->state().selectedServerId() == id; }));
}

TEST_F(JoinPreviewScreenTest, AMemberGoesStraightToTheServerWithoutSeeingThePreview) {
    const QString userId = signIn(freshEmail("member"));
    const QString id = addServer("mine", {{"is_public", true}});
    // Membership is written straight into the server's list, so the screen can only learn of it by
    // asking and no join takes place.
    server().state().serverLists[userId.toStdString()] =
        Json::array({{{"server_id", id.toStdString()}, {"position", 0}}});
    JoinPreviewScreen* preview = open("mine");
    // Replacing the stack may delete the preview, and the QPointer turns null when that happens.
    // Either outcome passes: gone, or still there and loading.
    QPointer<JoinPreviewScreen> shown(preview);
    ASSERT_TRUE(waitUntil([&] { return replacedBySignInGate(); }));
    EXPECT_FALSE(shown && !shown->isLoading()) << "the spinner stayed until the stack was replaced";
    EXPECT_TRUE(waitUntil([&] {
        auto* home = pages->findChild<HomeScreen*>();
        return home && home->state().selectedServerId() == id;
    }));
}

TEST_F(JoinPreviewScreenTest, APrivateServerWaitsForACodeAndOneWithoutAddressIsNotDeployedYet) {
    signIn(freshEmail("private"));
    // Private makes the code field appear, and the empty address stops the join later, so one
    // listing covers both rules.
    addServer("hidden", {{"is_public", false}, {"api_url", ""}});
    JoinPreviewScreen* preview = open("hidden");
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    ASSERT_TRUE(find("join_invite_only")->isVisibleTo(preview));
    auto* join = find<QPushButton>("join_main_button");
    EXPECT_FALSE(join->isEnabled());
    find<QLineEdit>("join_code_field")->setText("   ");
    EXPECT_FALSE(join->isEnabled()) << "blanks are no code";
    find<QLineEdit>("join_code_field")->setText(" K1 ");
    ASSERT_TRUE(join->isEnabled());
    // The counter may already hold joins from earlier tests, so the check compares before and
    // after instead of expecting zero.
    const int joins = server().api().requestCount("POST /members/join");
    QTest::mouseClick(join, Qt::LeftButton);
    // Read right after the click with no wait: a missing address must be refused on the spot,
    // before any request starts.
    EXPECT_EQ(preview->error(), "This server is not deployed yet.");
    EXPECT_FALSE(preview->isJoining());
    EXPECT_TRUE(find("join_error")->isVisibleTo(preview));
    EXPECT_EQ(server().api().requestCount("POST /members/join"), joins);
}

TEST_F(JoinPreviewScreenTest, AWrongCodeShowsTheRefusalAndLeavesTheFormAsItWas) {
    signIn(freshEmail("wrong-code"));
    addServer("coded", {{"is_public", false}});
    JoinPreviewScreen* preview = open("coded", QStringLiteral("NOPE"));
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    auto* join = find<QPushButton>("join_main_button");
    ASSERT_TRUE(join->isEnabled()) << "the link's code fills the field";
    QTest::mouseClick(join, Qt::LeftButton);
    // The error is part of the condition because "not joining" alone is also true before the join
    // has begun.
    ASSERT_TRUE(waitUntil([&] { return !preview->isJoining() && preview->error(); }));
    EXPECT_EQ(preview->error(), l10n::tr("invalid_invite_code"));
    // Code, button and page stay as they were, so the user can correct the code and press again.
    EXPECT_EQ(find<QLineEdit>("join_code_field")->text(), "NOPE");
    EXPECT_TRUE(join->isEnabled());
    EXPECT_EQ(pages->top(), preview);
}

TEST_F(JoinPreviewScreenTest, AnUnknownLinkShowsTheErrorViewWhoseContinueLeavesForTheSignInGate) {
    signIn(freshEmail("unknown"));
    // All three values are filled in first, so finding them empty at the end proves that Continue
    // cleared them.
    PendingJoin::set("no-such-server", "c1", "K");
    JoinPreviewScreen* preview = open("no-such-server");
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    ASSERT_TRUE(find("join_preview_error")->isVisibleTo(preview));
    EXPECT_EQ(find<QLabel>("join_preview_error_text")->text(), l10n::tr("join_link_invalid"));
    QTest::mouseClick(find<QPushButton>("join_continue"), Qt::LeftButton);
    // No wait here either: Continue has nothing to ask a server and swaps the stack within the
    // click.
    EXPECT_TRUE(replacedBySignInGate());
    EXPECT_FALSE(PendingJoin::slug());
    EXPECT_FALSE(PendingJoin::inviteCode());
    EXPECT_FALSE(PendingJoin::channelId());
}

TEST_F(JoinPreviewScreenTest, SignedOutTheSignInButtonKeepsTheJoinWithItsTrimmedCodeAndChannel) {
    addServer("later", {{"is_public", false}});
    JoinPreviewScreen* preview = open("later", QStringLiteral("LINKCODE"), QStringLiteral("chan-2"));
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    EXPECT_EQ(find<QPushButton>("join_main_button")->text(), l10n::tr("join_as_guest"));
    auto* signInButton = find<QPushButton>("join_login_to_join");
    ASSERT_TRUE(signInButton->isVisibleTo(preview));
    // The typed text replaces the link's LINKCODE, and the kept code is the trimmed one: "  TYPED
    // " becomes "TYPED".
    find<QLineEdit>("join_code_field")->setText("  TYPED ");
    QTest::mouseClick(signInButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return replacedBySignInGate(); }));
    EXPECT_EQ(PendingJoin::slug(), "later");
    EXPECT_EQ(PendingJoin::inviteCode(), "TYPED");
    EXPECT_EQ(PendingJoin::channelId(), "chan-2");
    EXPECT_NE(pages->findChild<LoginScreen*>(), nullptr);
}

TEST_F(JoinPreviewScreenTest, AGuestRefusedByTheServerStaysSignedInOnThePreview) {
    server().community().membership.settings["allow_guest_join"] = false;
    // The invite is valid, so the refusal can only come from the guest setting and not from a bad
    // code.
    server().community().membership.invites["GUESTCODE"] = {{"code", "GUESTCODE"}, {"uses", 0}};
    addServer("no-guests", {{"is_public", false}});
    JoinPreviewScreen* preview = open("no-guests", QStringLiteral("GUESTCODE"));
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    QTest::mouseClick(find<QPushButton>("join_main_button"), Qt::LeftButton);
    // This click signs a guest in and then joins, which takes more round trips than the other
    // tests, so the wait gets 10 seconds.
    const bool settled = waitUntil([&] { return !preview->isJoining() && preview->error(); }, 10000);
    // Erased before the assertion, because a failing ASSERT_TRUE returns at once and would leave
    // guests barred for later tests.
    server().community().membership.settings.erase("allow_guest_join");
    ASSERT_TRUE(settled);
    EXPECT_EQ(preview->error(), l10n::tr("join_guests_not_allowed"));
    // The guest account made for this join is kept although the join failed, so a second try is
    // made as the same user.
    EXPECT_TRUE(tokens.isGuest());
    EXPECT_EQ(find<QPushButton>("join_main_button")->text(), l10n::tr("join_accept"))
        << "the view follows the sign-in";
    EXPECT_FALSE(find("join_login_to_join")->isVisibleTo(preview));
}

TEST(JoinPreviewTexts, EveryJoinOutcomeHasItsText) {
    // Success has no text at all. A failure with an empty message and one with no message both
    // fall back to the general text, and a full server names its limit only when it is known.
    const struct {
        JoinResult result;
        std::optional<QString> text;
    } cases[] = {
        {JoinOk{}, std::nullopt},
        {JoinFailed{QStringLiteral("Server says no")}, QStringLiteral("Server says no")},
        {JoinFailed{QString()}, l10n::tr("join_failed")},
        {JoinFailed{}, l10n::tr("join_failed")},
        {JoinRateLimited{}, l10n::tr("join_rate_limited")},
        {JoinGuestsNotAllowed{}, l10n::tr("join_guests_not_allowed")},
        {JoinFull{50}, l10n::trArgs("server_full_limit", {{"limit", "50"}})},
        {JoinFull{}, l10n::tr("server_full_message")},
        {JoinBanned{}, l10n::tr("banned_from_server_desc")},
        {JoinInviteInvalid{}, l10n::tr("invalid_invite_code")},
    };
    // The index printed on failure tells which alternative of JoinResult the failing row holds.
    for (const auto& c : cases)
        EXPECT_EQ(JoinPreviewScreen::joinResultText(c.result), c.text) << c.result.index();

    // An API error shows the server's own message, or the status code when that is empty: 500 with
    // "" gives the rejected text with "500". A network failure shows the general text, not its own
    // "down".
    EXPECT_EQ(JoinPreviewScreen::joinErrorText(std::make_exception_ptr(ApiException(403, "Banned here"))),
              "Banned here");
    EXPECT_EQ(JoinPreviewScreen::joinErrorText(std::make_exception_ptr(ApiException(500, ""))),
              l10n::trArgs("join_code_rejected", {{"code", "500"}}));
    EXPECT_EQ(JoinPreviewScreen::joinErrorText(std::make_exception_ptr(NetworkException("down"))),
              l10n::tr("join_failed"));
    // Anything else is a programming error and is thrown on, not hidden behind a friendly text.
    EXPECT_THROW(JoinPreviewScreen::joinErrorText(std::make_exception_ptr(std::runtime_error("bug"))),
                 std::runtime_error);
}

TEST(JoinPreviewTexts, TheEffectiveFlagWinsOverThePlainOneWhenItIsABoolean) {
    // Only a real boolean in is_public_effective decides. "yes" and null are passed over in favour
    // of is_public, and an empty preview counts as private, so a code is asked for.
    const struct {
        Json preview;
        bool open;
    } cases[] = {
        {{{"is_public_effective", false}, {"is_public", true}}, false},
        {{{"is_public_effective", true}, {"is_public", false}}, true},
        {{{"is_public", true}}, true},
        {{{"is_public_effective", "yes"}, {"is_public", true}}, true},
        {{{"is_public_effective", nullptr}, {"is_public", false}}, false},
        {Json::object(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPreviewScreen::effectivelyPublic(c.preview), c.open) << c.preview.dump();
}

} // namespace

namespace {

// A picture of the preview, for looking at it: set BELMIQ_SHOTS_DIR.
TEST_F(JoinPreviewScreenTest, PictureOfThePreview) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    addServer("shot",
              {{"is_public", false},
               {"online_count", 12},
               {"member_count", 348},
               {"is_official", true},
               {"description", "Weekly board game nights, tournaments and a very patient rules lawyer."}});
    JoinPreviewScreen* preview = open("shot", QStringLiteral("K1"));
    // Unlike the other tests, this one shows the stack, at a fixed size so that pictures can be
    // compared.
    pages->resize(1000, 700);
    pages->show();
    ASSERT_TRUE(waitUntil([&] { return !preview->isLoading(); }));
    // The condition is never true, so this just runs the event loop for 200 ms and lets layout and
    // painting settle.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(pages->grab().save(folder + QStringLiteral("/join_preview.png")));
}

} // namespace
