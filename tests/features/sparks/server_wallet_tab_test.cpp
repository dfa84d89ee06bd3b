/*
 * Runs the wallet tab of one community against a development server whose state the tests can
 * reach directly. A test first puts balances, gifts or a scripted answer into that state, then
 * builds the tab, waits for its first read to succeed or fail, and compares what the tab shows
 * with what the server holds. That order matters, because the tab reads the wallet on its own once
 * it is up. The fixture also replaces process-wide objects, the supporter levels and the link
 * launcher, and takes them back after the tab is gone. The last test saves pictures and is skipped
 * unless a folder is named.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/supporter_levels.h"
#include "core/theme/app_theme.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/sparks/widgets/server_wallet_tab.h"
#include "features/sparks/widgets/sparks_pack_tile.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class ServerWalletTabTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        SupporterLevels::setInstance(&levels);
        // Several tests compare literal English text, such as "Anonymous", so the language is
        // fixed here.
        l10n::setCurrentLanguage("en");
        // The counter goes up here and is read again for the server id, so the two lines must keep
        // this order. The first test gets guildwallet1 and hall-1, the second guildwallet2 and
        // hall-2, and no test meets the wallet of another.
        user = signIn(QStringLiteral("guildwallet%1@example.com").arg(++accounts)).toStdString();
        server.id = QStringLiteral("hall-%1").arg(accounts);
        server.name = "Hall";
        server.ownerId = "u1";
        // The development server needs a record with the same id and owner as the Server value
        // handed to the tab.
        coreServer().state().servers.push_back(
            {{"id", server.id.toStdString()}, {"name", "Hall"}, {"owner_id", "u1"}});
        // The launcher keeps a pointer to this fixture and records links instead of opening a
        // browser. TearDown must remove it before the fixture dies.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        });
    }
    void TearDown() override {
        // The tab goes first, while the levels it was built with are still installed.
        tab.reset();
        setExternalLinkLauncher(nullptr);
        SupporterLevels::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    devserver::SparksRoutes& sparks() { return coreServer().sparks(); }
    Json& wallet() { return sparks().wallets[server.id.toStdString()]; }
    ServerWalletTab& show(QList<SparksPack> packs = {}) {
        tab = std::make_unique<ServerWalletTab>(server, std::move(packs), false);
        tab->resize(640, 900);
        tab->show();
        // Either outcome ends the wait, so a test that scripts a failed read does not have to sit
        // out the timeout.
        waitUntil([&] { return tab->wallet().has_value() || tab->loadFailed(); });
        return *tab;
    }
    // The give dialog's amount and whether it has a slider, for a balance; the dialog is cancelled.
    static std::pair<int, bool> giveDialogFor(qint64 balance) {
        QWidget host;
        // Stands for "no answer yet". Cancelling the dialog yields 0, so the two can be told
        // apart.
        qint64 chosen = -1;
        // The lambda is a coroutine and captures nothing: its parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the end of this
        // statement.
        spawn(
            [](QWidget* host, qint64 balance, qint64* chosen) -> QCoro::Task<> {
                *chosen = co_await showSparksGiveDialog(host, QStringLiteral("Hall"), balance);
            }(&host, balance, &chosen),
            &host, "giving");
        QDialog* dialog = nullptr;
        // The dialog is made by the spawned coroutine, so it is looked for until it turns up. If
        // it never does, the result {-1, false} matches no expected pair.
        waitUntil([&] { return (dialog = host.findChild<QDialog*>("sparks_give_dialog")) != nullptr; });
        if (!dialog)
            return {-1, false};
        const std::pair<int, bool> seen{dialog->findChild<QSpinBox*>("sparks_give_amount")->value(),
                                        dialog->findChild<QSlider*>("sparks_give_slider") != nullptr};
        dialog->reject();
        // The coroutine writes through a pointer to a local variable, so the function must not
        // return before that write has happened.
        waitUntil([&] { return chosen == 0; });
        return seen;
    }

    static inline int accounts = 0;
    SupporterLevels levels;
    std::string user;
    Server server;
    QList<QUrl> opened;
    std::unique_ptr<ServerWalletTab> tab;
};

TEST_F(ServerWalletTabTest, AMemberSeesThePublicSupportersAndTheOwnersLadderWithoutEditing) {
    coreServer().state().profiles["u-bo"] = {{"id", "u-bo"}, {"username", "bo"}, {"display_name", ""}};
    // Without u-hid the order by total is u-bo 400, u-none 200 and the user 120, which gives the
    // three names checked below.
    wallet()["given"] = {{"u-bo", 400}, {"u-hid", 900}, {"u-none", 200}, {user, 120}};
    wallet()["hidden"] = Json::array({"u-hid"});
    ServerWalletTab& shown = show();
    QStringList names;
    for (const SparksSupporter& who : shown.supporters())
        names << who.name;
    ASSERT_EQ(names.size(), 3);       // not the hidden one
    EXPECT_EQ(names[0], "bo");        // the username without a display name
    EXPECT_EQ(names[1], "Anonymous"); // no profile
    EXPECT_FALSE(shown.findChild<QWidget*>("sparks_supporters_owner_hint"));
    EXPECT_FALSE(shown.findChild<QPushButton*>("sparks_levels_edit"));
    EXPECT_EQ(shown.myTotal(), 120);
    EXPECT_TRUE(shown.findChild<QCheckBox*>("sparks_show_me"));

    // An answer without the user's own object: the level comes from the user's rows, without
    // the switch.
    sparks().scriptNext(
        "GET /billing/sparks/servers/" + server.id,
        {200, {{"balance", 0}, {"contributors", Json::array({{{"user_id", user}, {"total", 70}}})}}});
    awaitTask(shown.load());
    // Widgets given to deleteLater() stay children of the tab until this event is handled, so
    // findChild() could still find the switch of the first answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the parts built before
    EXPECT_EQ(shown.myTotal(), 70);
    EXPECT_TRUE(shown.findChild<LevelProgress*>());
    EXPECT_FALSE(shown.findChild<QCheckBox*>("sparks_show_me"));
}

TEST_F(ServerWalletTabTest, NobodyYetInvitesTheFirstSupporterAndAFailedFirstReadOffersARetry) {
    // The script answers one request. The retry below therefore reaches the normal route and gets
    // a wallet nobody has given to.
    sparks().scriptNext("GET /billing/sparks/servers/" + server.id, {500, {{"error", "down"}}});
    ServerWalletTab& shown = show();
    ASSERT_TRUE(shown.loadFailed());
    QPushButton* retry = shown.findChild<QPushButton*>("sparks_load_failed");
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return shown.wallet().has_value(); }));
    EXPECT_TRUE(shown.findChild<QWidget*>("sparks_first_supporter"));
    EXPECT_FALSE(shown.findChild<SupportersBoard*>());
    EXPECT_FALSE(shown.findChild<LevelProgress*>()); // no total here
}

TEST_F(ServerWalletTabTest, PacksAreBoughtIntoTheCommunitysWalletAndGiftsComeFromTheOwnOne) {
    sparks().balances[user] = 120;
    ServerWalletTab& shown = show({{"m", 110, 1000, "usd"}});
    awaitTask(shown.buy("m"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(sparks().checkouts.back()["server_id"], server.id.toStdString());
    EXPECT_EQ(shown.notice(), l10n::tr("sparks_checkout_opened"));

    ASSERT_TRUE(shown.findChild<QPushButton*>("sparks_give_from_mine"));
    awaitTask(shown.giveFromMine(45));
    EXPECT_EQ(shown.notice(), "Sent. Thank you!");
    EXPECT_EQ(shown.wallet()->balance, 45);
    EXPECT_EQ(shown.myTotal(), 45);
    // The gift leaves the personal balance, 120 - 45 = 75, and the same 45 appears as the
    // community's balance and the user's total.
    EXPECT_EQ(sparks().balances[user], 75);
}

TEST_F(ServerWalletTabTest, TheDialogShowsTheWalletWithoutItsBuySectionWhenThePacksFail) {
    sparks().balances[user] = 30;
    // Scripted before the dialog opens, because opening it is what asks for the packs.
    sparks().scriptNext("GET /billing/sparks/packs", {500, {{"error", "down"}}});
    QWidget host;
    QWidget* dialog = showServerSparksDialog(&host, server);
    ServerWalletTab* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        shown = dialog->findChild<ServerWalletTab*>();
        return shown && shown->wallet().has_value();
    }));
    EXPECT_TRUE(shown->findChildren<SparksPackTile*>().isEmpty());
    // The button is missing although the user holds 30 Sparks: it goes away together with the
    // packs.
    EXPECT_FALSE(shown->findChild<QPushButton*>("sparks_give_from_mine"));
    dialog->close();
}

TEST_F(ServerWalletTabTest, TheGiveDialogStartsAtFiftyAtMostAndSlidesOnlyWithMoreThanOneSpark) {
    // The starting amount is the smaller of the balance and 50: 30 stays 30, and 500 becomes 50. A
    // balance of 1 leaves nothing to slide between.
    EXPECT_EQ(giveDialogFor(30), (std::pair<int, bool>{30, true}));
    EXPECT_EQ(giveDialogFor(500), (std::pair<int, bool>{50, true}));
    EXPECT_EQ(giveDialogFor(1), (std::pair<int, bool>{1, false}));
}

TEST_F(ServerWalletTabTest, PicturesOfTheCommunityWallet) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    const QStringList people{"Ada", "Brook", "Cy", "Dee", "Eli"};
    for (qsizetype i = 0; i < people.size(); ++i) {
        const std::string id = "u-" + people[i].toLower().toStdString();
        coreServer().state().profiles[id] = {
            {"id", id}, {"username", id}, {"display_name", people[i].toStdString()}};
        // Gives 6000, 3000, 2000, 1500 and 1200, all different and all above the user's own 300,
        // so the ranking has no ties.
        wallet()["given"][id] = 6000 / (i + 1);
    }
    wallet()["given"][user] = 300;
    wallet()["balance"] = 13000;
    sparks().balances[user] = 80;
    const Json ledger[] = {
        {{"delta", 110}, {"source", {{"type", "topup"}, {"user", {{"name", "Cy"}}}}}},
        {{"delta", -900}, {"source", {{"type", "purchase"}, {"item_name", "Aurora"}}}},
        {{"delta", -110}, {"source", {{"type", "chargeback"}}}},
        {{"delta", 30}, {"source", {{"type", "gift"}, {"user", {{"name", "Brook"}}}}}},
    };
    for (const Json& entry : ledger) {
        Json item = entry;
        // Numbers the entries from the length of the history, so ids stay unique and rise: an
        // empty history gives 1.
        item["id"] = qint64(sparks().history.size()) + 1;
        item["created_at"] = "2026-01-01T10:00:00Z";
        item["user_id"] = "";
        item["server_id"] = server.id.toStdString();
        sparks().history.push_back(item);
    }
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        // Must follow setPalette(), because the theme is built from the palette that is current
        // now.
        applyAppTheme(buildAppTheme(AppColors::palette()));
        const char* theme = light ? "light" : "dark";
        // Replacing the pointer destroys the tab of the previous theme along with any dialog still
        // under it.
        tab = std::make_unique<ServerWalletTab>(
            server, QList<SparksPack>{{"s", 50, 500, "usd"}, {"m", 110, 1000, "usd"}}, true);
        tab->resize(680, 1900);
        tab->show();
        ASSERT_TRUE(waitUntil([&] { return tab->wallet().has_value(); }));
        QTest::qWait(1200); // the counting balance and the bars
        tab->grab().save(QStringLiteral("%1/server_wallet_%2.png").arg(folder, theme));
        tab->resize(880, 1900); // the page of the settings in a wide window
        QTest::qWait(300);
        tab->grab().save(QStringLiteral("%1/server_wallet_%2_wide.png").arg(folder, theme));

        // Spawned and not awaited, since the editor has to be open while its picture is taken.
        spawn(tab->editLevels(), tab.get(), "editing");
        QDialog* editor = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] { return (editor = tab->findChild<QDialog*>("sparks_levels_editor")) != nullptr; }));
        QTest::qWait(200);
        editor->grab().save(QStringLiteral("%1/levels_editor_%2.png").arg(folder, theme));
        editor->reject();
        // Lets the editing coroutine finish before the next round destroys the tab.
        QTest::qWait(100);
    }
    // Palette and theme belong to the whole process, so the dark blue one is put back for later
    // tests.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    applyAppTheme(buildAppTheme(AppColors::palette()));
}

} // namespace
