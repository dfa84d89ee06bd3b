/*
 * Acts on the two certificate dialogs as a user would and checks both their answer and the pins
 * left in the trust store. The fixture installs its own secure storage and trust store as the
 * shared instances, so a dialog's decision can be read back from `trust`. `answer()` starts the
 * dialog's coroutine, finds the window, notes the object names of its labels, acts on it and waits
 * for the coroutine to end. The tests then compare the returned value, `trust.pins()` and
 * `lastTexts`.
 */
#include "core/api/trust_store.h"
#include "core/utils/secure_storage.h"
#include "features/rivovur/widgets/certificate_trust_dialogs.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

RejectedCertificate refused(bool hadPin, std::optional<QDateTime> notAfter = std::nullopt) {
    RejectedCertificate c;
    c.host = "10.0.0.5";
    c.port = 7881;
    c.sha256 = QString("ab").repeated(32);
    c.issuer = "CN=lab";
    c.notAfter = notAfter;
    c.hadPin = hadPin;
    return c;
}

// Gives null when no visible dialog turns up before the wait ends, so callers must check.
CertificateTrustDialog* openDialog() {
    CertificateTrustDialog* found = nullptr;
    waitUntil([&found] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CertificateTrustDialog*>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Recognised by its address, not its text: pass this constant itself, since an equal string
// literal would be taken for a button name.
constexpr const char* kBeside = "beside the dialog";

class CertificateDialogTest : public ::testing::Test {
protected:
    // Both instances point at members of the fixture, so TearDown has to clear them before those
    // members are destroyed.
    void SetUp() override {
        SecureStorage::setInstance(&secure);
        TrustStore::setInstance(&trust);
    }
    void TearDown() override {
        TrustStore::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
    }
    // Runs the dialog, clicks the named button (none: dismisses it; kBeside: clicks the window
    // behind it) and gives the answer.
    template <typename Show>
    bool answer(Show show, const char* button) {
        std::optional<bool> result;
        // The coroutine uses the captures stored in `run`, so `run` has to stay alive until the
        // task has finished.
        auto run = [&]() -> QCoro::Task<> { result = co_await show(); };
        // A QCoro task starts running when it is called, so the dialog is already being opened
        // when openDialog() looks for it.
        QCoro::Task<> task = run();
        CertificateTrustDialog* dialog = openDialog();
        if (!dialog)
            return false;
        lastTexts.clear();
        for (QLabel* label : dialog->findChildren<QLabel*>())
            lastTexts.append(label->objectName());
        if (button == kBeside)
            QTest::mouseClick(dialog->parentWidget()->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        else if (button)
            dialog->findChild<QPushButton*>(button)->click();
        else
            dialog->reject();
        // Runs the event loop until the coroutine ends; only then is `result` filled in.
        QCoro::waitFor(std::move(task));
        return result.value_or(false);
    }

    MemorySecureStorage secure;
    TrustStore trust;
    QStringList lastTexts;
};

} // namespace

TEST_F(CertificateDialogTest, TrustingPinsExactlyThatHostAndPort) {
    EXPECT_TRUE(answer([] { return showCertificateTrustDialog(nullptr, refused(false), true); }, "rivovur_cert_trust"));
    EXPECT_EQ(trust.pins(), (QMap<QString, QString>{{"10.0.0.5:7881", QString("ab").repeated(32)}}));
    EXPECT_TRUE(lastTexts.contains("rivovur_cert_media"));
    EXPECT_TRUE(lastTexts.contains("rivovur_cert_host"));
    EXPECT_FALSE(lastTexts.contains("rivovur_cert_valid_until_value"));
}

TEST_F(CertificateDialogTest, CancellingOrDismissingChangesNothing) {
    EXPECT_FALSE(answer([] { return showCertificateTrustDialog(nullptr, refused(false), false); }, "cancel"));
    EXPECT_FALSE(answer([] { return showCertificateTrustDialog(nullptr, refused(false), false); }, nullptr));
    // `lastTexts` holds the labels of the latest run only, here the dismissed dialog.
    EXPECT_FALSE(lastTexts.contains("rivovur_cert_media"));
    QWidget window;
    window.resize(800, 600);
    window.show();
    // The clicks beside the dialog go to the parent's native window, so it has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(answer([&] { return showCertificateTrustDialog(&window, refused(false), false); }, kBeside));
    EXPECT_FALSE(answer([&] { return showCertificateChangedDialog(&window, refused(true)); }, kBeside));
    EXPECT_TRUE(trust.pins().isEmpty());
}

TEST_F(CertificateDialogTest, ForgettingRemovesTheOldPinOnly) {
    QCoro::waitFor(trust.pin("10.0.0.5:7881", "old"));
    EXPECT_FALSE(answer([] { return showCertificateChangedDialog(nullptr, refused(true)); }, "cancel"));
    EXPECT_EQ(trust.pins().value("10.0.0.5:7881"), "old");
    EXPECT_TRUE(answer([] { return showCertificateChangedDialog(nullptr, refused(true)); }, "rivovur_cert_forget"));
    // Empty, not replaced: forgetting does not pin the refused certificate in place of the old
    // one.
    EXPECT_TRUE(trust.pins().isEmpty());
    EXPECT_FALSE(lastTexts.contains("rivovur_cert_media"));
}

TEST_F(CertificateDialogTest, ShowsTheValidityWhenKnown) {
    const QDateTime until(QDate(2030, 1, 2), QTime(3, 4, 5, 678));
    EXPECT_FALSE(answer([&] { return showCertificateTrustDialog(nullptr, refused(false, until), false); }, "cancel"));
    EXPECT_TRUE(lastTexts.contains("rivovur_cert_valid_until_value"));
}
