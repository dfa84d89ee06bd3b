#include "boot/my_app.h"
#include "core/config/app_mode_controller.h"
#include "features/auth/screens/auth_gate.h"
#include "features/auth/screens/login_screen.h"
#include "features/chat/widgets/chat_view.h"
#include "features/chat/widgets/composer/composer_field.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/home/screens/home_screen.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "shared/widgets/rivovur_dialog_shell.h"
#include "features/rivovur/widgets/rivovur_welcome_landing.h"
#include "tests/features/rivovur/self_hosted_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The gate as the app shows it in self-hosted mode, inside the app's own choice of first screen,
// on a self-hosted devserver whose seeded community has the text channel "c1".
class RivovurGateTest : public belmiq::testing::SelfHostedFixture {
protected:
    void SetUp() override {
        SelfHostedFixture::SetUp();
        AppModeController::enterRivovur();
        AppModeController::notifySwitched();
    }
    void TearDown() override {
        app.reset();
        root.reset();
        SelfHostedFixture::TearDown();
    }

    void showGate() {
        app = std::make_unique<AuthOrEmailFlowGate>();
        app->resize(1280, 800);
        app->show();
        ASSERT_NE(qobject_cast<RivovurGate*>(app->current()), nullptr);
    }
    CentrePane* centre() const { return app->findChild<CentrePane*>(); }
    // The connect dialog that the home screen opens by itself when no server is bookmarked.
    RivovurDialogShell* connectDialog() { return shownDialog<RivovurDialogShell>(); }

    // The shown one of `parent`'s widgets of that name (a page under another keeps its own).
    template <typename W>
    static W* child(QWidget* parent, const char* name) {
        W* found = nullptr;
        waitUntil([&] {
            for (W* widget : parent->findChildren<W*>(QString::fromLatin1(name)))
                if (widget->isVisible())
                    found = widget;
            return found != nullptr;
        });
        return found;
    }
    static void type(QWidget* parent, const char* field, const QString& text) {
        if (auto* edit = child<QLineEdit>(parent, field))
            edit->setText(text);
        else
            ADD_FAILURE() << "no field " << field;
    }
    static void click(QWidget* parent, const char* button) {
        if (auto* shown = child<QPushButton>(parent, button))
            shown->click();
        else
            ADD_FAILURE() << "no button " << button;
    }

    // Signs in as "ann" on the open connect form of `parent`, then chooses the new password that
    // the server demands; false when the password change never showed or never went.
    bool signInAndChangeThePassword(QWidget* parent, QWidget* changeHost) {
        type(parent, "rivovur_host", baseUrl());
        click(parent, "rivovur_connect");
        click(parent, "sign_in");
        type(parent, "username", "ann");
        type(parent, "password", "correct horse");
        click(parent, "sign_in");
        auto* change = child<RivovurChangePasswordScreen>(changeHost, "rivovur_change_password_screen");
        if (!change)
            return false;
        type(change, "rivovur_current_password", "correct horse");
        type(change, "rivovur_new_password", "battery staple");
        type(change, "confirm_password", "battery staple");
        click(change, "rivovur_change_password");
        return waitUntil([&] { return changeHost->findChild<RivovurChangePasswordScreen*>() == nullptr; });
    }

    std::unique_ptr<AuthOrEmailFlowGate> app;
    std::unique_ptr<MyApp> root;
};

} // namespace

TEST_F(RivovurGateTest, ASignInFromTheConnectDialogOpensTheServerForcesTheNewPasswordAndChats) {
    server->selfHosted().addAccount("ann", "correct horse", true);
    showGate();
    RivovurDialogShell* dialog = connectDialog();
    ASSERT_NE(dialog, nullptr) << "with no server bookmarked the home screen asks for one";
    EXPECT_NE(centre()->findChild<RivovurWelcomeLanding*>(), nullptr);

    ASSERT_TRUE(signInAndChangeThePassword(dialog, app.get())) << "the server demands a new password first";
    EXPECT_EQ(server->selfHosted().changePasswordRequests(), 1);

    ChatView* chat = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chat = centre()->chatView();
        return chat && chat->channelId() == "c1" && !chat->isLoading();
    })) << "the server opens on its first text channel";
    ComposerField* field = chat->findChild<MessageInput*>("channel_composer")->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("hello from home"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        const auto& stored = server->community().messages.messages;
        return !stored.empty() && stored.back().message["content"] == "hello from home";
    }));
    EXPECT_TRUE(waitUntil([&] {
        return !chat->messages().isEmpty() && chat->messages().last().content == "hello from home" &&
               !chat->messages().last().id.startsWith("temp_");
    })) << "the sent message replaces its optimistic row";
}

TEST_F(RivovurGateTest, TheLandingsWayBackLeavesSelfHostedMode) {
    showGate();
    RivovurDialogShell* dialog = connectDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    auto* landing = centre()->findChild<RivovurWelcomeLanding*>();
    ASSERT_NE(landing, nullptr);
    click(landing, "rivovur_back_to_belmiq");
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<AuthGate*>(app->current()) != nullptr; }))
        << "the app turns to the sign-in of its own servers";
    EXPECT_FALSE(AppModeController::isRivovur());
    EXPECT_EQ(app->findChild<HomeScreen*>(), nullptr) << "nothing of the self-hosted home is left running";
}

TEST_F(RivovurGateTest, AnInlineSignInOnTheCoreLoginForcesTheNewPasswordOverTheSelfHostedHome) {
    server->selfHosted().addAccount("ann", "correct horse", true);
    AppModeController::exitToCore();
    AppModeController::notifySwitched();
    root = std::make_unique<MyApp>();
    root->resize(1280, 800);
    root->show();
    auto* login = child<LoginScreen>(root.get(), "login_screen");
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(child<QWidget>(login, "app_mode_toggle"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return login->isRivovurSelected(); })) << "no server saved: the card connects one";

    ASSERT_TRUE(signInAndChangeThePassword(login, root.get())) << "the server demands a new password first";
    EXPECT_EQ(server->selfHosted().changePasswordRequests(), 1);
    EXPECT_TRUE(waitUntil([&] {
        ChatView* chat = root->findChild<CentrePane*>() ? root->findChild<CentrePane*>()->chatView() : nullptr;
        return chat && chat->channelId() == "c1";
    })) << "then the self-hosted home opens its server";
    EXPECT_EQ(root->pages().depth(), 1);
}
