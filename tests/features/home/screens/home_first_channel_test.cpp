/*
 * Checks the pane shown for a server without channels and the dialog that creates the first one.
 * `showEmptyServer()` empties the channel list and sets the user's permissions on the test server
 * before it builds the window. The tests then click through the pane and the dialog and look in
 * the server's own channel list to see whether a channel was really stored. Changing the member
 * record in the middle of a test makes the server refuse a create and later accept it.
 */
#include "core/l10n/translations.h"
#include "features/channels/widgets/create_channel_dialog.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/member_permissions.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// The demo community "s1" without a single channel, opened by a member who may or may not
// manage channels.
class HomeFirstChannelTest : public belmiq::testing::SignedInHomeTest {
protected:
    // Both the empty list and the member record must be in place before the gate is built, since
    // the window loads them from the server.
    NoChannelPane* showEmptyServer(qint64 permissions) {
        coreServer().community().channels.channels = Json::array();
        coreServer().state().members[userId.toStdString()] =
            belmiq::testing::memberRecord(userId.toStdString(), permissions);
        gate = std::make_unique<AuthGate>();
        gate->resize(1280, 800);
        gate->show();
        NoChannelPane* pane = nullptr;
        waitUntil([&] {
            // `centre()` is used only once a `CentrePane` exists. The cast gives null while some
            // other view is in the centre, so the wait goes on until the right pane is visible; if
            // time runs out, callers assert on the result.
            pane = gate->findChild<CentrePane*>() ? qobject_cast<NoChannelPane*>(centre().currentView())
                                                  : nullptr;
            return pane && pane->isVisible();
        });
        return pane;
    }
    static CreateChannelDialog* shownCreateDialog() {
        CreateChannelDialog* found = nullptr;
        waitUntil([&found] {
            // The dialog is a window of its own, so it is looked for among the top-level widgets
            // and not below the gate.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<CreateChannelDialog*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        });
        return found;
    }
    // The result points into the server's channel array, so a later change to that array may
    // invalidate it. Look the channel up again instead of keeping the pointer.
    static const Json* storedChannelNamed(const std::string& name) {
        for (const Json& channel : coreServer().community().channels.channels)
            if (channel.value("name", "") == name)
                return &channel;
        return nullptr;
    }
};

} // namespace

TEST_F(HomeFirstChannelTest, AManagerCreatesTheFirstChannelFromTheEmptyServersPane) {
    NoChannelPane* pane = showEmptyServer(devserver::grant::manageChannels);
    ASSERT_NE(pane, nullptr);
    // The pane can be up before its button is, so the button gets a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return pane->primary()->isVisible(); }))
        << "a manager is offered the first channel";

    QTest::mouseClick(pane->primary(), Qt::LeftButton);
    CreateChannelDialog* dialog = shownCreateDialog();
    ASSERT_NE(dialog, nullptr) << "the pane's button opens the create dialog";
    QTest::keyClicks(dialog->findChild<QLineEdit*>("create_channel_name"), QStringLiteral("welcome"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("create_channel_submit"), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([] { return storedChannelNamed("welcome") != nullptr; }));
    const QString created = QString::fromStdString(storedChannelNamed("welcome")->value("id", ""));
    EXPECT_NE(chatOf(created), nullptr) << "the new channel replaces the empty pane";
}

TEST_F(HomeFirstChannelTest, ARefusedCreateKeepsTheDialogAndSaysWhy) {
    NoChannelPane* pane = showEmptyServer(devserver::grant::manageChannels);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pane->primary()->isVisible(); }));
    QTest::mouseClick(pane->primary(), Qt::LeftButton);
    CreateChannelDialog* dialog = shownCreateDialog();
    ASSERT_NE(dialog, nullptr);
    // The right was taken away while the dialog was open.
    coreServer().state().members[userId.toStdString()] =
        belmiq::testing::memberRecord(userId.toStdString(), 0);
    // The pane offered the button under the old permissions; it is the server that turns this
    // submit down.
    QTest::keyClicks(dialog->findChild<QLineEdit*>("create_channel_name"), QStringLiteral("welcome"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("create_channel_submit"), Qt::LeftButton);

    auto* error = dialog->findChild<QLabel*>("create_channel_error");
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), l10n::tr(QStringLiteral("create_channel_forbidden")));
    EXPECT_TRUE(dialog->isVisible()) << "the name and choices stay for another try";
    // A picture for a look, only when BELMIQ_SHOTS_DIR is set.
    if (const QString shots = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        EXPECT_TRUE(dialog->grab().save(shots + QStringLiteral("/create_channel_refused.png")));
    }
    // The message alone is not enough: the refusal must also have left nothing stored.
    EXPECT_EQ(storedChannelNamed("welcome"), nullptr);

    // With the right given back, the second submit goes out without typing again, which works only
    // if the dialog kept the name.
    coreServer().state().members[userId.toStdString()] =
        belmiq::testing::memberRecord(userId.toStdString(), devserver::grant::manageChannels);
    // An accepted dialog may be deleted while the wait below runs the event loop. The `QPointer`
    // then turns null, where the plain pointer would dangle.
    QPointer<CreateChannelDialog> open(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>("create_channel_submit"), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return storedChannelNamed("welcome") != nullptr && (!open || !open->isVisible()); }));
}

TEST_F(HomeFirstChannelTest, AMemberWithoutTheRightIsOfferedNothing) {
    NoChannelPane* pane = showEmptyServer(0);
    ASSERT_NE(pane, nullptr);
    // `isVisibleTo` asks whether the button would show along with its pane, so the check cannot
    // pass merely because something above the pane is hidden.
    EXPECT_FALSE(pane->primary()->isVisibleTo(pane));
}
