#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"
#include "features/auth/screens/login_screen.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// A new account's first message puts on its welcome hat and says so in a notice that stays
// until it is acted on or closed.
class WelcomeNoticeTest : public belmiq::testing::SignedInHomeTest {
protected:
    void TearDown() override {
        coreServer().auth().refreshControls().refuse = false;
        notices.reset();
        SignedInHomeTest::TearDown();
    }

    // Shows the home with the window's notice bar, as the app's window has one, and sends the
    // account's first message.
    void sendTheFirstMessage() {
        ChatView* chat = showHome();
        ASSERT_NE(chat, nullptr);
        notices = std::make_unique<TransientNoticeHost>(gate.get());
        ComposerField* field = composerOf(chat);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("hello all"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return notices->text() == l10n::tr(QStringLiteral("welcome_hat_toast"));
        })) << "the welcome notice shows";
    }
    QToolButton* closeButton() const {
        return notices->findChild<QToolButton*>(QStringLiteral("transientNoticeClose"));
    }

    std::unique_ptr<TransientNoticeHost> notices;
};

} // namespace

TEST_F(WelcomeNoticeTest, TheWelcomeNoticeClosesWithItsCloseButton) {
    ASSERT_NO_FATAL_FAILURE(sendTheFirstMessage());
    ASSERT_NE(closeButton(), nullptr);
    ASSERT_TRUE(closeButton()->isVisible()) << "a notice that stays can be closed";
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    EXPECT_FALSE(notices->isShowing());
}

TEST_F(WelcomeNoticeTest, TheWelcomeNoticeEndsWithTheSession) {
    ASSERT_NO_FATAL_FAILURE(sendTheFirstMessage());
    coreServer().auth().refreshControls().refuse = true;
    QCoro::waitFor(tokens.refreshAccessToken()); // the server ends the session
    ASSERT_TRUE(waitUntil([&] { return gate->findChild<LoginScreen*>() != nullptr; })) << "the sign-in shows";
    EXPECT_FALSE(notices->isShowing()) << "the home's notice does not follow onto the sign-in";
}
