/*
 * Drives the login screen and the gate around it as a user would, with typed keys and clicks,
 * against the in-process dev server. The tests find widgets by object name, act, run the event
 * loop until a state holds, and then check what is shown, the stored tokens or the server's record
 * of requests. The main fixture builds its gate after the base set-up and destroys it before the
 * base tear-down, so the window is gone before the clock and core health are replaced. A second
 * fixture builds no window, because its tests need tokens or a waiting join in place around the
 * gate's creation.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/services/pending_join.h"
#include "core/services/pending_referral.h"
#include "core/services/rivovur_server_store.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/widgets/guest_rate_limit_notice.h"
#include "features/auth/widgets/resend_confirmation.h"
#include "features/home/screens/home_screen.h"
#include "features/servers/screens/join_preview_screen.h"
#include "shared/widgets/app_mode_toggle.h"
#include "shared/widgets/password_visibility_toggle.h"
#include "shared/widgets/core_unreachable_banner.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class LoginScreenTest : public belmiq::testing::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        gate = std::make_unique<AuthGate>();
        gate->resize(1280, 900);
        gate->show();
        // The screen probes the core server on start; tests begin once it answered.
        waitUntil([] { return CoreHealth::instance().state().value().reachability == CoreReachability::ok; });
    }
    void TearDown() override {
        gate.reset();
        SignInTest::TearDown();
    }

    // Looked up afresh at each call, since the gate can swap its page. It is null when the gate
    // holds no login screen: idle() allows for that, while find() needs a screen.
    LoginScreen* screen() const { return gate->findChild<LoginScreen*>(); }
    // A missing widget is reported by name but null is still returned, because a googletest ASSERT
    // can't be used in a function that returns a value. Callers that use the result directly rely
    // on the name being there.
    template <typename T = QWidget>
    T* find(const char* name) const {
        T* widget = screen()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Keys add to the text already in the field, so a test that wants to replace a value clears or
    // selects it first.
    void type(const char* field, const QString& text) { QTest::keyClicks(find<QLineEdit>(field), text); }
    void click(const char* button) { QTest::mouseClick(find<QAbstractButton>(button), Qt::LeftButton); }
    // An empty result means hidden, missing or blank alike. Visibility is asked relative to the
    // screen, so it doesn't depend on whether the window itself is on show.
    QString shown(const char* label) const {
        auto* widget = find<QLabel>(label);
        return widget && widget->isVisibleTo(screen()) ? widget->text() : QString();
    }
    bool onHome() const { return gate->current() && gate->current()->findChild<HomeScreen*>("home_screen"); }
    bool idle() const { return screen() && !screen()->isBusy(); }
    // Where the card stands in the page (scrolling aside).
    int cardY() const {
        // The condition never holds, so this just runs the event loop for 100 ms and lets a
        // pending layout settle before the position is read.
        waitUntil([] { return false; }, 100);
        return find("login_card")->mapTo(find("login_column"), QPoint()).y();
    }

    // Creates the account through the API instead of the form, so the screen's fields and messages
    // stay untouched for the case under test.
    void registerAccount(const QString& email, const QString& username, const QString& password) {
        const Json body = {{"email", email.toStdString()}, {"username", username.toStdString()},
                           {"password", password.toStdString()}};
        awaitTask(ApiConfig::instance().coreApi()->post("/auth/register", body));
    }

    // Fills the registration form with a valid but taken user name and submits it; true once
    // the refusal shows.
    bool registerWithATakenName() {
        const QString taken = freshEmail("taken");
        registerAccount(taken, taken.section('@', 0, 0), "right-password");
        // The toggle flips between the forms, so it is clicked only if sign-up isn't showing yet;
        // one caller has already switched.
        if (!screen()->isSignUp())
            click("sign_up_toggle");
        type("login_username", taken.section('@', 0, 0));
        // A different address, so that the user name is the one thing that clashes with the
        // existing account.
        type("login_email", freshEmail("other"));
        type("login_password", "a-good-password");
        type("login_confirm_password", "a-good-password");
        click("terms_checkbox");
        click("register_button");
        return waitUntil([&] { return idle() && !shown("username_error").isEmpty(); });
    }

    std::unique_ptr<AuthGate> gate;
};

TEST_F(LoginScreenTest, ANewUserRegistersAndEndsSignedInWithBothSocketsConnected) {
    // Must be in place before the form is sent: the request is checked for the code below, and the
    // code must be gone afterwards.
    PendingReferral::set(QStringLiteral("WELCOME5"));
    const QString email = freshEmail("newcomer");
    // Counted beforehand because the server is shared by the whole process and may hold entries
    // from earlier tests.
    const std::size_t uploads = server().account().uploads.stored.size();
    const std::size_t registrations = server().signIn().registrations.size();
    click("sign_up_toggle");
    type("login_username", email.section('@', 0, 0));
    type("login_email", email);
    type("login_password", "a-good-password");
    type("login_confirm_password", "a-good-password");
    // Submitted with the terms unticked. The form itself must hold this back, which is why the
    // server's registration count may not change.
    click("register_button");
    EXPECT_EQ(shown("terms_error"), l10n::tr("must_accept_terms")) << "the terms come first";
    EXPECT_EQ(server().signIn().registrations.size(), registrations);

    click("terms_checkbox");
    EXPECT_EQ(shown("terms_error"), QString());
    click("register_button");
    ASSERT_TRUE(waitUntil([&] { return onHome() && bothSocketsConnected(); }));

    EXPECT_EQ(tokens.currentEmail(), email);
    EXPECT_EQ(EmailVerification::instance().unverifiedEmail().value(), email);
    const Json& sent = server().signIn().registrations.back();
    EXPECT_EQ(sent["referral_code"], "WELCOME5");
    EXPECT_FALSE(sent.contains("password"));
    EXPECT_EQ(PendingReferral::code(), std::nullopt) << "a registration uses the code up";
    // The avatar upload may still be under way when the home screen shows, so it is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return server().account().uploads.stored.size() == uploads + 1; }));
    EXPECT_EQ(server().account().uploads.stored.back()["purpose"], "avatar");
}

TEST_F(LoginScreenTest, TheServerChecksThePasswordAndAWrongOneIsRefused) {
    const QString email = freshEmail("returning");
    registerAccount(email, email.section('@', 0, 0), "right-password");
    type("login_email", email);
    type("login_password", "wrong-password");
    // The card's position with no message showing, to compare with the one after the refusal.
    const int cardTop = cardY();
    click("sign_in_button");
    // Checked with no wait after the click, so the busy state must be set by the click itself and
    // not by the reply.
    EXPECT_TRUE(find("sign_in_button_busy")->isVisible()) << "the busy ring turns while the server checks";
    EXPECT_EQ(find<QPushButton>("sign_in_button")->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return idle() && !shown("login_message_line").isEmpty(); }));
    EXPECT_EQ(shown("login_message_line"), l10n::tr("invalid_credentials"));
    EXPECT_EQ(cardY(), cardTop) << "the refusal's line moves nothing above it";
    EXPECT_FALSE(find("sign_in_button_busy")->isVisible());
    EXPECT_EQ(find<QPushButton>("sign_in_button")->text(), l10n::tr("sign_in"));
    // A wrong password is not an unconfirmed address, so there must be no offer to resend the
    // link.
    EXPECT_EQ(screen()->findChild<ResendConfirmation*>(), nullptr);
    EXPECT_FALSE(tokens.hasAccessToken());

    find<QLineEdit>("login_password")->clear();
    type("login_password", "right-password");
    // Return in the password field must submit the form just as the button does.
    QTest::keyClick(find<QLineEdit>("login_password"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return onHome() && bothSocketsConnected(); }));
}

TEST_F(LoginScreenTest, TheSignInFormFitsTheWindowThatOpensOnA1280By800Screen) {
    const auto expectNoScrolling = [&](const char* shown) {
        // Gives the layout 50 ms to finish before the scroll range is read; a maximum of 0 means
        // that the content fits the viewport.
        waitUntil([] { return false; }, 50);
        const QScrollBar* scrollBar = screen()->findChild<QScrollArea*>()->verticalScrollBar();
        EXPECT_EQ(scrollBar->maximum(), 0) << "with " << shown << " the form scrolls by " << scrollBar->maximum();
    };
    gate->resize(1280, 720);
    expectNoScrolling("no notice");

    // The keyring note shows once per run, once the window stands centred; the notices that can
    // join it come one after another on the screen that shows it.
    gate.reset();
    // Switched off before the new gate is built, so its login screen starts with the storage
    // unavailable and has a reason to show the note.
    secure.setAvailable(false);
    gate = std::make_unique<AuthGate>();
    gate->resize(1280, 720);
    gate->show();
    ASSERT_TRUE(waitUntil([&] { return !shown("keyring_note").isEmpty(); }));
    // The rows build on each other: the second adds a refusal to the note that is already showing,
    // so their order matters.
    const struct {
        const char* shown;
        std::function<void()> bringOn;
    } notices[] = {
        {"the keyring note", [] {}},
        {"the keyring note and a refusal",
         [&] {
             const QString email = freshEmail("refused");
             registerAccount(email, email.section('@', 0, 0), "right-password");
             type("login_email", email);
             type("login_password", "wrong-password");
             click("sign_in_button");
             ASSERT_TRUE(waitUntil([&] { return idle() && !shown("login_message_line").isEmpty(); }));
         }},
    };
    for (const auto& notice : notices) {
        notice.bringOn();
        expectNoScrolling(notice.shown);
    }
}

TEST_F(LoginScreenTest, AnUnconfirmedAddressOffersToResendTheLink) {
    // Nothing has to undo this here, since SetUp puts the sign-in controls back to their defaults
    // before the next test.
    server().auth().signInControls().requireVerifiedEmail = true;
    const QString email = freshEmail("unconfirmed");
    registerAccount(email, email.section('@', 0, 0), "right-password");
    // The form has to cut off the leading space, both for the sign-in and for the address that the
    // resend offer keeps.
    type("login_email", " " + email);
    type("login_password", "right-password");
    click("sign_in_button");
    ASSERT_TRUE(waitUntil([&] { return screen()->findChild<ResendConfirmation*>() != nullptr; }));
    EXPECT_EQ(shown("login_message_line"), l10n::tr("email_not_verified"));
    auto* resend = screen()->findChild<ResendConfirmation*>();
    EXPECT_EQ(resend->email(), email) << "the trimmed address";

    QTest::mouseClick(resend->findChild<QPushButton*>("resend_confirmation_button"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return resend->findChild<QLabel*>("confirmation_resent")->isVisibleTo(resend); }));
    EXPECT_EQ(server().signIn().confirmationMails.last(), email);
    EXPECT_FALSE(resend->findChild<QPushButton*>("resend_confirmation_button")->isVisibleTo(resend));
}

TEST_F(LoginScreenTest, SwitchingFormsKeepsWhatWasTypedAndClearsEveryMessage) {
    type("login_email", "ada@example.com");
    type("login_password", "secret-one");
    click("sign_up_toggle");
    // With the terms ticked, the errors left are those of the fields: no user name, and an empty
    // confirmation that doesn't match "secret-one".
    click("terms_checkbox");
    click("register_button"); // invalid form: errors show under the fields
    EXPECT_EQ(shown("username_error"), l10n::tr("enter_username"));
    EXPECT_EQ(shown("confirm_password_error"), l10n::tr("passwords_no_match"));

    click("sign_up_toggle");
    EXPECT_FALSE(screen()->isSignUp());
    EXPECT_EQ(shown("username_error"), QString());
    click("sign_up_toggle");
    EXPECT_EQ(find<QLineEdit>("login_email")->text(), "ada@example.com");
    EXPECT_EQ(find<QLineEdit>("login_password")->text(), "secret-one");
    EXPECT_TRUE(find<QCheckBox>("terms_checkbox")->isChecked());
    EXPECT_EQ(shown("username_error"), QString()) << "errors return only with the next submit";
}

TEST_F(LoginScreenTest, ARefusedFieldShowsUnderItAndTypingClearsIt) {
    click("sign_up_toggle");
    // Measured after the switch to sign-up, since the card may stand elsewhere with the shorter
    // form.
    const int cardTop = cardY();
    ASSERT_TRUE(registerWithATakenName());
    EXPECT_EQ(shown("username_error"), l10n::tr("username_taken"));
    EXPECT_EQ(cardY(), cardTop) << "the field's error moves nothing above it";
    EXPECT_EQ(find<QLineEdit>("login_password")->text(), "a-good-password") << "typed values stay";
    EXPECT_FALSE(tokens.hasAccessToken());
    // One more key at the end of the name is enough: the message must go without a new submit.
    type("login_username", "x");
    EXPECT_EQ(shown("username_error"), QString());
}

TEST_F(LoginScreenTest, AfterARefusalEveryEditChecksTheFieldAgain) {
    ASSERT_TRUE(registerWithATakenName());
    // With the whole text selected, the first key replaces the name and leaves "a", which is too
    // short; the ten keys after it make "anothername". The checks follow without a wait, so they
    // can't rest on a server's answer.
    find<QLineEdit>("login_username")->selectAll();
    type("login_username", "a");
    EXPECT_EQ(shown("username_error"), l10n::tr("username_too_short"));
    type("login_username", "nothername");
    EXPECT_EQ(shown("username_error"), QString()) << "no error stays under a valid name";
}

TEST_F(LoginScreenTest, AnUnreachableCoreBlocksEverythingButTheModeSwitch) {
    // The failure is reported straight to the health object while the server keeps running, so the
    // retry below can succeed.
    CoreHealth::instance().reportFailure(NetworkException("refused", NetworkFailureKind::refused));
    auto* banner = find<CoreUnreachableBanner>("core_unreachable_banner");
    EXPECT_TRUE(banner->isVisibleTo(screen()));
    for (const char* name : {"login_email", "login_password", "sign_in_button", "forgot_password", "continue_as_guest",
                             "sso_google"})
        EXPECT_FALSE(find(name)->isEnabled()) << name;
    EXPECT_TRUE(find("sign_up_toggle")->isEnabled());

    click("core_unreachable_retry"); // the core answers again
    ASSERT_TRUE(waitUntil([] { return CoreHealth::instance().state().value().reachability == CoreReachability::ok; }));
    EXPECT_FALSE(banner->isVisibleTo(screen()));
    EXPECT_TRUE(find("sign_in_button")->isEnabled());
}

TEST_F(LoginScreenTest, ARateLimitedGuestSeesTheWaitAndCanCreateAnAccountInstead) {
    // 90 seconds is 1.5 minutes and must show below as a count of 2, so the wait is not cut down
    // to 1. SetUp clears the limit for the next test.
    server().signIn().guestRateLimit = Json{{"retry_after_seconds", 90}};
    click("continue_as_guest");
    ASSERT_TRUE(waitUntil([&] { return screen()->findChild<GuestRateLimitNotice*>() != nullptr && idle(); }));
    EXPECT_EQ(screen()->findChild<QLabel*>("guest_rate_limit_text")->text(),
              l10n::trArgs("guest_rate_limited", {{"count", "2"}}));
    // The notice stands in for the ordinary message, so the message line must stay empty.
    EXPECT_EQ(shown("login_message_line"), QString());

    click("guest_rate_limit_create_account");
    EXPECT_TRUE(screen()->isSignUp());
    // A widget handed to deleteLater can still be found until the event loop has run, hence the
    // short wait before the check.
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(screen()->findChild<GuestRateLimitNotice*>(), nullptr);
}

TEST_F(LoginScreenTest, AGuestStartReachesTheHomeScreen) {
    click("continue_as_guest");
    ASSERT_TRUE(waitUntil([&] { return onHome() && bothSocketsConnected(); }));
    EXPECT_TRUE(tokens.isGuest());
}

TEST_F(LoginScreenTest, ForgotPasswordAsksForTheAddressAndTellsRefusalsApart) {
    click("forgot_password");
    auto* page = gate->findChild<ForgotPasswordScreen*>();
    ASSERT_NE(page, nullptr);
    auto* email = page->findChild<QLineEdit*>("forgot_password_email");
    auto* error = page->findChild<QLabel*>("forgot_password_error");
    const qsizetype mails = server().signIn().resetMails.size();

    // Blanks alone count as no address: the form must refuse them itself, so the server's mail
    // count stays the same.
    QTest::keyClicks(email, "   ");
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(error->text(), l10n::tr("enter_email"));
    EXPECT_EQ(server().signIn().resetMails.size(), mails);

    email->setText("ada@example.com");
    // The same page is submitted three times with the server's answer changed in between: 429 and
    // 500 must give different texts, and with the override removed the mail goes out. The form
    // therefore has to stay usable after each refusal.
    server().signIn().resetStatus = 429;
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_TRUE(page->findChild<QWidget*>("send_reset_link_busy")->isVisible()) << "the busy ring turns while it asks";
    EXPECT_EQ(page->findChild<QPushButton*>("send_reset_link")->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return error->text() == l10n::tr("password_reset_rate_limited"); }));
    EXPECT_TRUE(email->isVisibleTo(page));

    server().signIn().resetStatus = 500;
    QTest::mouseClick(page->findChild<QPushButton*>("send_reset_link"), Qt::LeftButton);
    // Waits for the exact text, because the earlier refusal's text could satisfy a check for just
    // any error.
    ASSERT_TRUE(waitUntil([&] { return error->text() == l10n::tr("password_reset_failed"); }));

    server().signIn().resetStatus.reset();
    QTest::mouseClick(page->findChild<QPushButton*>("send_reset_link"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>("reset_link_sent")->isVisibleTo(page); }));
    EXPECT_FALSE(email->isVisibleTo(page));
    EXPECT_FALSE(error->isVisibleTo(page));
    EXPECT_EQ(server().signIn().resetMails.last(), "ada@example.com");
}

TEST_F(LoginScreenTest, WithASavedSelfHostedServerTheSideSwitchesTheAppMode) {
    // The store is a local that the shared instance points to, so the instance must be set back to
    // null before the test ends.
    RivovurServerStore store;
    RivovurServerStore::setInstance(&store);
    store.setLastSelected(QStringLiteral("https://chat.example"));
    QTest::mouseClick(find("app_mode_toggle"), Qt::LeftButton);
    // An EXPECT lets the test go on after a failure, so that the mode and the store are still put
    // back.
    EXPECT_TRUE(waitUntil([] { return AppModeController::current() == AppMode::rivovur; }));
    // The mode is shared by the process, so it returns to core for the tests that follow.
    awaitTask(AppModeToggle::setMode(AppMode::core));
    RivovurServerStore::setInstance(nullptr);
}

TEST_F(LoginScreenTest, WithoutASavedServerTheCardShowsTheConnectPanel) {
    // No server is selected in this store, unlike in the test before, and that alone makes the
    // same click open the panel instead of changing the app mode.
    RivovurServerStore store;
    RivovurServerStore::setInstance(&store);
    // The factory returns the label without a parent. The check below searches under the screen,
    // so the screen must have taken the panel in by then.
    LoginScreen::setConnectPanelFactory([] {
        auto* panel = new QLabel(QStringLiteral("connect"));
        panel->setObjectName(QStringLiteral("connect_panel"));
        return panel;
    });
    QTest::mouseClick(find("app_mode_toggle"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen()->isRivovurSelected(); }));
    EXPECT_TRUE(find("connect_panel")->isVisibleTo(screen()));
    EXPECT_FALSE(find("sign_in_button")->isVisibleTo(screen()));
    // Choosing the side is not yet a change of mode: the app stays on core while the panel is
    // open, and a second click brings the sign-in form back.
    EXPECT_EQ(AppModeController::current(), AppMode::core);
    QTest::mouseClick(find("app_mode_toggle"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen()->isRivovurSelected(); }));
    EXPECT_TRUE(find("sign_in_button")->isVisibleTo(screen()));
    LoginScreen::setConnectPanelFactory(nullptr);
    RivovurServerStore::setInstance(nullptr);
}

class AuthGateTest : public belmiq::testing::SignInTest {};

TEST_F(AuthGateTest, AStoredSessionShowsHomeAtOnceAndASignOutBringsTheLoginBack) {
    // Signed in before the gate exists, so the home screen must be there straight from the
    // constructor, with no wait.
    signIn(freshEmail("stored"));
    AuthGate gate;
    EXPECT_NE(gate.current()->findChild<HomeScreen*>("home_screen"), nullptr);
    awaitTask(tokens.clearTokens());
    EXPECT_NE(gate.findChild<LoginScreen*>(), nullptr);
    // The login screen probes the core when it starts, so the test stays until the answer is in
    // and the gate isn't destroyed with a probe still out.
    waitUntil([] { return CoreHealth::instance().state().value().reachability != CoreReachability::checking; });
}

TEST_F(AuthGateTest, AJoinWaitingForSignInIsShownAfterIt) {
    // Has to be set before the sign-in, which is the moment when the gate turns to a waiting join.
    PendingJoin::set(QStringLiteral("cool-server"), QStringLiteral("chan-1"), QStringLiteral("INV1"));
    AuthGate gate;
    signIn(freshEmail("joiner"));
    // No wait here: the gate must have switched pages by the time signIn returns. The cast gives
    // null for a page of another type, which the assert catches.
    auto* preview = qobject_cast<JoinPreviewScreen*>(gate.current());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->slug(), "cool-server");
    // The join is held outside the gate, so it is cleared here to keep it from turning up at a
    // later test's sign-in.
    PendingJoin::clear();
    waitUntil([] { return CoreHealth::instance().state().value().reachability != CoreReachability::checking; });
}

} // namespace

TEST_F(LoginScreenTest, InArabicTheGoogleButtonKeepsItsIconBesideItsLabel) {
    auto* google = find<QPushButton>("sso_google");
    auto* label = google->findChild<QLabel*>("sso_google_label");
    ASSERT_TRUE(label);
    QLabel* icon = nullptr;
    // The icon is found by elimination, as the label in the button that isn't the text; this works
    // as long as the button holds just those two.
    for (QLabel* part : google->findChildren<QLabel*>())
        if (part != label)
            icon = part;
    ASSERT_TRUE(icon);
    for (const char* language : {"ar", "en"}) { // English last, as the next cases expect
        SCOPED_TRACE(language);
        l10n::setCurrentLanguage(QString::fromLatin1(language));
        const bool rightToLeft = QString::fromLatin1(language) == u"ar";
        ASSERT_TRUE(waitUntil([&] { return google->isRightToLeft() == rightToLeft; }));
        // The change of direction may leave a layout request in the queue; sending it now puts the
        // new geometry in place before it is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Sorted by place from left to right: in Arabic the label stands left and the icon right,
        // in English the other way round.
        const QRect first = rightToLeft ? label->geometry() : icon->geometry();
        const QRect second = rightToLeft ? icon->geometry() : label->geometry();
        // QRect::right() is left + width - 1, so a further 1 comes off to get the gap. An icon
        // from 10 to 29 and a label starting at 38 give 38 - 29 - 1 = 8.
        EXPECT_EQ(second.left() - first.right() - 1, 8)
            << "the icon stands at the label's reading start, 8 apart";
        // A pair from 10 to 109 has its centre at (10 + 109 + 1) / 2 = 60, the middle of a button
        // 120 wide. The slack of 2 leaves room for the integer halving.
        const int pairCentre = (first.left() + second.right() + 1) / 2;
        EXPECT_LE(std::abs(pairCentre - google->width() / 2), 2) << "the pair is centred";
    }
}
