/*
 * Follows Sparks through the signed-in home screen and a development server. A gift, payment or
 * grant made on the server reaches the client as an event and ends in a notice, a strike over the
 * app or an opened community wallet, and the tests act on those as a user would, by clicking.
 * State the screen reads at the start is written before showHome(). The notice bar and strike host
 * are created by the tests themselves and must exist before the event arrives. The celebration
 * queue is shared by the process, so it is emptied after each test.
 */
#include "core/services/sparks_service.h"
#include "core/utils/transient_notice.h"
#include "features/home/widgets/dialogs/server_menu_dialog.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/sparks/painters/sparks_strike_scene.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/server_wallet_tab.h"
#include "features/sparks/widgets/sparks_levels_editor.h"
#include "features/sparks/widgets/sparks_strike.h"
#include "features/sparks/widgets/sparks_strike_host.h"
#include "tests/features/home/screens/signed_in_home_fixture.h"
#include "tests/support/community_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class SparksHomeTest : public belmiq::testing::SignedInHomeTest {
protected:
    void TearDown() override {
        // Nothing of this test stays on the process's stage.
        SparksCelebrations& queue = SparksCelebrations::instance();
        // Each finish() takes the first credit away, so the loop ends when none is left. A
        // leftover credit would otherwise play in the next test.
        while (SparksCreditRef left = queue.current())
            queue.finish(left);
        SignedInHomeTest::TearDown();
    }
    devserver::SparksRoutes& sparks() { return coreServer().sparks(); }
    TransientNoticeHost* notices() const { return TransientNoticeHost::instance(); }
    QPushButton* noticeAction() const { return notices() ? notices()->findChild<QPushButton*>() : nullptr; }
    // The community's wallet once it has loaded, in the dialog the shell opened.
    ServerWalletTab* walletShown() const {
        ServerWalletTab* tab = nullptr;
        // The dialog and its tab are looked up again on every round, because the dialog may appear
        // before its tab and the tab before its wallet.
        waitUntil([&] {
            QWidget* dialog = home().findChild<QWidget*>("server_sparks_dialog");
            tab = dialog ? dialog->findChild<ServerWalletTab*>() : nullptr;
            return tab && tab->wallet().has_value();
        });
        return tab;
    }
    // The user's way in: a secondary click on the community's rail tile, then its Sparks row.
    ServerWalletTab* openFromServerMenu(const QString& serverId) {
        ServerTile* tile = nullptr;
        waitUntil([&] { return (tile = gate->findChild<ServerRail*>()->tile(serverId)) != nullptr; });
        if (!tile)
            return nullptr;
        // The position is in the tile's own coordinates, at the centre of the area tileRect()
        // reports.
        QTest::mousePress(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
        QTest::mouseRelease(tile, Qt::RightButton, {}, tile->tileRect().center().toPoint());
        QAbstractButton* sparksRow = nullptr;
        // The menu is a window of its own and not a child of the home screen, so it is searched
        // for among the application's windows. Hidden menus are passed over.
        waitUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* menu = qobject_cast<ServerMenuDialog*>(window); menu && menu->isVisible())
                    sparksRow = menu->findChild<QAbstractButton*>("server_menu_sparks");
            return sparksRow != nullptr;
        });
        if (!sparksRow)
            return nullptr;
        QTest::mouseClick(sparksRow, Qt::LeftButton);
        return walletShown();
    }
};

TEST_F(SparksHomeTest, AGiftFromAnotherClientIsToldOnTheHomeScreenAndOpensTheCommunitysWallet) {
    ASSERT_TRUE(showHome());
    // notices() finds this bar through the shared instance, so it has to be alive before the gift
    // is sent.
    TransientNoticeHost noticeBar(gate.get()); // as the app's root lays it over everything
    // A second account on the same server. The user's id in the address keeps it distinct from the
    // accounts of other tests.
    belmiq::testing::PeerUser giver(coreServer(), coreServer(),
                                    QStringLiteral("giver.%1@example.com").arg(userId));
    coreServer().state().profiles[giver.userId().toStdString()]["display_name"] = "Brook";
    // Covers both gifts below, 25 and 5.
    sparks().balances[giver.userId().toStdString()] = 100;

    const auto [status, answer] = giver.request(
        "POST", "/billing/sparks/transfer", {{"server_id", "s1"}, {"amount", 25}, {"request_id", "gift-1"}});
    ASSERT_EQ(status, 200) << answer.dump();
    ASSERT_TRUE(waitUntil([&] { return notices() && notices()->isShowing(); }));
    EXPECT_EQ(notices()->text(), "Brook gave Demo Community 25 Sparks");
    EXPECT_FALSE(notices()->icon().isNull()); // the sparkles on their glowing disc
    QPushButton* open = noticeAction();
    ASSERT_TRUE(open && open->isVisible()); // the user is in that community
    open->click();
    ServerWalletTab* wallet = walletShown();
    ASSERT_TRUE(wallet);
    // The wallet started without Sparks, so the whole balance is this one gift.
    EXPECT_EQ(wallet->wallet()->balance, 25);
    ASSERT_EQ(wallet->supporters().size(), 1);
    EXPECT_EQ(wallet->supporters()[0].name, "Brook");
    const auto* board = wallet->findChild<SupportersBoard*>();
    ASSERT_TRUE(board);
    // One supporter fills just the first place; with three supporters the order is 2, 1, 3.
    EXPECT_EQ(board->podiumOrder(), QList<int>{1});
    // A member sees the ladder but does not edit it.
    EXPECT_TRUE(wallet->findChild<SparksLevelLadder*>());
    EXPECT_FALSE(wallet->findChild<QPushButton*>("sparks_levels_edit"));
    wallet->window()->close();

    // A gift to a community the user is not in: the notice without a way there.
    const int elsewhere = giver
                              .request("POST", "/billing/sparks/transfer",
                                       {{"server_id", "far-away"}, {"amount", 5}, {"request_id", "gift-2"}})
                              .first;
    EXPECT_EQ(elsewhere, 200);
    // Checks that something does not happen, so it waits half a second and expects the wait to
    // fail. It looks for the community's name because the first notice may still be there.
    EXPECT_FALSE(
        waitUntil([&] { return notices()->text().contains("far-away"); }, 500)); // not a member: not told
}

TEST_F(SparksHomeTest, APaidPackIsCelebratedByTheStrikeOverTheAppAndGrantsAreTold) {
    ASSERT_TRUE(showHome());
    TransientNoticeHost noticeBar(gate.get());
    SparksStrikeHost host(new QLabel("the app"));
    host.resize(900, 600);
    host.show();
    // waitFor() runs an event loop until the checkout is made; the payment below then picks up
    // that checkout as the newest unpaid one.
    EXPECT_EQ(QCoro::waitFor(SparksPersonal::checkoutForMe("m")),
              coreServer().url().toString() + "/_checkout/sparks/m");
    const int before = SparksWalletChanges::instance().value();
    ASSERT_TRUE(sparks().pay(sparks().newestUnpaidCheckout()));
    ASSERT_TRUE(waitUntil([&] { return host.strike() != nullptr; }));
    // The pack "m" brings 110 Sparks, which falls into the tier with index 1.
    EXPECT_EQ(host.strike()->credit()->sparks, 110);
    EXPECT_EQ(host.strike()->tier().index, 1);
    EXPECT_EQ(sparks().balances[userId.toStdString()], 110);
    // The same credit told twice (a resent event) is celebrated once.
    coreServer().events().core().pushToUser(
        userId,
        {{"type", "sparks_credited"}, {"id", host.strike()->credit()->id.toStdString()}, {"sparks", 110}});
    // A dropped repeat leaves no sign to wait for, so the event just gets time to arrive.
    QTest::qWait(100);
    // The credit on stage counts as queued until it is finished. A second celebration would make
    // this 2.
    EXPECT_EQ(SparksCelebrations::instance().queued(), 1);
    // The click ends the strike and finishes its credit. The counter moves at that point, and by
    // one although the event came twice.
    QTest::mouseClick(host.strike(), Qt::LeftButton);
    EXPECT_EQ(host.strike(), nullptr);
    EXPECT_EQ(SparksWalletChanges::instance().value(), before + 1);

    sparks().grant(userId.toStdString(), 40, "for the bug report");
    ASSERT_TRUE(waitUntil([&] { return notices() && notices()->text().contains("40"); }));
    EXPECT_EQ(notices()->text(), "The Belmiq team sent you 40 Sparks. \"for the bug report\"");
    // A grant moves the counter by itself, without passing through the queue.
    EXPECT_EQ(SparksWalletChanges::instance().value(), before + 2);
}

TEST_F(SparksHomeTest, TheServerMenuOpensTheCommunitysWalletWhereItsOwnerSetsTheLevels) {
    (*coreServer().state().server("s1"))["owner_id"] = userId;
    const std::string me = userId.toStdString();
    coreServer().state().profiles["u-ada"] = {{"id", "u-ada"}, {"username", "ada"}, {"display_name", "Ada"}};
    Json& wallet = sparks().wallets["s1"];
    // The sum of the gifts below: 60 + 300 + 1200 = 1560.
    wallet["balance"] = 1560;
    wallet["given"] = {{"u-quiet", 60}, {me, 300}, {"u-ada", 1200}};
    wallet["hidden"] = Json::array({"u-quiet"});
    sparks().balances[me] = 80;
    // Ownership, profile and wallet are all in place by now, so the first read of the client
    // already sees the user as owner.
    ASSERT_TRUE(showHome());

    ServerWalletTab* tab = openFromServerMenu("s1");
    ASSERT_TRUE(tab);
    // Highest first, as the server ranks them; a supporter without a profile is Anonymous.
    QStringList names;
    for (const SparksSupporter& who : tab->supporters())
        names << who.name;
    // The owner also sees u-quiet, who is on the hidden list; a member would get two names here.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], "Ada");
    EXPECT_EQ(names[2], "Anonymous");
    // The board is read from left to right, with the first place in the middle.
    EXPECT_EQ(tab->findChild<SupportersBoard*>()->podiumOrder(), (QList<int>{2, 1, 3}));
    EXPECT_TRUE(tab->findChild<QLabel*>("sparks_supporters_owner_hint")); // the hidden one
    EXPECT_EQ(tab->findChild<QPushButton*>("sparks_give_from_mine")->text(), "Give from my wallet (80)");
    // The user has given 300 and Silver begins at 500, which leaves 200.
    EXPECT_EQ(tab->findChild<LevelProgress*>()->nextText(), "200 to Silver");

    // Off the public list: the server hides the user from members.
    QCheckBox* showMe = tab->findChild<QCheckBox*>("sparks_show_me");
    ASSERT_TRUE(showMe);
    EXPECT_TRUE(showMe->isChecked());
    showMe->click();
    // The tab rebuilds its parts after the change, so the switch is looked up anew each round,
    // once the old one is really deleted. The wait also asks the server, since the switch alone
    // would not prove that the change was stored.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the parts built before
        const auto* shown = tab->findChild<QCheckBox*>("sparks_show_me");
        return shown && shown->isEnabled() && !shown->isChecked() &&
               sparks().wallets["s1"]["hidden"] == Json::array({"u-quiet", me});
    }));

    // Looked up only now, because a button found before the rebuild would no longer exist.
    QPushButton* edit = tab->findChild<QPushButton*>("sparks_levels_edit");
    ASSERT_TRUE(edit);
    edit->click();
    QDialog* editor = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (editor = tab->findChild<QDialog*>("sparks_levels_editor")) != nullptr; }));
    editor->findChild<QLineEdit*>("sparks_level_threshold_1")->setText("60");
    editor->findChild<QPushButton*>("sparks_levels_save")->click();
    // Saving replaces the ladder as well, so its label is searched for again until it shows the
    // new threshold.
    ASSERT_TRUE(waitUntil([&] {
        const auto* first = tab->findChild<QLabel*>("sparks_ladder_threshold_1");
        return first && first->text() == "60";
    }));
    EXPECT_EQ(tab->notice(), "Levels saved. Roles follow within half an hour.");
    const Json saved = sparks().wallets["s1"]["levels"];
    // All eight levels are stored although one was edited: the first becomes 60 and the last keeps
    // its 10000.
    ASSERT_EQ(saved.size(), 8u);
    EXPECT_EQ(saved[0]["threshold"], 60);
    EXPECT_EQ(saved[7]["threshold"], 10000);
}

} // namespace
