/*
 * Tests the rewards, shop and clan banner services against a server whose state the tests can edit
 * directly. A test typically sets ownership, a balance or a scripted failure on the server, awaits
 * a service call, and then compares the answer with the server's own state. Failures arrive as
 * values, such as an empty optional, false or the error side of a variant, not as exceptions. The
 * services keep static state, so the fixture resets the sent reports and the banner callback
 * around each test.
 */
#include "core/api/safe_api_call.h"
#include "core/services/clan_banner_service.h"
#include "core/services/reward_service.h"
#include "tests/core/services/process_core_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class RewardServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // Reports go out once per run, so one sent by an earlier test would otherwise suppress the
        // same report here.
        RewardService::resetReports();
        ClanBannerService::setRefreshMyBanner([this]() -> QCoro::Task<> {
            ++bannerRefreshes;
            co_return;
        });
        user = signIn(QStringLiteral("rewards%1@example.com").arg(++accounts));
    }
    void TearDown() override {
        // The callback captured this fixture; left in place, a later banner change would write to
        // a destroyed object.
        ClanBannerService::setRefreshMyBanner({});
        RewardService::resetReports();
        ProcessCoreTest::TearDown();
    }
    devserver::RewardsRoutes& routes() { return coreServer().rewards(); }
    // A reference into the server's state, so a write through it is what the next request meets.
    Json& account() { return routes().users[user.toStdString()]; }

    static inline int accounts = 0;
    QString user;
    int bannerRefreshes = 0;
};

TEST_F(RewardServiceTest, WearingNothingSendsAnEmptyId) {
    account()["owned"] = Json::array({"hat:crown"});
    // The id may carry its kind, as here, or be bare like "fedora" in the table of
    // OnlyOwnedItemsAreWorn; both match an owned "hat:..." entry.
    const auto worn = awaitTask(RewardService::wearHat(QString("hat:crown")));
    ASSERT_TRUE(worn);
    EXPECT_EQ(worn->wornHatId, "hat:crown");
    // No hat travels as an empty string, which the server stores in the slot.
    awaitTask(RewardService::wearHat(std::nullopt));
    EXPECT_EQ(account()["hat"], "");
    // Three answers are kept apart: true the first time, false when it was done before, and
    // nullopt when the request failed.
    EXPECT_EQ(awaitTask(RewardService::markOnboarded()), true);
    EXPECT_EQ(awaitTask(RewardService::markOnboarded()), false);
    routes().scriptNext("POST /rewards/me/onboarded", {500, {{"error", "down"}}});
    EXPECT_EQ(awaitTask(RewardService::markOnboarded()), std::nullopt);
}

// Only what the user bought or was granted is worn; taking an item off needs nothing.
TEST_F(RewardServiceTest, OnlyOwnedItemsAreWorn) {
    // This load has an effect the table relies on: it grants the beanie, which the owned list set
    // below does not contain.
    ASSERT_TRUE(awaitTask(RewardService::loadMine())) << "the welcome beanie is granted and worn";
    account()["owned"] = Json::array({"hat:fedora", "weapon:sword"});
    ASSERT_TRUE(routes().grant(user, QStringLiteral("weapon:katana"), QStringLiteral("marble_battle_won")));
    using Wear = QCoro::Task<std::optional<Rewards>> (*)(std::optional<QString>);
    // The rows run in order on one account, so each starts from the slot the last one left. After
    // "fedora" is worn, the refused "crown" and "halo" must leave "fedora" in place, and only "hat
    // off" turns it into an empty string.
    const struct {
        const char* name;
        Wear wear;
        std::optional<QString> item;
        const char* slot;
        bool allowed;
    } cases[] = {
        {"granted beanie", RewardService::wearHat, "beanie", "hat", true},
        {"bought hat", RewardService::wearHat, "fedora", "hat", true},
        {"hat not owned", RewardService::wearHat, "crown", "hat", false},
        {"catalogue hat not owned", RewardService::wearHat, "halo", "hat", false},
        {"hat off", RewardService::wearHat, std::nullopt, "hat", true},
        {"bought weapon", RewardService::wearWeapon, "sword", "weapon", true},
        {"granted weapon", RewardService::wearWeapon, "katana", "weapon", true},
        {"weapon not owned", RewardService::wearWeapon, "dagger", "weapon", false},
        {"a hat is no weapon", RewardService::wearWeapon, "fedora", "weapon", false},
        {"weapon off", RewardService::wearWeapon, std::nullopt, "weapon", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, not a reference, because the call below may change this very field.
        const Json before = account()[c.slot];
        const std::optional<Rewards> answer = awaitTask(c.wear(c.item));
        EXPECT_EQ(answer.has_value(), c.allowed);
        EXPECT_EQ(account()[c.slot], c.allowed ? Json(c.item.value_or(QString()).toStdString()) : before);
    }
}

TEST_F(RewardServiceTest, ShopPurchasesMapTheirRefusals) {
    // A reference to the wallet the server charges: assignments set the funds, and later reads
    // show what a purchase left.
    Json& balance = coreServer().sparks().balances[user.toStdString()];
    balance = 100;
    // The crown costs 300, so 100 is too little and 400 leaves 100. Each attempt gets its own
    // request id, so no answer is a replay of an earlier purchase.
    const auto poor = awaitTask(ShopService::buy("hat:crown", newRequestId()));
    EXPECT_EQ(std::get<BuyError>(poor), BuyError::notEnoughSparks);
    balance = 400;
    // The balance now covers the price, which leaves the block as the only reason to refuse.
    account()["spending_blocked"] = true;
    EXPECT_EQ(std::get<BuyError>(awaitTask(ShopService::buy("hat:crown", newRequestId()))),
              BuyError::blocked);
    account()["spending_blocked"] = false;
    const auto bought = awaitTask(ShopService::buy("hat:crown", newRequestId()));
    ASSERT_TRUE(std::holds_alternative<ShopState>(bought));
    EXPECT_TRUE(std::get<ShopState>(bought).owned.contains("hat:crown"));
    EXPECT_EQ(std::get<ShopState>(bought).balance, 100);
    EXPECT_EQ(balance, 100); // the wallet's own balance paid
    // The remaining 100 would not pay for a second crown, yet the answer is alreadyOwned, so
    // ownership is decided ahead of the balance.
    EXPECT_EQ(std::get<BuyError>(awaitTask(ShopService::buy("hat:crown", newRequestId()))), BuyError::alreadyOwned);
    EXPECT_EQ(std::get<BuyError>(awaitTask(ShopService::buy("nothing", newRequestId()))),
              BuyError::notForSale);
    // A server error becomes failed, though the crown is already owned.
    routes().scriptNext("POST /shop/buy", {500, {{"error", "down"}}});
    EXPECT_EQ(std::get<BuyError>(awaitTask(ShopService::buy("hat:crown", newRequestId()))), BuyError::failed);

    const auto shop = awaitTask(ShopService::load());
    ASSERT_TRUE(shop);
    ASSERT_TRUE(shop->animatePerk());
    // This price and the number of hats come from the test server's catalogue and have to change
    // with it.
    EXPECT_EQ(shop->animatePerk()->priceSparks, 150);
    EXPECT_EQ(shop->ofKind("hat").size(), 4);
}

// The perk is bought again and again, each time for 30 more days; a repeated request id is the
// same purchase and charges nothing.
TEST_F(RewardServiceTest, ThePerkAddsThirtyDaysPerPurchaseAndARepeatedRequestChargesOnce) {
    Json& balance = coreServer().sparks().balances[user.toStdString()];
    balance = 400;
    coreServer().state().profiles[user.toStdString()] = {{"username", "rewards"}};
    const QString id = newRequestId();
    const auto first = awaitTask(ShopService::buy("perk:animated_avatar", id));
    ASSERT_TRUE(std::holds_alternative<ShopState>(first));
    const QDateTime until = *std::get<ShopState>(first).avatarAnimatedUntil;
    // The minute of tolerance covers the time that passes between the purchase and this
    // comparison.
    EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(until)), 30.0 * 24 * 3600, 60);
    // Whoever sees the avatar learns from the profile how long it moves.
    const Json told =
        coreServer().state().profiles[user.toStdString()].value("avatar_animated_until", Json());
    EXPECT_EQ(QDateTime::fromString(jsonToQString(told), Qt::ISODateWithMs), until);
    // Same id as before: the end date stays and the balance remains 400 - 150 = 250.
    const auto again = awaitTask(ShopService::buy("perk:animated_avatar", id));
    EXPECT_EQ(std::get<ShopState>(again).avatarAnimatedUntil, until);
    EXPECT_EQ(balance, 250);
    const auto more = awaitTask(ShopService::buy("perk:animated_avatar", newRequestId()));
    // The new period is added to the old end, not to the present time, so the match can be exact.
    // The balance drops from 250 to 100.
    EXPECT_EQ(std::get<ShopState>(more).avatarAnimatedUntil, until.addSecs(30 * 24 * 3600));
    EXPECT_EQ(balance, 100);
}

TEST_F(RewardServiceTest, BannerChangesNeedTheOwnerAndRefreshTheOwnBanner) {
    const std::string server = "banners-" + user.toStdString();
    // No such server exists yet, and an unknown id is refused as notOwner.
    const auto refused =
        awaitTask(ClanBannerService::buy(QString::fromStdString(server), "red", newRequestId()));
    EXPECT_EQ(std::get<ClanBannerError>(refused), ClanBannerError::notOwner);
    coreServer().state().servers.push_back(
        {{"id", server}, {"name", "Banners"}, {"owner_id", user.toStdString()}, {"clan_tag", "RWD"}});
    // Banners are paid from the clan server's wallet, keyed by server id, not from the user's
    // balance.
    coreServer().sparks().wallets[server] = {{"balance", 100}};
    EXPECT_EQ(std::get<ClanBannerError>(
                  awaitTask(ClanBannerService::buy(QString::fromStdString(server), "red", newRequestId()))),
              ClanBannerError::notEnoughSparks);
    // The free claim succeeds with the wallet that was just too small, and uses up the offer.
    const auto claimed = awaitTask(ClanBannerService::claimFree(QString::fromStdString(server), "red"));
    ASSERT_TRUE(std::holds_alternative<ServerBannerState>(claimed));
    EXPECT_FALSE(std::get<ServerBannerState>(claimed).freeAvailable);
    EXPECT_EQ(routes().servers[server]["active"], "red") << "the first banner flies at once";
    // One refresh in total: the two refused purchases before the claim caused none.
    EXPECT_EQ(bannerRefreshes, 1);
    const auto flown = awaitTask(ClanBannerService::setActive(QString::fromStdString(server), std::nullopt));
    ASSERT_TRUE(std::holds_alternative<ServerBannerState>(flown));
    EXPECT_EQ(std::get<ServerBannerState>(flown).active, std::nullopt);
    EXPECT_TRUE(awaitTask(ClanBannerService::setShown(false)));
}

TEST_F(RewardServiceTest, ReportsAreSentOncePerRunUnlessTheyFail) {
    QSignalSpy changed(&RewardService::instance(), &RewardService::changed);
    routes().scriptNext("POST /rewards/me/dnd", {500, {{"error", "down"}}});
    awaitTask(RewardService::reportDnd());
    EXPECT_EQ(changed.count(), 0);
    awaitTask(RewardService::reportDnd());
    awaitTask(RewardService::reportDnd());
    EXPECT_EQ(changed.count(), 1);
    // The failed first report is not remembered, so the second call sends again; the third finds
    // it sent and makes no request. That gives two requests but one signal.
    EXPECT_EQ(routes().requestCount("POST /rewards/me/dnd"), 2);
}

TEST_F(RewardServiceTest, SelfHostedModeAsksNothing) {
    AppModeController::enterRivovur();
    const int before = routes().requestCount("PUT /rewards/me/clan-banner");
    // Each service has its own way to say nothing was done: false here, then BuyError::failed,
    // then nullopt.
    EXPECT_FALSE(awaitTask(ClanBannerService::setShown(true)));
    EXPECT_EQ(std::get<BuyError>(awaitTask(ShopService::buy("hat:crown", "r"))), BuyError::failed);
    EXPECT_EQ(awaitTask(RewardService::loadMine()), std::nullopt);
    EXPECT_EQ(routes().requestCount("PUT /rewards/me/clan-banner"), before);
}

TEST(RequestIds, Are32LowerCaseHexDigits) {
    // The anchors make the pattern cover the whole id, so the dashes or braces of a formatted UUID
    // would fail.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString first = newRequestId();
    EXPECT_TRUE(hex.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, newRequestId());
}

} // namespace
