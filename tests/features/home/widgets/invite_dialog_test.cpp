/*
 * Opens the invite dialog with made-up servers, clicks its share tiles and reads back the tile
 * labels, the clipboard and the addresses it tried to open. A fake launcher replaces the real one
 * for the whole dialog class: it notes each address and answers with the fixture's opens flag, so
 * a test can make a launch succeed or fail. Launching is asynchronous, so the checks that depend
 * on it wait for their result.
 */
#include "core/l10n/translations.h"
#include "features/home/widgets/dialogs/invite_dialog.h"
#include "shared/widgets/qr_code_view.h"
#include "tests/support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class InviteDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clipboard is shared by the whole application, so a link left by an earlier test
        // could satisfy a later check.
        QApplication::clipboard()->clear();
        // The launcher is set on the class, not on one dialog, and reads opens when it is called,
        // so a test may flip the flag between two clicks.
        InviteDialog::setLauncher([this](QUrl url) -> QCoro::Task<bool> {
            launched << url.toString(QUrl::FullyEncoded);
            co_return opens;
        });
    }
    // The launcher captures this fixture, so it must be taken out before the fixture is destroyed.
    void TearDown() override { InviteDialog::setLauncher({}); }

    // Describes a server with one member and a code; tests change single fields from there. An
    // empty link stands for a server that has none.
    static InviteDialogInputs inputs(const QString& link) {
        InviteDialogInputs in;
        in.inviteLink = link;
        in.code = QStringLiteral("Ab12");
        in.serverName = QStringLiteral("Caves");
        in.memberCount = 1;
        return in;
    }
    std::unique_ptr<InviteDialog> show(InviteDialogInputs in) {
        auto dialog = std::make_unique<InviteDialog>(std::move(in));
        dialog->show();
        return dialog;
    }
    // Tiles are found by object name. An id without a tile gives null, and most callers use the
    // result unchecked, so they must pass an id that the dialog draws.
    static QAbstractButton* tile(InviteDialog& dialog, const char* id) {
        return dialog.findChild<QAbstractButton*>(QStringLiteral("invite_target_") + QLatin1String(id));
    }
    // The tile's accessible name doubles as its state: it changes from the target's name to a done
    // text after a successful share.
    static QString tileLabel(InviteDialog& dialog, const char* id) {
        return tile(dialog, id)->accessibleName();
    }

    QStringList launched;
    bool opens = true;
};

} // namespace

TEST_F(InviteDialogTest, AServerWithoutALinkSaysSoInsteadOfHandingOutAnEmptyOne) {
    auto dialog = show(inputs(QString()));
    const QLabel* missing = dialog->findChild<QLabel*>("invite_no_link");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isVisible());
    // A null result means the label was never created, which is stricter than being hidden.
    EXPECT_FALSE(dialog->findChild<QLabel*>("invite_link")) << "no empty link is drawn";
    EXPECT_FALSE(dialog->findChild<QPushButton*>("invite_copy")) << "nothing to copy";
    for (const char* id : {"whatsapp", "discord", "messages", "email", "qr", "more"})
        EXPECT_FALSE(tile(*dialog, id)->isEnabled()) << id;
    const QLabel* code = dialog->findChild<QLabel*>("invite_code");
    ASSERT_TRUE(code) << "the code still gets a friend in";
    EXPECT_EQ(code->text(), "Ab12");
}

TEST_F(InviteDialogTest, AFailedLaunchCopiesTheLinkAndIsNotMarkedSent) {
    auto dialog = show(inputs(QStringLiteral("https://belmiq.app/j/caves?code=Ab12")));
    opens = false;
    QTest::mouseClick(tile(*dialog, "messages"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !launched.isEmpty(); }));
    EXPECT_TRUE(launched.first().startsWith("sms:?body=")) << launched.first().toStdString();
    // The copy follows the failed launch, so waiting for it also makes sure the failure was
    // handled before the label is checked.
    EXPECT_TRUE(waitUntil(
        [&] { return QApplication::clipboard()->text() == "https://belmiq.app/j/caves?code=Ab12"; }));
    EXPECT_EQ(tileLabel(*dialog, "messages"), l10n::tr("share_messages")) << "not shared, so not sent";

    opens = true;
    QTest::mouseClick(tile(*dialog, "email"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return launched.size() == 2; }));
    const QString mail = launched[1];
    EXPECT_TRUE(mail.startsWith("mailto:?subject=")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("&body=")) << mail.toStdString();
    // The link is percent-encoded as a whole: "://" becomes "%3A%2F%2F" and "?" becomes "%3F".
    // Left as they are, such characters could be read as part of the mail address's own query.
    EXPECT_TRUE(mail.contains("https%3A%2F%2Fbelmiq.app%2Fj%2Fcaves%3Fcode%3DAb12"))
        << "the message as one component";
    EXPECT_TRUE(waitUntil([&] { return tileLabel(*dialog, "email") == l10n::tr("share_sent"); }));
}

TEST_F(InviteDialogTest, TheQrCodeIsShownAndTheCopyTargetsSayWhatTheyDid) {
    auto dialog = show(inputs(QStringLiteral("https://belmiq.app/j/caves?code=Ab12")));
    QTest::mouseClick(tile(*dialog, "qr"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tileLabel(*dialog, "qr") == l10n::tr("share_shown"); }));
    auto* qr = dialog->findChild<QrCodeView*>("invite_qr_code");
    ASSERT_TRUE(qr);
    // The smallest QR code has 21 modules per side, so more than 20 means that a real code was
    // built.
    EXPECT_GT(qr->modules(), 20);

    QTest::mouseClick(tile(*dialog, "discord"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tileLabel(*dialog, "discord") == l10n::tr("share_sent"); }));
    EXPECT_EQ(tileLabel(*dialog, "qr"), l10n::tr("share_qr")) << "only the last target shows its done state";
    EXPECT_EQ(QApplication::clipboard()->text(), "https://belmiq.app/j/caves?code=Ab12");
    EXPECT_TRUE(launched.isEmpty()) << "neither opens another application";
}

TEST_F(InviteDialogTest, TheHeaderAndLinkRowsFollowTheServer) {
    InviteDialogInputs hosted = inputs(QStringLiteral("https://caves.belmiq.app"));
    hosted.otherLink = QStringLiteral("https://belmiq.app/j/caves");
    hosted.isPublic = true;
    hosted.memberCount = 2;
    auto dialog = show(hosted);
    EXPECT_EQ(dialog->findChild<QLabel*>("invite_title")->text(), l10n::tr("invite_people"));
    EXPECT_EQ(dialog->findChild<QLabel*>("invite_subtitle")->text(), l10n::tr("invite_more_sub"));
    EXPECT_EQ(dialog->findChild<QLabel*>("invite_link")->text(), "caves.belmiq.app");
    EXPECT_EQ(dialog->findChild<QLabel*>("invite_other_link_text")->text(), "belmiq.app/j/caves");
    EXPECT_FALSE(dialog->findChild<QLabel*>("invite_code")) << "a public server shows no code";
    QTest::mouseClick(dialog->findChild<QPushButton*>("invite_copy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "https://caves.belmiq.app") << "the full link is copied";

    auto solo = show(inputs(QStringLiteral("https://belmiq.app/j/caves?code=Ab12")));
    EXPECT_EQ(solo->findChild<QLabel*>("invite_title")->text(), l10n::tr("invite_bring_crew_title"));
    EXPECT_EQ(solo->findChild<QLabel*>("invite_subtitle")->text(), l10n::tr("invite_bring_crew_sub"));
    EXPECT_EQ(solo->findChild<QLabel*>("invite_link")->text(), "https://belmiq.app/j/caves?code=Ab12")
        << "without a second row the link keeps its scheme";
    EXPECT_FALSE(solo->findChild<QWidget*>("invite_other_link"));
}
