/*
 * Checks the strip that asks a user to confirm an e-mail address: when it shows, how its resend
 * button cools down, how it wraps and whether it follows the theme. The tests change the
 * EmailVerification object and read the result from the banner's child widgets, found by object
 * name. A manual clock replaces the global one, so the minute's cooldown passes without real
 * waiting. The resend callback counts its calls and can be told to fail.
 */
#include "core/l10n/translations.h"
#include "features/auth/services/email_verification.h"
#include "features/auth/widgets/verify_email_banner.h"
#include "tests/core/api/await_task.h"
#include "tests/support/theme_switch_check.h"
#include "tests/support/wait.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class VerifyEmailBannerTest : public ::testing::Test {
protected:
    // The members, banner included, are built before SetUp runs, so the manual clock has to be in
    // place before a test starts the cooldown.
    void SetUp() override { Clock::setInstance(&clock); }
    // Taken out before the fixture's members are destroyed, so the global pointer doesn't outlive
    // the clock it points to.
    void TearDown() override { Clock::setInstance(nullptr); }

    QString resendText() const { return banner.findChild<QPushButton*>("verify_email_resend")->text(); }
    bool resendEnabled() const { return banner.findChild<QPushButton*>("verify_email_resend")->isEnabled(); }

    // Members are destroyed in reverse order, so a clock declared first is still there while the
    // banner and the verification go.
    ManualClock clock;
    int requests = 0;
    bool failNext = false;
    // The callback is a coroutine, so the exception is kept in the task and reaches whoever awaits
    // it, not the code that started the call.
    EmailVerification verification{{}, [this](QString) -> QCoro::Task<> {
                                       // Counted before the failure is decided, so a failed
                                       // request counts as well.
                                       ++requests;
                                       if (failNext)
                                           throw std::runtime_error("mail server down");
                                       co_return;
                                   }};
    VerifyEmailBanner banner{verification};
};

TEST_F(VerifyEmailBannerTest, ShownOnlyWhileAnAddressWaitsAndNotDismissed) {
    // With a null ancestor isVisibleTo() answers like isVisible(). The test does not call show(),
    // so the banner has to show and hide itself as the state changes.
    EXPECT_FALSE(banner.isVisibleTo(nullptr));
    verification.unverifiedEmail().set(QStringLiteral("ada@gmail.com"));
    EXPECT_TRUE(banner.isVisibleTo(nullptr));
    EXPECT_TRUE(banner.findChild<QLabel*>("verify_email_detail")->text().contains("ada@gmail.com"));
    EXPECT_EQ(banner.findChild<QPushButton*>("verify_email_open_inbox")->text(),
              "↗ " + l10n::trArgs("verify_email_open_inbox", {{"provider", "Gmail"}}));

    QTest::mouseClick(banner.findChild<QToolButton*>("verify_email_dismiss"), Qt::LeftButton);
    EXPECT_FALSE(banner.isVisibleTo(nullptr));
    // Dismissing keeps the address, so the banner can return without it being set again, whereas
    // clear() ends the wait altogether.
    verification.showAgain();
    EXPECT_TRUE(banner.isVisibleTo(nullptr));
    verification.clear(); // a sign-out
    EXPECT_FALSE(banner.isVisibleTo(nullptr));

    verification.unverifiedEmail().set(QStringLiteral("ada@example.com"));
    // No provider is known for this domain, so there is no inbox to open. Asking relative to the
    // banner tests the button's own state.
    EXPECT_FALSE(banner.findChild<QPushButton*>("verify_email_open_inbox")->isVisibleTo(&banner));
}

TEST_F(VerifyEmailBannerTest, TheResendButtonCountsDownAMinute) {
    verification.unverifiedEmail().set(QStringLiteral("ada@example.com"));
    QTest::mouseClick(banner.findChild<QPushButton*>("verify_email_resend"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return requests == 1; }));
    EXPECT_EQ(resendText(), l10n::trArgs("verify_email_resend_wait", {{"seconds", "60"}}));
    EXPECT_FALSE(resendEnabled());
    EXPECT_EQ(banner.findChild<QLabel*>("verify_email_detail")->text(),
              l10n::trArgs("verify_email_sent", {{"email", "ada@example.com"}}));
    // The cooldown is 60,000 ms. After 1,000 the text says 59; another 58,999 make 59,999 and the
    // button is still disabled; the last millisecond enables it.
    clock.advance(1000);
    EXPECT_EQ(resendText(), l10n::trArgs("verify_email_resend_wait", {{"seconds", "59"}}));
    clock.advance(58'999);
    EXPECT_FALSE(resendEnabled());
    clock.advance(1);
    EXPECT_TRUE(resendEnabled());
    EXPECT_EQ(resendText(), l10n::tr("verify_email_resend"));
    EXPECT_EQ(clock.pendingTimers(), 0) << "the ticker stops with the cooldown";
}

TEST_F(VerifyEmailBannerTest, AFailedResendSaysSoAndStillWaits) {
    verification.unverifiedEmail().set(QStringLiteral("ada@example.com"));
    // Set before the click because the callback reads it when it runs.
    failNext = true;
    QTest::mouseClick(banner.findChild<QPushButton*>("verify_email_resend"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return banner.findChild<QLabel*>("verify_email_detail")->text() == l10n::tr("join_something_wrong");
    }));
    // The cooldown covers a failed request too, so an error can't be answered with a burst of
    // clicks.
    EXPECT_FALSE(resendEnabled());
}

TEST_F(VerifyEmailBannerTest, NarrowStripsWrapTheButtonsUnderTheText) {
    verification.unverifiedEmail().set(QStringLiteral("ada@gmail.com"));
    banner.show();
    // 600 pixels is the narrowest width that keeps one row, so 599 and 600 test both sides of the
    // switch and 1280 a common wide window.
    for (const auto& [width, oneRow] : {std::pair{599, false}, std::pair{600, true}, std::pair{1280, true}}) {
        banner.resize(width, banner.sizeHint().height());
        QApplication::processEvents();
        EXPECT_EQ(banner.isOneRow(), oneRow) << width;
        const QWidget* text = banner.findChild<QWidget*>("verify_email_text");
        const QWidget* buttons = banner.findChild<QWidget*>("verify_email_buttons");
        // Makes the layout place its items now; otherwise the geometry read below could still be
        // that of the previous arrangement.
        banner.layout()->activate();
        if (oneRow)
            EXPECT_GE(buttons->geometry().left(), text->geometry().right()) << width;
        else
            EXPECT_GE(buttons->geometry().top(), text->geometry().bottom()) << width;
    }
}

class VerifyEmailBannerThemeTest : public belmiq::testing::ThemeSwitchTest {};

// The banner stays over the home while the brightness is changed in the settings.
TEST_F(VerifyEmailBannerThemeTest, TheShownBannerFollowsABrightnessSwitch) {
    // The resend does nothing here, since only the look of the banner is compared.
    EmailVerification verification{{}, [](QString) -> QCoro::Task<> { co_return; }};
    verification.unverifiedEmail().set(QStringLiteral("ada@gmail.com"));
    // The part is handed over as a function that builds its own banner, at 900 pixels wide enough
    // for the one-row form. The function refers to the local verification, which has to outlive
    // the check.
    belmiq::testing::expectPartsFollowTheBrightness(
        {{"the banner's icons and texts",
          [&] { return belmiq::testing::shownAt(std::make_unique<VerifyEmailBanner>(verification), QSize(900, 64)); },
          QString()}});
}

} // namespace
