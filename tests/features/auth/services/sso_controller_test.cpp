/*
 * Tests the sign-in through a browser, first the PKCE helpers and then whole flows. SsoController
 * opens the authorization page, waits on a loopback address for the redirect and exchanges the
 * code it brings for a session. Env points both the page and the exchange at the fixture's server,
 * and FakeBrowser takes the place of the real browser, so it has to exist before runFlow is
 * called. The cases judge a flow by the recorded busy and message calls, the client's tokens and
 * the server's count of exchanges.
 */
#include "core/api/token_manager.h"
#include "core/config/env.h"
#include "core/l10n/translations.h"
#include "features/auth/services/loopback_redirect.h"
#include "features/auth/services/sso_controller.h"
#include "features/auth/services/sso_pkce.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"
#include "tests/support/wait.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QWidget>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::FakeBrowser;
using belmiq::testing::waitUntil;

namespace {

// A published pair fixes the exact encoding: base64url without padding, so the result has a "-"
// where plain base64 would have a "+".
TEST(SsoPkce, TheChallengeOfTheRfcExampleVerifier) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceCodeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(SsoPkce, NoncesAreThirtyTwoLowerCaseHexDigitsAndDiffer) {
    // \z matches only at the very end, where $ would also let a trailing newline through.
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}\\z"));
    const QString first = generateSsoNonce();
    EXPECT_TRUE(hex.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, generateSsoNonce());
}

TEST(SsoPkce, TheAuthorizationUrlCarriesItsKeysInOrder) {
    const QUrl url = ssoAuthorizationUrl(QUrl("https://idp.example/auth"), "client 1", "http://127.0.0.1:5000",
                                         "challenge", "state-1");
    // queryItems() keeps the order of the URL, so comparing the lists checks the order as well as
    // the names.
    QStringList keys;
    for (const auto& [key, value] : QUrlQuery(url).queryItems())
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                 "code_challenge_method", "state"}));
    // FullyDecoded gives the values back as they went in, with no percent escapes left to upset
    // the comparison.
    EXPECT_EQ(QUrlQuery(url).queryItemValue("scope", QUrl::FullyDecoded), "openid email profile");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("redirect_uri", QUrl::FullyDecoded), "http://127.0.0.1:5000");
}

class SsoFlowTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        // The base SetUp comes first, because the settings below are built from the server's
        // address and client credentials.
        SignInTest::SetUp();
        const QString base = coreUrl();
        // The desktop client id is empty, so the general one is used for the page and the exchange.
        Env::instance().loadFromText("CORE_SERVER_URL=" + base + "\nGOOGLE_DESKTOP_CLIENT_ID=\nGOOGLE_CLIENT_ID=" +
                                     server().signIn().ssoClientId + "\nGOOGLE_DESKTOP_CLIENT_SECRET=" +
                                     server().signIn().ssoClientSecret + "\nGOOGLE_AUTH_ENDPOINT=" + base +
                                     "/_sso/authorize\nGOOGLE_TOKEN_ENDPOINT=" + base + "/_sso/token\n");
        server().signIn().ssoEmail = freshEmail("sso");
    }
    void TearDown() override {
        // Env is shared by the whole process, so these endpoints are cleared before another test
        // can read them.
        Env::instance().clear();
        SignInTest::TearDown();
    }

    // Busy and message are filled in here and replace whatever `extra` holds for them, so a case
    // passes only the other callbacks. The lambdas keep `this`, so the controller must not call
    // back after the fixture is gone.
    std::shared_ptr<SsoController> controller(SsoMode mode, SsoController::Callbacks extra = {}) {
        SsoController::Callbacks callbacks = std::move(extra);
        callbacks.busy = [this](bool value) { busy.append(value); };
        callbacks.message = [this](std::optional<QString> text) { messages.append(text); };
        return SsoController::create(&host, mode, std::move(callbacks));
    }

    QWidget host;
    // Both lists keep the calls in order: {true, false} means that busy went on once and off once,
    // and an empty entry in messages means that the text was cleared.
    QList<bool> busy;
    QList<std::optional<QString>> messages;
};

TEST_F(SsoFlowTest, TheBrowserFlowSignsInWithBothSocketsConnected) {
    FakeBrowser browser;
    const int exchanges = server().signIn().tokenRequests;
    // The temporary shared_ptr lasts to the end of this statement, which keeps the controller
    // alive until the awaited flow is over.
    awaitTask(controller(SsoMode::signIn)->runFlow("google"));

    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery page(browser.opened.first());
    EXPECT_EQ(page.queryItemValue("client_id"), server().signIn().ssoClientId);
    EXPECT_TRUE(page.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
    EXPECT_EQ(server().signIn().tokenRequests, exchanges + 1);
    EXPECT_TRUE(tokens.hasAccessToken());
    EXPECT_EQ(tokens.currentEmail(), server().signIn().ssoEmail);
    EXPECT_TRUE(bothSocketsConnected());
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(messages, (QList<std::optional<QString>>{std::nullopt})) << "only the clearing at the start";
}

TEST_F(SsoFlowTest, AReplayedRedirectOfAnEarlierFlowIsRefusedWithoutATokenExchange) {
    FakeBrowser browser;
    awaitTask(controller(SsoMode::signIn)->runFlow("google"));
    // The flow ends as the redirect reaches the app; the browser lands once it is answered.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return browser.landed.size() == 1; }));
    const QUrl earlier = browser.landed.first();
    awaitTask(tokens.clearTokens());

    // The next flow's browser is sent the earlier answer (its code and state) instead.
    browser.rewrite = [earlier](QUrl page) {
        // The old query is put on the new flow's own redirect address, so the answer reaches the
        // listener that is waiting and only its contents belong to the earlier flow.
        QUrl replay(QUrlQuery(page).queryItemValue("redirect_uri", QUrl::FullyDecoded));
        replay.setQuery(earlier.query());
        return replay;
    };
    const int exchanges = server().signIn().tokenRequests;
    // Drops the first flow's messages, so the last one read below belongs to the second.
    messages.clear();
    awaitTask(controller(SsoMode::signIn)->runFlow("google"));

    // An unchanged count shows that the redirect was turned down before its code went to the token
    // endpoint.
    EXPECT_EQ(server().signIn().tokenRequests, exchanges);
    EXPECT_FALSE(tokens.hasAccessToken());
    EXPECT_EQ(messages.last(), l10n::tr("sso_error"));
    EXPECT_EQ(busy.last(), false);
}

TEST_F(SsoFlowTest, NoRedirectWithinFiveMinutesIsACancellationWithoutMessage) {
    FakeBrowser browser;
    // With an empty URL the browser goes nowhere, so no redirect arrives and only the clock can
    // end the flow.
    browser.rewrite = [](QUrl) { return QUrl(); };
    // Kept in a variable because the flow is awaited in a later statement, and the controller has
    // to last until then.
    std::shared_ptr<SsoController> sso = controller(SsoMode::signIn);
    QCoro::Task<> flow = sso->runFlow("google");
    // The page must be open before the clock moves, or the time could pass before the five-minute
    // wait has begun.
    waitUntil([&] { return browser.opened.size() == 1; });
    // Stops at 299'999 ms. The short wait after it gives a flow that ends too early the time to
    // show it, and the last millisecond then completes the 300'000.
    clock.advance(300'000 - 1);
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(busy, (QList<bool>{true})) << "still waiting";
    clock.advance(1);
    awaitTask(std::move(flow));
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(messages, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_FALSE(tokens.hasAccessToken());
}

TEST_F(SsoFlowTest, ARefusedCodeEndsInTheTokenStatus) {
    FakeBrowser browser;
    const QString realSecret = server().signIn().ssoClientSecret;
    // Changed after SetUp gave the client the real secret, so the redirect still works and it is
    // the exchange that is refused. The real one is put back as soon as the flow is over.
    server().signIn().ssoClientSecret = "another-secret";
    awaitTask(controller(SsoMode::signIn)->runFlow("google"));
    server().signIn().ssoClientSecret = realSecret;
    EXPECT_EQ(messages.last(), l10n::tr("sso_error"));
    EXPECT_FALSE(tokens.hasAccessToken());
}

TEST_F(SsoFlowTest, UpgradingAGuestWhoseIdentityHasAnAccountOffersThatAccount) {
    FakeBrowser browser;
    server().auth().signIn(server().signIn().ssoEmail); // the identity already has an account
    signInGuest();
    std::optional<SsoAccountExists> offered;
    SsoController::Callbacks callbacks;
    callbacks.accountExists = [&offered](SsoAccountExists exists) -> QCoro::Task<> {
        offered = std::move(exists);
        co_return;
    };
    const std::shared_ptr<SsoController> sso = controller(SsoMode::upgradeGuest, std::move(callbacks));
    awaitTask(sso->runFlow("google"));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->maskedEmail, server().signIn().ssoEmail.left(1) + "***@example.com");
    // The offer alone changes nothing. The guest session stays until signInInstead() gives a pair
    // of tokens and the caller stores it with setTokens.
    EXPECT_TRUE(tokens.isGuest());

    const std::optional<SsoTokenPair> pair = awaitTask(offered->signInInstead());
    ASSERT_TRUE(pair);
    awaitTask(tokens.setTokens(pair->first, pair->second));
    EXPECT_EQ(tokens.currentEmail(), server().signIn().ssoEmail);
}

TEST_F(SsoFlowTest, UpgradingAGuestWithAFreshIdentityHandsOverTheNewSession) {
    FakeBrowser browser;
    signInGuest();
    // Stays empty if the callback does not run, so the ASSERT below also proves that the upgrade
    // was handed over.
    std::optional<Json> answer;
    SsoController::Callbacks callbacks;
    callbacks.upgraded = [&answer](Json upgraded) -> QCoro::Task<> {
        answer = std::move(upgraded);
        co_return;
    };
    awaitTask(controller(SsoMode::upgradeGuest, std::move(callbacks))->runFlow("google"));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->contains("access_token"));
    EXPECT_TRUE(answer->contains("refresh_token"));
}

} // namespace
