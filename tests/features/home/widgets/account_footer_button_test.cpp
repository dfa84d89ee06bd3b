/*
 * Drives the footer button through its confirmation dialog in both modes. The sign-out steps are
 * replaced by functions that append their names to a list, so the tests can tell whether they ran
 * and in what order. Since the dialog appears and the steps finish through the event loop, each
 * result is waited for before it is checked.
 */
#include "core/config/app_mode_controller.h"
#include "features/home/widgets/account_footer_button.h"
#include "shared/widgets/confirm_dialog.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Steps that only say they ran, to see the order.
SignOutSteps recordingSteps(QStringList& calls) {
    SignOutSteps steps;
    const auto awaited = [&calls](QString name) {
        // The captures live in the closure, not in the coroutine frame, so the closure has to
        // outlive the task it starts.
        return [&calls, name]() -> QCoro::Task<> {
            calls << name;
            co_return;
        };
    };
    const auto plain = [&calls](QString name) { return [&calls, name] { calls << name; }; };
    steps.clearDrafts = awaited("drafts");
    steps.unregisterPush = awaited("push token");
    steps.clearTokens = awaited("tokens");
    steps.disconnectCore = plain("core socket");
    steps.disconnectCommunity = plain("community socket");
    steps.disconnectPool = plain("socket pool");
    steps.disposeCommunityApis = plain("community clients");
    return steps;
}

ConfirmDialog* confirmation() {
    ConfirmDialog* found = nullptr;
    // Dialogs are top-level widgets, so they are searched for application-wide. The visibility
    // check skips one that was closed but not yet deleted; null comes back if none appears in
    // time.
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ConfirmDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST(AccountFooterButtonTest, SigningOutRunsItsStepsInOrderOnlyAfterAYes) {
    QStringList calls;
    QDialog settings;
    // The settings dialog owns the button. The list is declared before the dialog and so outlives
    // the button, whose steps write to it.
    auto* button = new AccountFooterButton(std::nullopt, {}, recordingSteps(calls), &settings);
    settings.show();
    EXPECT_EQ(button->objectName(), "account_footer_log_out");
    EXPECT_TRUE(button->isVisible()) << "core mode always offers it";

    button->click();
    ConfirmDialog* ask = confirmation();
    ASSERT_TRUE(ask);
    ask->close(); // a click outside counts as no
    // The condition never holds, so this just runs the event loop for the whole span and gives a
    // wrongly started step time to show up.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(settings.isVisible());

    button->click();
    ask = confirmation();
    ASSERT_TRUE(ask);
    ask->findChild<QPushButton*>("log_out_confirm")->click();
    // The order is compared only once all seven names are in; an earlier look could see a partial
    // list.
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 7; }));
    EXPECT_EQ(calls, (QStringList{"drafts", "push token", "tokens", "core socket", "community socket",
                                  "socket pool", "community clients"}));
    EXPECT_FALSE(settings.isVisible()) << "the settings close first";
}

TEST(AccountFooterButtonTest, SelfHostedItForgetsTheServerAndWithoutOneTakesNoSpace) {
    // The mode is application-wide, so it is set before the buttons are built and put back at the
    // end for later tests.
    AppModeController::enterRivovur();
    QStringList calls;
    AccountFooterButton none(std::nullopt, {}, recordingSteps(calls));
    EXPECT_TRUE(none.isHidden());

    QDialog settings;
    QString forgotten;
    auto* button = new AccountFooterButton(
        QStringLiteral("https://home.example.org"), [&](QString url) { forgotten = url; },
        recordingSteps(calls), &settings);
    settings.show();
    EXPECT_EQ(button->objectName(), "account_footer_forget");
    // The same click now leads to another question, whose yes button has its own name, and the
    // callback gets the address the button was built with.
    button->click();
    ConfirmDialog* ask = confirmation();
    ASSERT_TRUE(ask);
    ask->findChild<QPushButton*>("forget_server_confirm")->click();
    EXPECT_TRUE(waitUntil([&] { return forgotten == u"https://home.example.org"; }));
    EXPECT_TRUE(calls.isEmpty()) << "forgetting is no sign-out";
    AppModeController::exitToCore();
}
