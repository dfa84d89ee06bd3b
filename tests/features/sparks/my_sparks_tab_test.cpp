/*
 * Exercises the Sparks wallet from its small parts up to the whole screen: price texts and
 * catalogue parsing, then the pack tile, level progress, supporters board and counting balance on
 * their own, and then the tab against the fixture's core server. Tab tests write balances and
 * gifts straight into the server's state before show() builds the tab, which loads in the
 * background, so expectations follow a waitUntil or awaitTask. Refusals and odd answers are queued
 * with scriptNext for the next matching request. The clock, image store, supporter levels and link
 * launcher are process-wide and point at test-owned objects, so they have to be cleared before
 * those objects die.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/supporter_levels.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/platform/open_link.h"
#include "core/utils/spawn.h"
#include "features/sparks/services/price_catalog.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/my_sparks_tab.h"
#include "features/sparks/widgets/sparks_hero.h"
#include "features/sparks/widgets/sparks_pack_tile.h"
#include "features/sparks/widgets/sparks_supporters.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/sparks_level_badge.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/support/moving_pictures.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

// Amounts are in hundredths: 1250 in eur reads €12.50, while 500 drops its zero cents and reads
// $5. Currencies without a known symbol put their code after the number. The lookup minds the
// case, so "USD" counts as unknown here, and an empty code still leaves the space behind the
// number.
TEST(PriceCatalogTest, MoneyTextsFollowTheCurrencyAndWholeAmounts) {
    const struct {
        qint64 amount;
        const char* currency;
        const char* text;
    } cases[] = {{500, "usd", "$5"},        {499, "usd", "$4.99"},   {1250, "eur", "€12.50"},
                 {2999, "pln", "29.99 zł"}, {1000, "chf", "10 CHF"}, {500, "USD", "5 USD"},
                 {500, "", "5 "},           {1999, "gbp", "£19.99"}, {123456, "usd", "$1234.56"}};
    for (const auto& c : cases)
        EXPECT_EQ(PriceCatalog::money(c.amount, c.currency), QString::fromUtf8(c.text))
            << c.amount << c.currency;
}

TEST(PriceCatalogTest, CataloguesReadOnlyAnObjectOfPricesAndFailOnWrongTypes) {
    // A missing "prices" key and a list in place of the object both read as an empty catalogue,
    // not as an error.
    EXPECT_TRUE(PriceCatalog::fromJson(Json::object()).isEmpty());
    EXPECT_TRUE(PriceCatalog::fromJson(Json::parse(R"({"prices":[{"amount":5}]})")).isEmpty());
    // One catalogue mixes usable and unusable entries, and the unusable ones must not spoil their
    // neighbours. The amount 499.9 is cut to 499, not rounded to 500, and "EUR" still gives the
    // euro sign, although money() itself does not accept upper case. A null currency falls back to
    // dollars, and a null amount counts as no price.
    const PriceCatalog read = PriceCatalog::fromJson(Json::parse(
        R"({"prices":{"hosting_small_monthly":{"amount":499.9,"currency":"EUR"},"free_monthly":{"amount":0},
            "odd":7,"none_monthly":{"amount":null},"plain_monthly":{"amount":300,"currency":null}}})"));
    EXPECT_FALSE(read.isEmpty());
    // The key is the product and the period joined by an underscore, so this looks up
    // "hosting_small_monthly".
    EXPECT_EQ(read.amountOnly("hosting_small", "monthly"), QString::fromUtf8("€4.99"));
    EXPECT_EQ(read.amountOnly("free", "monthly"), ""); // read, but a price of 0 says nothing
    EXPECT_EQ(read.amountOnly("none", "monthly"), "");
    EXPECT_EQ(read.amountOnly("plain", "monthly"), "$3");
    EXPECT_EQ(read.amountOnly("hosting_large", "monthly"), "");
    // Inside an entry, null is tolerated but a wrong type is not: an amount given as text or a
    // currency given as a number rejects the whole catalogue.
    EXPECT_THROW(PriceCatalog::fromJson(Json::parse(R"({"prices":{"a_b":{"amount":"5"}}})")),
                 JsonFormatError);
    EXPECT_THROW(PriceCatalog::fromJson(Json::parse(R"({"prices":{"a_b":{"amount":5,"currency":1}}})")),
                 JsonFormatError);
}

// The bonus is measured against 10 Sparks per whole currency unit. A price of 500 should buy 50,
// so 55 Sparks are 10 percent more, and 130 for 1000 are 30 percent more. The 4 percent of the 52
// pack is too little to be announced, and a pack at or below the base rate, or without a price,
// has no bonus.
TEST(SparksPackTileTest, BonusRibbonAndPriceComeFromThePack) {
    const struct {
        std::optional<qint64> amount;
        qint64 sparks;
        std::optional<int> bonus;
    } cases[] = {{500, 55, 10},           {500, 52, std::nullopt},
                 {500, 50, std::nullopt}, {std::nullopt, 500, std::nullopt},
                 {1000, 130, 30},         {500, 40, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(sparksPackBonus({"k", c.sparks, c.amount, "usd"}), c.bonus) << c.sparks;

    l10n::setCurrentLanguage("en");
    SparksPackTile popular({"m", 110, 999, "usd"}, 1, false, [] {});
    EXPECT_EQ(popular.ribbonText(), "Popular");
    EXPECT_EQ(popular.priceText(), "$9.99");
    EXPECT_EQ(popular.bonusText(), "+10% bonus"); // 110 Sparks for what buys 99.9
    // Position 4 lies past the last tier, so tier() stops at 3, which carries the best-value
    // ribbon. The tile has neither a price nor a callback, so it refuses to be bought and keeps
    // the plain arrow cursor.
    SparksPackTile unpriced({"xl", 700, std::nullopt, ""}, 4, false, {});
    EXPECT_EQ(unpriced.tier(), 3);
    EXPECT_EQ(unpriced.ribbonText(), "Best value");
    EXPECT_EQ(unpriced.priceText(), "");
    EXPECT_FALSE(unpriced.canBuy());
    EXPECT_EQ(unpriced.cursor().shape(), Qt::ArrowCursor);

    // The effects switch belongs to the whole application. Each tile is built after the switch is
    // set, and the switch is left on at the end so that later tests see animations enabled.
    QApplication::setEffectEnabled(Qt::UI_General, false);
    SparksPackTile still({"xl", 700, 4999, "usd"}, 3, false, [] {});
    EXPECT_FALSE(still.isAnimated());
    QApplication::setEffectEnabled(Qt::UI_General, true);
    SparksPackTile moving({"xl", 700, 4999, "usd"}, 3, false, [] {});
    EXPECT_TRUE(moving.isAnimated());
}

// The bar measures the way from the current level to the next one, not from zero. A total of 120
// is 20 past the level at 100 on the way to Bronze at 250, which gives 20/150. The colour is that
// of the level being approached, and from 10000 on the bar is full and stays at level 8.
TEST(SparksSupportersTest, LevelProgressSaysHowFarTheNextLevelIs) {
    l10n::setCurrentLanguage("en");
    const QList<SparksLevel>& ladder = defaultSparksLevels();
    const struct {
        qint64 total;
        const char* next;
        int barLevel;
        double target;
    } cases[] = {{120, "130 to Bronze", 3, 20.0 / 150},
                 {0, "50 to Spark", 1, 0},
                 {10000, "Top level reached", 8, 1},
                 {25000, "Top level reached", 8, 1}};
    for (const auto& c : cases) {
        LevelProgress progress(c.total, ladder);
        EXPECT_EQ(progress.nextText(), c.next);
        // barLevel counts from 1 as the levels do, while the list counts from 0.
        EXPECT_EQ(progress.barColor(), ladder[c.barLevel - 1].color);
        EXPECT_NEAR(progress.target(), c.target, 1e-9);
        // The first level starts at 50, so only totals below that show the label for having no
        // level.
        EXPECT_EQ(progress.findChild<QLabel*>("sparks_no_level") != nullptr, c.total < 50);
    }
}

TEST(SparksSupportersTest, ThePodiumStandsSecondFirstThirdAndTheRestFollowAsRows) {
    const QList<SparksLevel>& ladder = defaultSparksLevels();
    // Builds supporters already sorted by total: P1 has 1000, P2 has 900, and each following one
    // 100 less.
    const auto board = [&](int count) {
        QList<SparksSupporter> supporters;
        for (int i = 0; i < count; ++i)
            supporters.append({QStringLiteral("P%1").arg(i + 1), {}, 1000 - 100 * i});
        return std::make_unique<SupportersBoard>(supporters, ladder);
    };
    EXPECT_EQ(board(1)->podiumOrder(), (QList<int>{1}));
    auto two = board(2);
    // With two supporters the winner stands on the right, because the third place that would put
    // it in the middle is absent.
    EXPECT_EQ(two->podiumOrder(), (QList<int>{2, 1}));
    EXPECT_EQ(two->rowCount(), 0);
    auto five = board(5);
    EXPECT_EQ(five->podiumOrder(), (QList<int>{2, 1, 3}));
    EXPECT_EQ(five->rowCount(), 2);
    // Rows are named by rank, so the first one under a full podium is number 4.
    EXPECT_TRUE(five->findChild<QWidget*>("sparks_supporter_row_4"));
    EXPECT_TRUE(five->findChild<QWidget*>("sparks_supporter_row_5"));
    // An empty board asks for no room at all, so a layout around it shows no gap.
    EXPECT_EQ(board(0)->sizeHint(), QSize(0, 0));

    SupportersBoard low({{"Low", {}, 30}}, ladder);
    EXPECT_TRUE(low.findChildren<SparksLevelBadge*>().isEmpty()); // 30 reaches no level
}

TEST(SparksHeroTest, TheBalanceCountsOnFromWhatItShowedAndTheSheenCrossesTheMiddle) {
    // With a manual clock the count moves only when the test advances time, so each step can be
    // checked without real waiting.
    ManualClock clock;
    Clock::setInstance(&clock);
    {
        // The counters live in an inner block so that they are gone before setInstance(nullptr)
        // takes away the clock they count by.
        SparksCount count(120);
        clock.advance(1000);
        EXPECT_EQ(count.shown(), 120);
        count.setValue(150);
        // Setting a new value must not make the figure jump: it still shows 120 and climbs from
        // there.
        EXPECT_EQ(count.shown(), 120);
        // 160 ms falls inside the run. Only the bounds are checked, so the shape of the curve may
        // change without breaking this test.
        clock.advance(160);
        EXPECT_GT(count.shown(), 120);
        EXPECT_LT(count.shown(), 150);
        clock.advance(1000);
        EXPECT_EQ(count.shown(), 150);
        SparksCount zero(0);
        clock.advance(500);
        EXPECT_EQ(zero.shown(), 0);
    }
    Clock::setInstance(nullptr);
    // The sheen starts below 0 and ends above 1, so it comes in from beyond one edge and leaves
    // beyond the other, passing the middle at half time.
    EXPECT_LT(SparksHero::sheenCentre(0), 0);
    EXPECT_DOUBLE_EQ(SparksHero::sheenCentre(0.5), 0.5);
    EXPECT_GT(SparksHero::sheenCentre(1), 1);
}

// Gives each test a newly signed-in user who is a member of "s1" and "tavern", and catches the
// links the tab opens instead of launching them.
class MySparksTabTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        SupporterLevels::setInstance(&levels);
        l10n::setCurrentLanguage("en");
        user = signIn(QStringLiteral("wallet%1@example.com").arg(++accounts));
        devserver::DemoState& demo = coreServer().state();
        // Added only when missing, so a server state that outlives one test does not end up with
        // two servers of the same id.
        if (!demo.server("tavern"))
            demo.servers.push_back(
                {{"id", "tavern"}, {"name", "Tavern"}, {"slug", "tavern"}, {"owner_id", "u1"}});
        demo.serverLists[user.toStdString()] =
            Json::array({{{"server_id", "s1"}, {"position", 0}}, {{"server_id", "tavern"}, {"position", 1}}});
        // Records the address and reports success, as if a browser had opened. The lambda holds
        // this fixture's pointer, so TearDown has to remove it.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        });
    }
    void TearDown() override {
        // The tab goes first, while the launcher, the levels and the core server it may still use
        // are in place.
        tab.reset();
        setExternalLinkLauncher(nullptr);
        SupporterLevels::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    devserver::SparksRoutes& sparks() { return coreServer().sparks(); }
    // Builds a tab of known size and comes back once its wallet has been read. State on the server
    // therefore has to be prepared before this call. The reference stays valid until the next
    // show() or TearDown.
    MySparksTab& show() {
        tab = std::make_unique<MySparksTab>();
        tab->resize(640, 900);
        tab->show();
        waitUntil([&] { return tab->wallet().has_value(); });
        return *tab;
    }
    QPushButton* giveButton(const QString& server) const {
        return tab->findChild<QPushButton*>("sparks_give_" + server);
    }

    // Static because gtest creates a new fixture object for each test. An ordinary member would
    // start at 0 again and sign the same address in each time.
    static inline int accounts = 0;
    SupporterLevels levels;
    QString user;
    // Addresses handed to the launcher, in the order they were opened.
    QList<QUrl> opened;
    std::unique_ptr<MySparksTab> tab;
};

TEST_F(MySparksTabTest, CardsComeByTotalWithProgressAndAGiveOnlyWithABalance) {
    // Gifts are kept per server and then per giver.
    sparks().wallets["tavern"]["given"][user.toStdString()] = 300;
    sparks().wallets["left-server"]["given"][user.toStdString()] = 6000; // a server the user left
    MySparksTab& shown = show();
    // The order follows the totals, 300 before 0, although "s1" has the earlier position in the
    // server list. The server that was left gets no card.
    EXPECT_EQ(shown.cardOrder(), (QStringList{"tavern", "s1"}));
    // 300 for the tavern plus 6000 for the server that was left.
    EXPECT_EQ(shown.givenTotal(), 6300);
    EXPECT_EQ(shown.findChild<QLabel*>("sparks_given_total")->text(), "Given so far: 6300");
    // The best level anywhere counts the server that was left too.
    ASSERT_TRUE(shown.findChild<SparksLevelBadge*>("sparks_best_level"));
    const QList<LevelProgress*> progress = shown.findChildren<LevelProgress*>();
    ASSERT_EQ(progress.size(), 1); // only the card with a total
    // Silver starts at 500, and 300 have been given.
    EXPECT_EQ(progress[0]->nextText(), "200 to Silver");
    EXPECT_FALSE(giveButton("s1")->isEnabled()); // balance 0
    EXPECT_FALSE(giveButton("tavern")->isEnabled());
    EXPECT_EQ(shown.findChildren<SparksPackTile*>().size(), 4);
}

TEST_F(MySparksTabTest, AGiftWhoseAnswerIsLostIsSentAgainWithTheSameIdAndGivesOnce) {
    sparks().balances[user.toStdString()] = 100;
    MySparksTab& shown = show();
    ASSERT_TRUE(giveButton("tavern")->isEnabled());
    // One transfer answer gets lost on its way back. The tab cannot know whether the gift was
    // booked, so it reports a failure and has to keep the request id for the next try.
    sparks().loseTransferAnswers = 1;
    // The list may already hold ids from other tests, so the new ones are found relative to its
    // present size.
    const qsizetype before = sparks().transferRequestIds.size();
    awaitTask(shown.give("tavern", 30));
    ASSERT_TRUE(shown.status());
    EXPECT_TRUE(shown.status()->startsWith("Could not send: ")) << shown.status()->toStdString();
    awaitTask(shown.give("tavern", 30)); // the user tries again
    EXPECT_EQ(*shown.status(), "Sent. Thank you!");
    ASSERT_EQ(sparks().transferRequestIds.size(), before + 2);
    // The equal id is what lets the server recognise the repeat. The balance falls once, from 100
    // to 70; two separate gifts would leave 40.
    EXPECT_EQ(sparks().transferRequestIds[before], sparks().transferRequestIds[before + 1]);
    EXPECT_EQ(sparks().balances[user.toStdString()], 70);
    // The wallet is read again in the background after a gift, so the new balance arrives later
    // than the status text.
    waitUntil([&] { return shown.wallet() && shown.wallet()->balance == 70; });
    EXPECT_EQ(shown.wallet()->balance, 70);

    awaitTask(shown.give("tavern", 5)); // a new action gets a new id
    EXPECT_NE(sparks().transferRequestIds.back(), sparks().transferRequestIds[before]);
}

TEST_F(MySparksTabTest, RefusalsBecomeTheirStatusTexts) {
    sparks().balances[user.toStdString()] = 50;
    MySparksTab& shown = show();
    // The first three codes have texts of their own. The last one has none, so the server's own
    // error message is shown after the general prefix.
    const struct {
        int status;
        const char* code;
        const char* text;
    } cases[] = {
        {404, "SERVER_INACTIVE", "This server no longer exists."},
        {403, "SPARKS_BLOCKED", "Sparks are paused on this account while a payment dispute is open."},
        {503, "SPARKS_SALES_PAUSED", "Sparks are not on sale right now. Try again later."},
        {402, "SPARKS_INSUFFICIENT", "Could not send: not enough"}};
    for (const auto& c : cases) {
        // The scripted answer replaces the real transfer for one request, which is why the balance
        // is still 50 after all four attempts.
        sparks().scriptNext("POST /billing/sparks/transfer",
                            {c.status, {{"code", c.code}, {"error", "not enough"}}});
        awaitTask(shown.give("tavern", 10));
        EXPECT_EQ(shown.status(), QString(c.text)) << c.code;
    }
    EXPECT_EQ(sparks().balances[user.toStdString()], 50);
}

TEST_F(MySparksTabTest, ACheckoutOpensOnlyOverHttpsOrOnThisMachineAndTheTileIsBusyMeanwhile) {
    MySparksTab& shown = show();
    // This first purchase gets the core server's own checkout address, which is accepted because
    // it is on this machine. The next one is given an https address elsewhere.
    awaitTask(shown.buy("m"));
    sparks().scriptNext("POST /billing/sparks/checkout",
                        {200, {{"checkout_url", "https://checkout.example/sparks/m"}}});
    awaitTask(shown.buy("m"));
    EXPECT_EQ(opened, QList<QUrl>({coreServer().url().resolved(QUrl("/_checkout/sparks/m")),
                                   QUrl("https://checkout.example/sparks/m")}));
    EXPECT_EQ(shown.status(), l10n::tr("sparks_checkout_opened"));
    EXPECT_FALSE(shown.buying());

    // Four answers that must open nothing: plain http to another host, a scheme that is not a web
    // address, a missing address and a server error. They all end in the same status text.
    const struct {
        Json answer;
        int status;
    } refused[] = {{{{"checkout_url", "http://checkout.example/sparks/m"}}, 200},
                   {{{"checkout_url", "javascript:alert(1)"}}, 200},
                   {{{"session_id", "cs_1"}}, 200},
                   {{{"error", "down"}}, 500}};
    for (const auto& c : refused) {
        sparks().scriptNext("POST /billing/sparks/checkout", {c.status, c.answer});
        awaitTask(shown.buy("m"));
        EXPECT_EQ(shown.status(), l10n::tr("sparks_checkout_failed")) << c.answer.dump();
    }
    // Still the two addresses from the accepted purchases, so no refused answer reached the
    // launcher.
    EXPECT_EQ(opened.size(), 2);
    // A known error code wins over the general checkout failure and gets its own text.
    sparks().scriptNext("POST /billing/sparks/checkout",
                        {403, {{"code", "SPARKS_SALES_PAUSED"}, {"error", "paused"}}});
    awaitTask(shown.buy("m"));
    EXPECT_EQ(shown.status(), l10n::tr("sparks_error_sales_paused"));

    // While one checkout opens, no tile buys and the busy one spins.
    setExternalLinkLauncher([](QUrl) -> QCoro::Task<bool> {
        // The delay keeps the purchase open long enough for the busy state to be seen.
        co_await Clock::instance().delay(300);
        co_return true;
    });
    bool finished = false;
    // Started without waiting: awaitTask would return only after the purchase had ended and the
    // busy state was gone.
    spawn(shown.buy("l"), &shown, "buying", [&] { finished = true; });
    waitUntil([&] {
        return shown.buying().has_value() && !shown.findChildren<SparksPackTile*>().isEmpty() &&
               shown.findChild<SparksPackTile*>("sparks_pack_l")->isBusy();
    });
    for (const SparksPackTile* tile : shown.findChildren<SparksPackTile*>()) {
        // Hidden tiles are passed over, since only those on show have to refuse a click.
        if (!tile->isHidden() && tile->parent()) {
            EXPECT_FALSE(tile->canBuy()) << tile->objectName().toStdString();
        }
    }
    // The completion callback writes to a local variable, so the purchase has to end before this
    // test returns.
    waitUntil([&] { return finished; });
    EXPECT_FALSE(shown.buying());
}

TEST_F(MySparksTabTest, AFailedReadOffersARetryAndABalanceChangeReloads) {
    // Queued before the tab exists, because the tab starts reading on its own. show() is no use
    // here, as it waits for a wallet that this failure withholds.
    sparks().scriptNext("GET /billing/sparks/me", {500, {{"error", "down"}}});
    tab = std::make_unique<MySparksTab>();
    tab->show();
    waitUntil([&] { return tab->loadFailed(); });
    QPushButton* retry = tab->findChild<QPushButton*>("sparks_load_failed");
    ASSERT_TRUE(retry);
    sparks().balances[user.toStdString()] = 12;
    retry->click();
    waitUntil([&] { return tab->wallet().has_value(); });
    EXPECT_EQ(tab->wallet()->balance, 12);

    // The generation is compared and not fixed to a number, since the failed read and the retry
    // have already gone before.
    const int generation = tab->generation();
    sparks().balances[user.toStdString()] = 40;
    // Announces a wallet change from outside the tab, which has to answer by reading the wallet
    // again.
    SparksWalletChanges::instance().bump();
    waitUntil([&] { return tab->wallet()->balance == 40; });
    EXPECT_GT(tab->generation(), generation);
    // The history widget carries the generation in its name, so finding it under the new number
    // shows that it was rebuilt with the reload.
    EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("my_sparks_history_%1").arg(tab->generation())));
}

TEST_F(MySparksTabTest, PricesAreFetchedOnceForTheProcess) {
    // Drops prices that another test may have loaded; otherwise no request would be seen at all.
    PriceCatalogService::reset();
    const int before = sparks().requestCount("GET /billing/prices");
    const auto [first, second] = QCoro::waitFor([]() -> QCoro::Task<std::pair<PriceCatalog, PriceCatalog>> {
        // A QCoro task starts running when it is called, so both loads are under way before the
        // first is awaited. The second has to join the request of the first.
        QCoro::Task<PriceCatalog> a = PriceCatalogService::load();
        QCoro::Task<PriceCatalog> b = PriceCatalogService::load();
        PriceCatalog one = co_await std::move(a);
        PriceCatalog two = co_await std::move(b);
        co_return std::pair{one, two};
    }());
    EXPECT_EQ(first.amountOnly("hosting_small", "monthly"), "$5");
    EXPECT_EQ(second.amountOnly("hosting_small", "monthly"), "$5");
    // This third load comes after the others have finished and must be served from what was kept,
    // so the count rises by one in total.
    awaitTask(PriceCatalogService::load());
    EXPECT_EQ(sparks().requestCount("GET /billing/prices"), before + 1);
}

// Pictures served as one red square; every address asked is kept.
class RedPictures {
public:
    // The store receives a loader that reads png only when a picture is asked for, so the image
    // can be drawn after the store has been built. The store is made the shared instance last,
    // when the bytes are ready.
    RedPictures()
        : store([this](QUrl url, qint64) -> QCoro::Task<QByteArray> {
            asked << url;
            QByteArray bytes = png; // a copy: the awaiting side takes what is returned
            co_return bytes;
        }) {
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        ImageStore::setInstance(&store);
    }
    ~RedPictures() { ImageStore::setInstance(nullptr); }
    // Samples the centre, where the picture is visible whatever the shape of the corners. The
    // limits leave some room for scaling and smoothing.
    static bool centreIsRed(QWidget* view) {
        const QImage shot = view->grab().toImage();
        const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return centre.red() > 230 && centre.green() < 30 && centre.blue() < 30;
    }

    // Declared before the store: members are destroyed in reverse order, so the store goes before
    // the bytes and the list its loader uses.
    QByteArray png;
    QList<QUrl> asked;
    ImageStore store;
};

TEST_F(MySparksTabTest, CommunityIconsAndSupportersPicturesLoadWhenShown) {
    RedPictures pictures;
    (*coreServer().state().server("tavern"))["icon_url"] = "https://img.example/tavern.png";
    sparks().wallets["tavern"]["given"][user.toStdString()] = 300; // the contribution names the icon too
    MySparksTab& shown = show();
    QWidget* tavern = nullptr;
    QWidget* demo = nullptr;
    // Sorts the two picture widgets by the card's server id. Whatever is not the tavern is taken
    // as the other one, which works because the user is in just two servers.
    for (QWidget* card : shown.findChildren<QWidget*>("sparks_server_card"))
        (card->property("serverId") == "tavern" ? tavern : demo) =
            card->findChild<QWidget*>("sparks_server_picture");
    ASSERT_TRUE(tavern && demo);
    EXPECT_TRUE(waitUntil([&] { return RedPictures::centreIsRed(tavern); }));
    EXPECT_FALSE(RedPictures::centreIsRed(demo)); // no icon: the name's letter
    // The exact list also shows that the icon was asked for once, although both the server and the
    // contribution name it.
    EXPECT_EQ(pictures.asked, QList<QUrl>{QUrl("https://img.example/tavern.png")});

    // Ada and Dee have pictures, so one is checked on the podium and one in the row for rank 4.
    // Brook has none and must not turn red.
    SupportersBoard board({{"Ada", "https://img.example/ada.png", 900},
                           {"Brook", {}, 500},
                           {"Cy", {}, 300},
                           {"Dee", "https://img.example/dee.png", 100}},
                          defaultSparksLevels());
    board.show();
    const auto avatarOf = [&](const char* step) {
        return board.findChild<QWidget*>(step)->findChild<QWidget*>("sparks_supporter_avatar");
    };
    EXPECT_TRUE(waitUntil([&] { return RedPictures::centreIsRed(avatarOf("sparks_podium_1")); }));
    EXPECT_TRUE(waitUntil([&] { return RedPictures::centreIsRed(avatarOf("sparks_supporter_row_4")); }));
    EXPECT_FALSE(RedPictures::centreIsRed(avatarOf("sparks_podium_2")));
}

// Puts a manual clock in place so that moving pictures change frame only when a test advances the
// time.
class SupportersBoardAvatarTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    ManualClock clock;
};

TEST_F(SupportersBoardAvatarTest, ASupportersMovingPictureComesFromTheImageStoreAndRepaintsItsAvatar) {
    using belmiq::testing::MovingPictures;
    // Declared before the board, so the board is destroyed while the pictures are still there.
    MovingPictures pictures;
    const QString url = pictures.moving(QStringLiteral("supporter"), {Qt::red, Qt::green});
    // Moves the clock to the start of a two-frame cycle so that red comes first. At 2.5 frames,
    // for example, the remainder is 0.5, and adding 1.5 brings the clock to 4. On an exact
    // multiple it goes one full cycle further.
    clock.advance(2 * MovingPictures::kFrameMs - clock.monotonicMs() % (2 * MovingPictures::kFrameMs));
    SupportersBoard board({{"Ada", url, 900}, {"Brook", {}, 500}}, defaultSparksLevels());
    board.show();
    QWidget* avatar =
        board.findChild<QWidget*>("sparks_podium_1")->findChild<QWidget*>("sparks_supporter_avatar");
    const auto centre = [&] {
        const QImage shot = avatar->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    ASSERT_TRUE(waitUntil([&] { return belmiq::testing::looksLike(centre(), Qt::red); }));
    EXPECT_EQ(pictures.asked.value(url), 1);
    // Advancing to the next frame must repaint this avatar by itself, and the centre then shows
    // the second picture.
    EXPECT_TRUE(belmiq::testing::repaintsOnNextFrame(*avatar, clock));
    EXPECT_TRUE(belmiq::testing::looksLike(centre(), Qt::green));
}

TEST_F(MySparksTabTest, PicturesOfTheWallet) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    sparks().balances[user.toStdString()] = 1240;
    sparks().wallets["tavern"]["given"][user.toStdString()] = 1300;
    sparks().wallets["s1"]["given"][user.toStdString()] = 120;
    for (const bool light : {false, true}) {
        // Set before the tab is built, so its widgets are created with the colours of this theme.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        for (const int width : {900, 560}) {
            // Destroys the old tab first. show() alone would build the new one while the old one
            // still existed.
            tab.reset();
            MySparksTab& shown = show();
            // show() gives the tab its usual test size, so the size for the picture has to be set
            // afterwards.
            shown.resize(width, 1100);
            QTest::qWait(1200); // the counting balance and the bars
            shown.grab().save(
                QStringLiteral("%1/wallet_%2_%3.png").arg(folder).arg(width).arg(light ? "light" : "dark"));
        }
    }
    // The palette is shared by the process, so the dark one is put back for the board and for
    // later tests.
    AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    applyAppTheme(buildAppTheme(AppColors::palette()));
    QList<SparksSupporter> people;
    // Totals fall as 12000, 6000, 4000, 3000, 2400 and 2000, which fills the podium and three
    // rows.
    for (int i = 0; i < 6; ++i)
        people.append({QStringList{"Ada", "Brook", "Cy", "Dee", "Eli", "Fay"}[i], {}, 12000 / (i + 1)});
    SupportersBoard board(people, defaultSparksLevels());
    board.resize(520, board.sizeHint().height());
    board.show();
    QTest::qWait(200);
    board.grab().save(folder + "/supporters_board.png");
}

} // namespace
