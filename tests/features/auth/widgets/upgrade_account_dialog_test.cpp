/*
 * Drives the upgrade dialog and the purchase guard through real widgets, with the fixture's server
 * answering. A test starts the task that opens the dialog, finds the dialog among the
 * application's windows, types and clicks in it, and then awaits the task for its result. The task
 * has to be kept and awaited last, because it finishes only after the dialog has closed. The token
 * manager then tells whether the session is still a guest's.
 */
#include "core/api/token_manager.h"
#include "core/l10n/translations.h"
#include "features/auth/services/email_verification.h"
#include "features/auth/services/purchase_guard.h"
#include "features/auth/widgets/upgrade_account_dialog.h"
#include "tests/core/api/await_task.h"
#include "tests/features/auth/auth_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class UpgradeAccountDialogTest : public belmiq::testing::SignInTest {
protected:
    // The dialog the running task opened.
    static UpgradeAccountDialog* openDialog() {
        // Stays null when the wait ends without a visible dialog, which is why callers assert on
        // the result before using it.
        UpgradeAccountDialog* found = nullptr;
        // The dialog may appear only after events have been processed, so the search is repeated.
        // Asking for visibility skips a dialog that was closed but not yet deleted.
        waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<UpgradeAccountDialog*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    // Keys are typed at the end of what a field already holds, so a second call would append to
    // the first values instead of replacing them.
    static void fill(UpgradeAccountDialog* dialog, const QString& email, const QString& username, const QString& password) {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_email"), email);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_username"), username);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_password"), password);
    }
    // A hidden label counts as no error even if it still holds an old text. Visibility is asked
    // relative to the dialog, so the answer does not depend on the dialog itself being on screen.
    static QString error(UpgradeAccountDialog* dialog, const char* name) {
        auto* label = dialog->findChild<QLabel*>(name);
        return label->isVisibleTo(dialog) ? label->text() : QString();
    }
};

TEST_F(UpgradeAccountDialogTest, AGuestUpgradesByFormAndTheSessionStopsSayingGuest) {
    signInGuest();
    QCoro::Task<std::optional<bool>> shown = showUpgradeAccountDialog(nullptr);
    UpgradeAccountDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const QString email = freshEmail("upgraded");
    // "ab " is three keystrokes but two characters once trimmed, and "1234567" is one short of
    // eight. One click reports both, so the checks do not stop at the first bad field.
    fill(dialog, "  " + email + " ", "ab ", "1234567");
    QTest::mouseClick(dialog->findChild<QPushButton*>("upgrade_account_cta"), Qt::LeftButton);
    EXPECT_EQ(error(dialog, "upgrade_username_error"), l10n::tr("username_too_short"));
    EXPECT_EQ(error(dialog, "upgrade_password_error"), l10n::tr("password_too_short"));
    EXPECT_EQ(error(dialog, "upgrade_email_error"), QString()) << "blanks around the address are trimmed";

    dialog->findChild<QLineEdit*>("upgrade_username")->clear();
    QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_username"), email.section('@', 0, 0));
    // Appends to the password left from the first attempt, giving "12345678", the shortest length
    // that passes. The address keeps its blanks, so the currentEmail() check below also proves
    // that the trimmed form was registered.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_password"), "8");
    QTest::mouseClick(dialog->findChild<QPushButton*>("upgrade_account_cta"), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(shown)), true);
    EXPECT_FALSE(tokens.isGuest());
    EXPECT_EQ(tokens.currentEmail(), email);
}

TEST_F(UpgradeAccountDialogTest, ATakenNameShowsUnderItsFieldUntilTheNextKeystroke) {
    const QString existing = freshEmail("owner");
    // The name is taken on the server alone and meets the local rules, so the refusal has to come
    // from the server's answer.
    server().auth().addAccount(existing, existing.section('@', 0, 0), "some-password");
    signInGuest();
    QCoro::Task<std::optional<bool>> shown = showUpgradeAccountDialog(nullptr);
    UpgradeAccountDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    fill(dialog, freshEmail("guest"), existing.section('@', 0, 0), "long-enough");
    QTest::mouseClick(dialog->findChild<QPushButton*>("upgrade_account_cta"), Qt::LeftButton);
    // Unlike the local errors, which are there right after the click, this one arrives with a
    // response and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !error(dialog, "upgrade_username_error").isEmpty(); }));
    EXPECT_EQ(error(dialog, "upgrade_username_error"), l10n::tr("username_taken"));
    EXPECT_TRUE(dialog->isVisible());
    // The key goes into the e-mail field, not the username one: an edit elsewhere in the form
    // clears the refusal too.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("upgrade_email"), "x");
    EXPECT_EQ(error(dialog, "upgrade_username_error"), QString());

    QTest::mouseClick(dialog->findChild<QPushButton*>("upgrade_cancel"), Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(shown)), false);
    EXPECT_TRUE(tokens.isGuest());
}

TEST_F(UpgradeAccountDialogTest, ThePurchaseGuardLetsOnlyConfirmedAccountsBuy) {
    // Declared first so that it outlives the tasks that were given its address.
    QWidget context;
    // The guard is asked in three states in turn: a confirmed account, an account with an
    // unconfirmed address, and a guest.
    signIn(freshEmail("buyer"));
    EXPECT_TRUE(awaitTask(ensureCanBuy(&context)));

    EmailVerification::instance().unverifiedEmail().set(QStringLiteral("buyer@example.com"));
    // Dismissed beforehand so that the check below can see the refused purchase bring the strip
    // back.
    EmailVerification::instance().dismiss();
    EXPECT_FALSE(awaitTask(ensureCanBuy(&context)));
    EXPECT_FALSE(EmailVerification::instance().dismissed().value()) << "the strip comes back";

    signInGuest();
    // For a guest the guard waits on the upgrade dialog, so the task is held here and awaited
    // after reject() has closed it.
    QCoro::Task<bool> guarded = ensureCanBuy(&context);
    UpgradeAccountDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("upgrade_account_desc")->text(), l10n::tr("guest_buy_sparks_prompt"));
    dialog->reject(); // dismissed
    EXPECT_FALSE(awaitTask(std::move(guarded)));
}

} // namespace
