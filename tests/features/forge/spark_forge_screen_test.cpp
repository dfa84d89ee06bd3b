/*
 * Drives the real forge screen against the development server of the process core fixture,
 * pressing its buttons and comparing what the user sees with what the server recorded. The fixture
 * signs in a new account, and tests change that account, the shop or the server's next answer,
 * often after the screen has loaded, so that the two disagree. Loads and purchases are
 * asynchronous, so steps are joined by waitUntil instead of fixed pauses. Request counters and
 * signal spies are therefore set up before the action they measure.
 */
#include "core/l10n/translations.h"
#include "core/services/profile_service.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "core/utils/transient_notice.h"
#include "features/forge/screens/spark_forge_screen.h"
#include "features/forge/widgets/forge_card.h"
#include "features/forge/widgets/forge_celebration.h"
#include "features/rewards/providers/reward_provider.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Owns the screen under test and gives short ways to the server's state. What is set on the
// routes, the caches and the effect setting reaches beyond one screen, so SetUp and TearDown put
// it back to a known state.
class SparkForgeScreenTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        l10n::setCurrentLanguage("en");
        QApplication::setEffectEnabled(Qt::UI_General, false); // the celebration ends at once
        // A fresh address per sign-in starts each test with an account that owns nothing from an
        // earlier one. The counter is static because gtest builds a new fixture object for each
        // test.
        user = signIn(QStringLiteral("forge%1@example.com").arg(++accounts));
        routes().shopItems = devserver::RewardsRoutes::defaultShop();
        // These singletons outlive a test; without this the screen could start from data cached
        // for the previous account.
        RewardsState::instance().rewards().invalidate();
        ProfileService::instance().invalidateAll();
    }
    void TearDown() override {
        screen.reset();
        // Holding is switched off before the held answers are released. All this uses the server,
        // so it must come before the base class's TearDown.
        routes().holdShopLoads = false;
        routes().releaseShopLoads();
        routes().loseBuyAnswers = 0;
        QApplication::setEffectEnabled(Qt::UI_General, true);
        RewardsState::instance().rewards().invalidate();
        ProcessCoreTest::TearDown();
    }
    devserver::RewardsRoutes& routes() { return coreServer().rewards(); }
    // Looked up by the current user at each call, so it follows a new sign-in within a test.
    Json& account() { return routes().users[user.toStdString()]; }
    Json& balance() { return coreServer().sparks().balances[user.toStdString()]; }

    // Returns once the first shop load has arrived. It checks with EXPECT because gtest's ASSERT
    // macros need a void function, so a failed load is reported but the test goes on.
    SparkForgeScreen& open(std::function<void()> onGetSparks = {}) {
        screen = std::make_unique<SparkForgeScreen>(std::move(onGetSparks));
        notices = new TransientNoticeHost(screen.get());
        screen->resize(900, 800);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return screen->shop().has_value(); }));
        return *screen;
    }
    template <typename T = QWidget> T* find(const QString& name) const { return screen->findChild<T*>(name); }
    // The shown dialog of that name, once it is open.
    QDialog* dialog(const QString& name) {
        QDialog* shown = nullptr;
        waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == name && top->isVisible())
                    shown = qobject_cast<QDialog*>(top);
            return shown != nullptr;
        });
        return shown;
    }
    // Selects the item, presses its buy button and answers the confirmation.
    void buyFromThePanel(const QString& itemId, bool confirm = true) {
        auto* card = find<ForgeCard>(QStringLiteral("forge_item_") + itemId);
        ASSERT_NE(card, nullptr) << itemId.toStdString();
        QTest::mouseClick(card, Qt::LeftButton);
        auto* buy = find<QPushButton>("forge_buy");
        ASSERT_NE(buy, nullptr);
        ASSERT_TRUE(buy->isEnabled());
        buy->click();
        QDialog* asked = dialog("forge_dialog");
        ASSERT_NE(asked, nullptr);
        asked->findChild<QPushButton*>(confirm ? "forge_confirm" : "forge_cancel")->click();
    }
    // Empty when no notice is showing, so comparing with "" also means "no notice".
    QString noticeText() const { return notices && notices->isShowing() ? notices->text() : QString(); }

    static inline int accounts = 0;
    QString user;
    std::unique_ptr<SparkForgeScreen> screen;
    QPointer<TransientNoticeHost> notices; // the screen's child
};

// Each answer of the server to a purchase: what the user then sees and what the forge shows.
TEST_F(SparkForgeScreenTest, EveryPurchaseOutcomeSaysItsText) {
    // The fedora costs 40 of the 100 Sparks. Where a step changes the server after the load, the
    // screen still believes in the old state and sends the purchase, so it is the server's refusal
    // that gets tested: with 10 Sparks left there, 40 - 10 = 30 are missing. Rows with reloads set
    // expect the screen to fetch the shop again by itself.
    const struct {
        const char* name;
        std::function<void()> meanwhile; // after the load, before the buy
        QString notice;
        std::optional<QString> notEnoughBody;
        bool ownedAfter;
        qint64 balanceAfter;
        bool reloads;
    } cases[] = {
        {"bought", {}, "", std::nullopt, true, 60, false},
        {"too poor on the server", [this] { balance() = 10; }, "",
         QStringLiteral("You need 30 more Sparks for this one."), false, 10, true},
        {"owned on another device", [this] { account()["owned"] = Json::array({"hat:fedora"}); }, "",
         std::nullopt, true, 100, true},
        {"sold out", [this] { routes().shopItems.erase(1); }, // the fedora
         QStringLiteral("That item is not for sale any more."), std::nullopt, false, 100, true},
        {"spending paused", [this] { account()["spending_blocked"] = true; },
         QStringLiteral("Spending is paused while a payment of yours is disputed."), std::nullopt, false, 100,
         false},
        {"server down",
         [this] {
             routes().scriptNext("POST /shop/buy", {500, {{"error", "down"}}});
         },
         QStringLiteral("The purchase did not go through. Nothing was charged."), std::nullopt, false, 100,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user = signIn(QStringLiteral("forge%1@example.com").arg(++accounts));
        // The shop is shared by all cases, and the "sold out" one removes an item from it.
        routes().shopItems = devserver::RewardsRoutes::defaultShop();
        balance() = 100;
        open();
        if (c.meanwhile)
            c.meanwhile();
        // Created after open() and before the purchase: the first load is not counted, and a quick
        // reload cannot be missed.
        QSignalSpy loads(screen.get(), &SparkForgeScreen::loaded);
        // The counter keeps growing over the cases, so only a rise above this value proves that
        // this purchase was sent.
        const int buys = routes().requestCount("POST /shop/buy");
        buyFromThePanel(QStringLiteral("hat:fedora"));
        ASSERT_TRUE(waitUntil([&] { return routes().requestCount("POST /shop/buy") > buys; }));
        if (c.reloads) {
            ASSERT_TRUE(waitUntil([&] { return loads.count() > 0; }));
        }
        if (c.notEnoughBody) {
            QDialog* poor = dialog("forge_not_enough_dialog");
            ASSERT_NE(poor, nullptr);
            EXPECT_EQ(poor->findChild<QLabel*>("forge_not_enough_body")->text(), *c.notEnoughBody);
            EXPECT_EQ(poor->findChild<QPushButton*>("forge_not_enough_confirm"),
                      nullptr); // no way to get Sparks
            poor->findChild<QPushButton*>("forge_not_enough_cancel")->click();
        }
        // A balance of 60 singles out the purchase that went through. The item owned from another
        // device is owned as well, but nothing was paid and no celebration comes.
        if (c.ownedAfter && c.balanceAfter == 60) {
            QDialog* celebration = dialog("forge_celebration_dialog");
            ASSERT_NE(celebration, nullptr);
            celebration->findChild<QPushButton*>("forge_celebration_close")->click();
        }
        // Waits for both together, since the balance may already be right while the purchase is
        // still being finished.
        ASSERT_TRUE(waitUntil([&] { return !screen->busy() && screen->shop()->balance == c.balanceAfter; }))
            << screen->shop()->balance;
        EXPECT_TRUE(waitUntil([&] { return noticeText() == c.notice; })) << noticeText().toStdString();
        EXPECT_EQ(screen->shop()->owned.contains("hat:fedora"), c.ownedAfter);
        if (c.ownedAfter) {
            EXPECT_EQ(find<ForgeCard>("forge_item_hat:fedora")->statusText(), "Owned");
        }
        // The screen goes before the next round signs in another account.
        screen.reset();
    }
}

TEST_F(SparkForgeScreenTest, TooFewSparksAsksNothingOfTheServerAndOffersTheWallet) {
    // The pirate hat costs 80, so 50 are missing. Unlike the "too poor on the server" case, the
    // screen knows this itself and must not send a purchase.
    balance() = 30;
    int wallets = 0;
    open([&wallets] { ++wallets; });
    const int requests = routes().requestCount("POST /shop/buy");
    QTest::mouseClick(find<ForgeCard>("forge_item_hat:pirate"), Qt::LeftButton); // 80
    find<QPushButton>("forge_buy")->click();
    QDialog* poor = dialog("forge_not_enough_dialog");
    ASSERT_NE(poor, nullptr);
    EXPECT_EQ(poor->findChild<QLabel*>("forge_not_enough_body")->text(),
              "You need 50 more Sparks for this one.");
    poor->findChild<QPushButton*>("forge_not_enough_confirm")->click();
    EXPECT_TRUE(waitUntil([&] { return wallets == 1; }));
    EXPECT_EQ(routes().requestCount("POST /shop/buy"), requests);
}

// A purchase whose answer was lost is retried with the same request id: the server charges it
// once. The next purchase of the same perk is a new one.
TEST_F(SparkForgeScreenTest, ARetriedPurchaseSendsItsRequestIdAgain) {
    balance() = 400;
    open();
    // One purchase is carried out by the server but its answer is dropped, so the app has to treat
    // it as failed. The perk costs 150, which takes 400 to 250 at once.
    routes().loseBuyAnswers = 1;
    // Earlier tests may have left ids in the list, so this test's own begin at this index.
    const qsizetype sent = qsizetype(routes().buyRequestIds.size());
    const auto buyPerk = [&] {
        find<QPushButton>("forge_animate_buy")->click();
        QDialog* asked = dialog("forge_dialog");
        ASSERT_NE(asked, nullptr);
        asked->findChild<QPushButton*>("forge_confirm")->click();
    };
    buyPerk();
    ASSERT_TRUE(
        waitUntil([&] { return noticeText() == "The purchase did not go through. Nothing was charged."; }));
    EXPECT_EQ(balance(), 250); // carried out, but the app never heard
    // One purchase has to be over before the next is started; the same holds before the third one
    // below.
    ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
    buyPerk();
    ASSERT_TRUE(waitUntil([&] { return screen->strikes() == 1; }));
    // A copy, so that the first id can still be compared after the third purchase adds its own.
    const Json ids = routes().buyRequestIds;
    ASSERT_EQ(qsizetype(ids.size()), sent + 2);
    EXPECT_EQ(ids[std::size_t(sent)], ids[std::size_t(sent + 1)]);
    // Still 250 after the second request: the server knew the id and did not charge again. The
    // third purchase has a new id and brings the balance to 100.
    EXPECT_EQ(balance(), 250);
    EXPECT_EQ(screen->shop()->balance, 250);
    EXPECT_TRUE(noticeText().startsWith("It's alive! Your avatar moves until "));
    ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
    buyPerk();
    ASSERT_TRUE(waitUntil([&] { return screen->strikes() == 2; }));
    EXPECT_NE(routes().buyRequestIds.back(), ids[std::size_t(sent)]);
    EXPECT_EQ(balance(), 100);
}

// A reload that was under way while a purchase went through answers with the shop as it was
// before: it must not take the bought item back.
TEST_F(SparkForgeScreenTest, AStaleLoadNeverShowsABoughtItemAsNotOwned) {
    balance() = 100;
    open();
    routes().holdShopLoads = true;
    const int loads = routes().requestCount("GET /shop");
    spawn(screen->load(), screen.get(), QStringLiteral("a reload"));
    // The reload must have reached the server while it holds answers, otherwise it would not be
    // the stale one.
    ASSERT_TRUE(waitUntil([&] { return routes().requestCount("GET /shop") > loads; }));
    // Only loads that arrive from now on are answered; the one already held stays held until
    // releaseShopLoads().
    routes().holdShopLoads = false;
    buyFromThePanel(QStringLiteral("hat:fedora"));
    QDialog* celebration = dialog("forge_celebration_dialog");
    ASSERT_NE(celebration, nullptr);
    celebration->findChild<QPushButton*>("forge_celebration_close")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->shop()->owned.contains("hat:fedora"); }));
    // Started after the purchase, so the signal it waits for comes from the late answer. The count
    // of 1 on release shows that exactly this load was held.
    QSignalSpy loaded(screen.get(), &SparkForgeScreen::loaded);
    EXPECT_EQ(routes().releaseShopLoads(), 1);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }));
    EXPECT_TRUE(screen->shop()->owned.contains("hat:fedora"));
    // The late answer would say 100 Sparks and no fedora; the purchase's result has to win for
    // both.
    EXPECT_EQ(screen->shop()->balance, 60);
}

TEST_F(SparkForgeScreenTest, ShelvesShowOnlyDrawableItemsAndSwitchingClearsTheSelection) {
    // One hat that cannot be drawn and one item of a kind without a shelf. The banner has no price
    // either, and the shop must still load, as open() waits for it.
    routes().shopItems.push_back(
        {{"id", "hat:nothing"}, {"kind", "hat"}, {"ref", "nothing"}, {"price_sparks", 5}});
    routes().shopItems.push_back({{"id", "banner:red"}, {"kind", "banner"}, {"ref", "red"}});
    open();
    QStringList hats;
    for (const RewardItem& item : screen->shelfItems())
        hats << item.id;
    EXPECT_EQ(hats, (QStringList{"hat:fedora", "hat:pirate", "hat:viking", "hat:crown"}));
    QTest::mouseClick(find<ForgeCard>("forge_item_hat:crown"), Qt::LeftButton);
    EXPECT_EQ(screen->selectedId(), "hat:crown");
    EXPECT_EQ(find<QLabel>("forge_preview_name")->text(), "Crown");
    EXPECT_EQ(find<QPushButton>("forge_buy")->text(), "Buy for 300");
    find<QPushButton>("forge_shelf_weapons")->click();
    EXPECT_EQ(screen->selectedId(), std::nullopt);
    EXPECT_TRUE(find<QLabel>("forge_pick_something") != nullptr);
    QStringList weapons;
    for (const RewardItem& item : screen->shelfItems())
        weapons << item.id;
    EXPECT_EQ(weapons, (QStringList{"weapon:sword", "weapon:crystal_staff"}));
    QTest::mouseClick(find<ForgeCard>("forge_item_weapon:sword"), Qt::LeftButton);
    // The sword is the first item on this shelf, as the list above has just shown.
    EXPECT_EQ(SparkForgeScreen::weaponLine(screen->shelfItems().first()),
              "Damage 9.25 · Reach 2.5 · Weight (slows you down) 1");
}

TEST_F(SparkForgeScreenTest, AFailedLoadOffersARetry) {
    // Only the next request fails, so the retry below gets the normal answer. The screen is built
    // by hand because open() waits for a shop that does not come here.
    routes().scriptNext("GET /shop", {500, {{"error", "down"}}});
    screen = std::make_unique<SparkForgeScreen>();
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return screen->loadFailed(); }));
    EXPECT_EQ(find<QLabel>("forge_message")->text(), "The Forge could not be opened. Try again in a moment.");
    find<QPushButton>("forge_retry")->click();
    // The shop's data alone is not enough: the forge itself must have replaced the error message.
    ASSERT_TRUE(waitUntil([&] { return screen->shop().has_value() && find("spark_forge") != nullptr; }));
    EXPECT_FALSE(screen->loadFailed());
}

// Saves pictures for people to look at and compares nothing; without the folder variable it is
// skipped.
TEST_F(SparkForgeScreenTest, PicturesOfTheForge) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    balance() = 240;
    account()["owned"] = Json::array({"hat:pirate"});
    ManualClock clock;
    for (const AppBrightnessMode mode : {AppBrightnessMode::dark, AppBrightnessMode::light}) {
        ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), mode);
        const QString look =
            mode == AppBrightnessMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const int width : {900, 1280}) {
            open([] {});
            screen->resize(width, 820);
            QTest::mouseClick(find<ForgeCard>("forge_item_hat:crown"), Qt::LeftButton);
            // The condition never holds, so this simply lets the screen run for 300 ms before the
            // picture is taken.
            waitUntil([] { return false; }, 300);
            screen->grab().save(
                QDir(folder).filePath(QStringLiteral("forge_%1_%2.png").arg(look).arg(width)));
            screen.reset();
        }
        // Only the celebrations run on the manual clock. It is removed again after them, because
        // the next mode opens live screens first.
        Clock::setInstance(&clock);
        QApplication::setEffectEnabled(Qt::UI_General, true);
        // Ten ms after the second and third strikes, then the item in flight at (2900 - 2700) /
        // 500 = 0.4 of its way, then after it has landed. A new scene is built for each time, so
        // the value is that scene's own age.
        for (const int ms : {1310, 2010, 2900, 3600}) {
            ForgeCelebration scene({"hat", "crown", "Crown", "Legendary", QColor(0xFFE8B23A), true},
                                   {"Ada", std::nullopt, QStringLiteral("fedora"), QStringLiteral("sword")},
                                   {});
            scene.resize(900, 640);
            scene.show();
            clock.advance(ms);
            scene.grab().save(
                QDir(folder).filePath(QStringLiteral("forge_celebration_%1_%2.png").arg(look).arg(ms)));
        }
        Clock::setInstance(nullptr);
    }
    // The theme belongs to a singleton, and the loop ends in the light mode, so later tests would
    // inherit it.
    ThemeProvider::instance().restore(AppThemeConfig::builtIn(AppThemeType::black), AppBrightnessMode::dark);
}

} // namespace
