#include "core/api/clear_text_policy.h"
#include "core/services/rivovur_service.h"
#include "core/utils/navigator.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"
#include "tests/core/api/await_task.h"
#include "tests/features/rivovur/self_hosted_fixture.h"

#include <gtest/gtest.h>

#include <QHttpServer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class AccountScreenTest : public belmiq::testing::SelfHostedFixture {
protected:
    void SetUp() override {
        SelfHostedFixture::SetUp();
        navigator.resize(460, 800);
        navigator.show();
    }
    RivovurServerInfo serverInfo() { return awaitTask(RivovurService::fetchInfo(baseUrl())); }
    // Puts a screen for the server on the navigator; its completion records the session.
    template <typename Screen>
    Screen* open(const QString& inviteCode = QString(), std::optional<RivovurServerInfo> info = std::nullopt) {
        auto* screen = new Screen(info ? *info : serverInfo(), inviteCode,
                                  [this](const RivovurSessionResult& result) { session = result; });
        navigator.push(screen);
        return screen;
    }
    static void type(QWidget* screen, const char* field, const QString& text) {
        screen->findChild<QLineEdit*>(field)->setText(text);
    }
    static bool shows(QWidget* screen, const char* name) {
        const auto* widget = screen->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }
    // Presses the screen's main button; true once the screen is idle or signed in.
    bool submit(RivovurAccountScreen* screen, const char* button) {
        QPointer<RivovurAccountScreen> alive(screen);
        screen->findChild<QPushButton*>(button)->click();
        return waitUntil([this, alive] { return session || !alive || !alive->isBusy(); });
    }

    Navigator navigator;
    std::optional<RivovurSessionResult> session;
};

} // namespace

TEST_F(AccountScreenTest, SigningInTrimsTheNameKeepsThePasswordAndMakesTheSession) {
    const QString id = server->selfHosted().addAccount("ann", " spaced pw ");
    auto* screen = open<ServerLoginScreen>();
    type(screen, "username", "  ann  ");
    type(screen, "password", "spaced pw");
    ASSERT_TRUE(submit(screen, "sign_in"));
    EXPECT_EQ(screen->error(), "Invalid username or password");

    type(screen, "password", " spaced pw ");
    ASSERT_TRUE(submit(screen, "sign_in"));
    ASSERT_TRUE(session.has_value()) << screen->error().value_or("").toStdString();
    EXPECT_EQ(session->serverId, "srv-self-1");
    EXPECT_EQ(session->serverUrl, baseUrl());
    EXPECT_FALSE(session->mustChangePassword);
    const std::optional<RivovurBookmark> bookmark = store.byUrl(baseUrl());
    ASSERT_TRUE(bookmark.has_value());
    EXPECT_EQ(bookmark->username, "ann");
    EXPECT_EQ(bookmark->userId, id);
    EXPECT_EQ(store.lastSelectedUrl(), baseUrl());
}

TEST_F(AccountScreenTest, SignInRefusalsReadAsTheirOwnTexts) {
    server->selfHosted().addAccount("ann", "right one");
    server->selfHosted().addAccount("dan", "right one");
    server->selfHosted().disableAccount("dan");
    auto* screen = open<ServerLoginScreen>();
    struct Case {
        const char* username;
        const char* password;
        const char* error;
    };
    for (const Case& c : {Case{"   ", "right one", "Invalid username or password"},
                          Case{"ann", "wrong", "Invalid username or password"},
                          Case{"dan", "right one", "This account is disabled"}}) {
        SCOPED_TRACE(c.username);
        type(screen, "username", c.username);
        type(screen, "password", c.password);
        ASSERT_TRUE(submit(screen, "sign_in"));
        EXPECT_EQ(screen->error(), c.error);
    }
    // The blank name was refused before sending.
    EXPECT_EQ(server->selfHosted().loginRequests(), 2);
    for (int attempt = 0; attempt < 5; ++attempt) {
        type(screen, "username", "ann");
        type(screen, "password", "wrong");
        ASSERT_TRUE(submit(screen, "sign_in"));
    }
    EXPECT_EQ(screen->error(), "Too many failed attempts. Try again later.");
    EXPECT_FALSE(session.has_value());
}

// A server's own refusal text is shown as it says, but a megabyte of it would take the form
// many seconds to lay out.
TEST_F(AccountScreenTest, AHugeRefusalTextIsShownCut) {
    QHttpServer hostile;
    hostile.route("/auth/login", [] {
        const Json refusal = {{"error", "No. " + std::string(1 << 20, 'x')}};
        return QHttpServerResponse("application/json", QByteArray::fromStdString(refusal.dump()),
                                   QHttpServerResponder::StatusCode::BadRequest);
    });
    const quint16 port = hostile.listen(QHostAddress::LocalHost);
    ASSERT_NE(port, 0);
    RivovurServerInfo info = serverInfo();
    info.url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    auto* screen = open<ServerLoginScreen>(QString(), info);
    type(screen, "username", "ann");
    type(screen, "password", "whatever");
    ASSERT_TRUE(submit(screen, "sign_in"));
    const auto* label = screen->findChild<QLabel*>("sign_in_error");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().startsWith("No. xxx")) << label->text().left(40).toStdString();
    EXPECT_EQ(label->text().size(), 500);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
}

TEST_F(AccountScreenTest, TheSignInFormFillsInTheNameLastUsedOnTheServer) {
    RivovurBookmark bookmark;
    bookmark.url = baseUrl();
    bookmark.username = "ann";
    store.upsert(bookmark);
    EXPECT_EQ(open<ServerLoginScreen>()->findChild<QLineEdit*>("username")->text(), "ann");
}

TEST_F(AccountScreenTest, AClosedServerWithoutAClaimOffersNoAccount) {
    settings().registrationMode = "closed";
    EXPECT_FALSE(shows(open<ServerLoginScreen>(), "rivovur_no_account"));
    settings().claimToken = "claim-1";
    EXPECT_TRUE(shows(open<ServerLoginScreen>(), "rivovur_no_account"));
}

TEST_F(AccountScreenTest, RegistrationIsCheckedBeforeSending) {
    // Behind an unaccepted plain-http warning nothing is ever sent, so the checks alone answer.
    RivovurServerInfo info = serverInfo();
    info.url = "http://chat.lan:8080";
    info.registrationMode = "invite";
    info.claimAvailable = true;
    auto* screen = open<ServerRegisterScreen>(QString(), info);
    struct Case {
        QString username;
        QString password;
        QString confirm;
        QString invite;
        QString claim;
        const char* field; // "" when the form passes
        const char* error;
    };
    const QString ok = QString(8, u'p');
    for (const Case& c : {
             Case{"ab", ok, ok, "inv", "", "username", "Username must be 3-32 characters"},
             Case{QString(33, u'a'), ok, ok, "inv", "", "username", "Username must be 3-32 characters"},
             Case{" abc ", ok, ok, "inv", "", "", ""},
             Case{QString(32, u'a'), ok, ok, "inv", "", "", ""},
             Case{"ann", QString(7, u'p'), QString(7, u'p'), "inv", "", "password",
                  "Password must be at least 8 characters"},
             Case{"ann", QString(257, u'p'), QString(257, u'p'), "inv", "", "password", "Password is too long"},
             Case{"ann", QString(256, u'p'), QString(256, u'p'), "inv", "", "", ""},
             Case{"ann", ok, ok + "x", "inv", "", "confirm", "Passwords do not match"},
             Case{"ann", ok, ok, "  ", "", "invite_code", "An invite code is required on this server"},
             Case{"ann", ok, ok, "", "claim-1", "", ""},
         }) {
        SCOPED_TRACE(c.username.left(8).toStdString() + " / " + QString::number(c.password.size()).toStdString());
        type(screen, "username", c.username);
        type(screen, "password", c.password);
        type(screen, "confirm_password", c.confirm);
        type(screen, "rivovur_invite_code", c.invite);
        type(screen, "rivovur_claim_token", c.claim);
        // The button waits for the warning; Enter in the last field still runs the checks.
        screen->findChild<QLineEdit*>("rivovur_invite_code")->returnPressed();
        EXPECT_FALSE(screen->isBusy());
        if (*c.field) {
            EXPECT_EQ(screen->fieldErrors(), (QMap<QString, QString>{{c.field, c.error}}));
            EXPECT_EQ(screen->error(), c.error);
        } else {
            EXPECT_TRUE(screen->fieldErrors().isEmpty());
        }
    }
}

TEST_F(AccountScreenTest, AClaimTokenStandsInForTheInviteCode) {
    settings().registrationMode = "invite";
    settings().claimToken = "claim-1";
    auto* screen = open<ServerRegisterScreen>();
    EXPECT_FALSE(screen->isClaimOpen());
    screen->findChild<QPushButton*>("rivovur_owner_claim")->click();
    EXPECT_TRUE(shows(screen, "rivovur_claim_token"));
    type(screen, "username", "owner");
    type(screen, "password", "long enough");
    type(screen, "confirm_password", "long enough");
    type(screen, "rivovur_claim_token", " claim-1 ");
    ASSERT_TRUE(submit(screen, "create_account"));
    ASSERT_TRUE(session.has_value()) << screen->error().value_or("").toStdString();
    EXPECT_FALSE(settings().claimToken.has_value());
    EXPECT_FALSE(server->selfHosted().ownerId().isEmpty());
}

TEST_F(AccountScreenTest, ServerRefusalsLandOnTheirFieldAndUnderTheButton) {
    settings().registrationMode = "closed";
    settings().claimToken = "claim-1";
    server->selfHosted().addAccount("ann", "long enough");
    auto* screen = open<ServerRegisterScreen>();
    EXPECT_TRUE(screen->isClaimOpen());
    type(screen, "username", "ann");
    type(screen, "password", "long enough");
    type(screen, "confirm_password", "long enough");
    type(screen, "rivovur_claim_token", "claim-1");
    ASSERT_TRUE(submit(screen, "create_account"));
    EXPECT_EQ(screen->fieldErrors(), (QMap<QString, QString>{{"username", "That name is taken"}}));
    EXPECT_EQ(screen->error(), "Username already taken");
    EXPECT_TRUE(shows(screen, "username_error"));

    // The user closed the claim section; a refused claim opens it again.
    screen->findChild<QPushButton*>("rivovur_owner_claim")->click();
    EXPECT_FALSE(screen->isClaimOpen());
    type(screen, "username", "bob");
    type(screen, "rivovur_claim_token", "forged");
    ASSERT_TRUE(submit(screen, "create_account"));
    EXPECT_TRUE(screen->isClaimOpen());
    EXPECT_EQ(screen->error(), "The claim token is not valid");
    EXPECT_EQ(screen->fieldErrors(), (QMap<QString, QString>{{"claim_token", "The claim token is not valid"}}));
    EXPECT_FALSE(session.has_value());
}

TEST_F(AccountScreenTest, SwitchingFormsReplacesThePageAndCarriesTheInviteCode) {
    settings().registrationMode = "invite";
    navigator.push(new QWidget);
    auto* registration = open<ServerRegisterScreen>("inv-1");
    type(registration, "rivovur_invite_code", "  inv-9 ");
    registration->findChild<QPushButton*>("rivovur_have_account")->click();
    auto* login = qobject_cast<ServerLoginScreen*>(navigator.top());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(navigator.depth(), 2);
    login->findChild<QPushButton*>("rivovur_no_account")->click();
    auto* again = qobject_cast<ServerRegisterScreen*>(navigator.top());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QLineEdit*>("rivovur_invite_code")->text(), "inv-9");
    EXPECT_EQ(navigator.depth(), 2);
}

TEST_F(AccountScreenTest, APlainAddressOfAnotherMachineWaitsForTheUsersAcceptance) {
    RivovurServerInfo info = serverInfo();
    info.url = "http://chat.lan:8080";
    const QUrl address(info.url);
    auto* screen = open<ServerLoginScreen>(QString(), info);
    auto* signIn = screen->findChild<QPushButton*>("sign_in");
    EXPECT_TRUE(shows(screen, "rivovur_plain_http_warning"));
    EXPECT_FALSE(signIn->isEnabled());
    type(screen, "username", "ann");
    type(screen, "password", "whatever");
    screen->findChild<QLineEdit*>("password")->returnPressed();
    EXPECT_FALSE(screen->isBusy());

    screen->findChild<QWidget*>("rivovur_plain_http_warning")->findChild<QPushButton*>("accept")->click();
    EXPECT_TRUE(ClearTextPolicy::instance().allowsCredentials(address));
    EXPECT_FALSE(shows(screen, "rivovur_plain_http_warning"));
    EXPECT_TRUE(signIn->isEnabled());
    ClearTextPolicy::instance().forgetPlainAddress(address);

    // This machine's own server needs no warning.
    EXPECT_FALSE(shows(open<ServerLoginScreen>(), "rivovur_plain_http_warning"));
}
