/*
 * Drives the report dialog from opening to outcome: open starts its coroutine, click presses
 * buttons by object name, and received lists the reports that reached the test server. A QPointer
 * to the dialog turning null shows that the form was closed and deleted, while the notice host on
 * the window tells the user the result. The tests cover an accepted report, a refused repeat and a
 * mode in which nothing is sent.
 */
#include "core/config/app_mode_controller.h"
#include "core/l10n/translations.h"
#include "core/utils/transient_notice.h"
#include "shared/widgets/report_dialog.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace belmiq {
namespace {

using testing::waitUntil;

class ReportDialogTest : public testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The counter is static, so it survives from one fixture object to the next and each test
        // signs in under a name of its own: reporter1, then reporter2.
        signIn(QStringLiteral("reporter%1@example.com").arg(++accounts));
        received().clear();
        window.resize(800, 600);
        notices = new TransientNoticeHost(&window);
        window.show();
    }
    static Json& received() { return coreServer().account().reports.received; }
    // Opens the dialog as the app does and gives it once it shows.
    QPointer<ReportDialog> open(const QString& targetId, bool disclosesPlaintext = false) {
        task = std::make_unique<QCoro::Task<>>(showReportDialog(
            &window, Json{{"content_excerpt", "bad words"}}, targetId, "message", disclosesPlaintext));
        QPointer<ReportDialog> dialog;
        // The result of the wait is not checked here. If the dialog does not show in time, the
        // pointer may be null, so callers assert it before use.
        waitUntil([&] {
            dialog = window.findChild<ReportDialog*>("report_dialog");
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    static void click(QWidget* dialog, const QString& name) {
        auto* button = dialog->findChild<QAbstractButton*>(name);
        // A failed ASSERT leaves this helper but not the test that called it; the test is marked
        // failed and carries on with its next line.
        ASSERT_TRUE(button) << name.toStdString();
        // Aims near the left edge because Qt's radio buttons and check boxes take clicks on their
        // indicator and label, which the centre of a wide one can miss.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    QWidget window;
    QPointer<TransientNoticeHost> notices;
    // Declared after the window, so it is destroyed before the window that the coroutine was
    // given.
    std::unique_ptr<QCoro::Task<>> task;
    static inline int accounts = 0;
};

TEST_F(ReportDialogTest, SpamByDefaultNoBlankDetailsAndASecondReportIsRefusedWithTheFormKept) {
    QPointer<ReportDialog> dialog = open("m-1");
    ASSERT_TRUE(dialog);
    auto* details = dialog->findChild<QPlainTextEdit*>("report_details");
    // One character more than the limit is expected to hold, so the excess has to be cut off.
    details->setPlainText(QString(501, u'x'));
    EXPECT_EQ(details->toPlainText().size(), ReportDialog::kMaxDetails);
    details->setPlainText("   ");
    click(dialog, "report_submit");
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_EQ(notices->text(), l10n::tr("report_submitted"));
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0]["reason"], "spam");
    EXPECT_EQ(received()[0]["target_type"], "message");
    EXPECT_FALSE(received()[0].contains("details"));
    EXPECT_EQ(received()[0]["context"]["content_excerpt"], "bad words");

    // The same target as before is what makes this report a repeat.
    dialog = open("m-1", true);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<QWidget*>("report_e2ee_notice"));
    click(dialog, "reason_hate");
    dialog->findChild<QPlainTextEdit*>("report_details")->setPlainText("again");
    click(dialog, "report_submit");
    // The notice still reads "report_submitted" from the first round, so the wait is for the text
    // to change rather than for a notice to exist.
    ASSERT_TRUE(waitUntil([&] { return notices->text() == l10n::tr("report_already_submitted"); }));
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_EQ(dialog->reason(), "hate");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("report_details")->toPlainText(), "again");
    EXPECT_TRUE(dialog->findChild<QAbstractButton*>("report_submit")->isEnabled());
    dialog->close();
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(ReportDialogTest, InSelfHostedModeTheDialogSaysReportsAreUnavailableAndSendsNothing) {
    AppModeController::enterRivovur();
    QPointer<ReportDialog> dialog = open("m-2");
    ASSERT_TRUE(dialog);
    click(dialog, "report_submit");
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_EQ(notices->text(), l10n::tr("report_unavailable"));
    EXPECT_TRUE(received().empty());
}

} // namespace
} // namespace belmiq
