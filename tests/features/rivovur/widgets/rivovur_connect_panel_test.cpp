/*
 * Walks the inline connect panel from the address step to sign-in, on to registration and back,
 * against the server of the self-hosted fixture. The panel swaps `stepPage()` as its step changes,
 * while the connect screen stays alive and is only hidden. The test therefore checks that the
 * connection made at the start, with its invite code, is still there after the return.
 */
#include "features/rivovur/screens/connect_server_screen.h"
#include "features/rivovur/screens/server_login_screen.h"
#include "features/rivovur/screens/server_register_screen.h"
#include "features/rivovur/widgets/rivovur_connect_panel.h"
#include "shared/widgets/rivovur_dialog_body.h"
#include "tests/features/rivovur/self_hosted_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class ConnectPanelTest : public belmiq::testing::SelfHostedFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first. The panel is then shown because `isVisible()` is false
        // for children of a hidden window, which would make the header checks meaningless.
        SelfHostedFixture::SetUp();
        panel.resize(420, 700);
        panel.show();
    }
    // Null means that no title row is showing, which is what the address step expects.
    RivovurDialogHeader* visibleHeader() const {
        for (auto* header : panel.findChildren<RivovurDialogHeader*>())
            if (header->isVisible())
                return header;
        return nullptr;
    }

    RivovurConnectPanel panel;
};

} // namespace

TEST_F(ConnectPanelTest, StepsToSignInAndBackToTheConnectStepAsItWasLeft) {
    ConnectServerScreen* connect = panel.connectScreen();
    EXPECT_EQ(visibleHeader(), nullptr);
    EXPECT_FALSE(connect->findChild<QWidget*>("rivovur_connect_hint")->isVisible());
    // The address carries an invite as its last path part. Connecting splits the two: the field
    // later reads just `baseUrl()`, and `inviteCode()` gives "inv-3".
    connect->findChild<QLineEdit*>("rivovur_host")->setText(baseUrl() + "/inv-3");
    connect->findChild<QPushButton*>("rivovur_connect")->click();
    ASSERT_TRUE(waitUntil([connect] { return !connect->isBusy(); }));
    // Not being busy only says that the attempt ended; the info shows that it succeeded.
    ASSERT_TRUE(connect->info().has_value());

    connect->findChild<QPushButton*>("sign_in")->click();
    EXPECT_EQ(panel.step(), RivovurConnectPanel::Step::login);
    EXPECT_FALSE(connect->isVisible());
    auto* login = qobject_cast<ServerLoginScreen*>(panel.stepPage());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(waitUntil([login] { return login->isVisible(); }));
    RivovurDialogHeader* header = visibleHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->showsBack());

    // Inline the forms switch the host's step instead of pushing pages.
    login->findChild<QPushButton*>("rivovur_no_account")->click();
    EXPECT_EQ(panel.step(), RivovurConnectPanel::Step::registration);
    // The page is fetched again because the step change put a different one in place of the login
    // form.
    auto* registration = qobject_cast<ServerRegisterScreen*>(panel.stepPage());
    ASSERT_NE(registration, nullptr);
    ASSERT_TRUE(waitUntil([registration] { return registration->isVisible(); }));

    // One press leads from registration straight to the address step, without passing through
    // sign-in again.
    visibleHeader()->findChild<QToolButton*>("rivovur_dialog_header_button")->click();
    EXPECT_EQ(panel.step(), RivovurConnectPanel::Step::address);
    EXPECT_EQ(panel.stepPage(), nullptr);
    EXPECT_TRUE(connect->isVisible());
    EXPECT_EQ(connect->findChild<QLineEdit*>("rivovur_host")->text(), baseUrl());
    ASSERT_TRUE(connect->info().has_value());
    EXPECT_EQ(connect->inviteCode(), "inv-3");
    EXPECT_TRUE(connect->findChild<QWidget*>("rivovur_server_card")->isVisible());
    EXPECT_EQ(visibleHeader(), nullptr);
}
