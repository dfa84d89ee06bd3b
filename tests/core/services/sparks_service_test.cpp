/*
 * Runs the sparks calls, their error mapping and the supporter level cache against a development
 * server that lives in the test process. A test prepares balances, packs or a scripted answer
 * through the server's routes, makes the client call with awaitTask, then checks both the parsed
 * result and what the server counted or stored. The user's id goes into most server names and
 * keys, so one test's wallets do not mix with another's. Gifts and visibility changes also reach
 * the level cache, which the fixture installs as the shared instance. The last fixture leaves the
 * server out and drives that cache with a manual clock and a counted fetch.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/services/sparks_service.h"
#include "core/services/supporter_levels.h"
#include "core/utils/clock.h"
#include "tests/core/services/process_core_fixture.h"

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class SparksServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    // The base set-up runs first because signIn needs the server it prepares. The returned user id
    // is the key under which tests set balances and server ownership.
    void SetUp() override {
        ProcessCoreTest::SetUp();
        SupporterLevels::setInstance(&levels);
        // The counter gives sparks1, sparks2 and so on, so a test never signs in as a user whose
        // balance or ledger another test has already changed.
        user = signIn(QStringLiteral("sparks%1@example.com").arg(++accounts));
    }
    void TearDown() override {
        // The shared pointer is cleared while levels still exists; left in place, it would dangle
        // once the fixture is destroyed.
        SupporterLevels::setInstance(nullptr);
        ProcessCoreTest::TearDown();
    }
    devserver::SparksRoutes& routes() { return coreServer().sparks(); }
    int memberLevelReads(const QString& server) {
        return routes().requestCount("GET /billing/sparks/servers/" + server + "/member-levels");
    }

    static inline int accounts = 0;
    SupporterLevels levels;
    QString user;
};

TEST_F(SparksServiceTest, OnlyPacksWithAKeyAndSparksAreOffered) {
    // The original packs go back right after the call and before the assertions, so a failing
    // ASSERT cannot leave the short list behind for later tests.
    const Json saved = routes().packs;
    // Only the first entry survives: the second has no key, the third has zero sparks and the
    // fourth is not an object. The currency also comes back in lower case, EUR as eur.
    routes().packs = Json::array({{{"key", "small"}, {"sparks", 100}, {"price_amount", 199}, {"currency", "EUR"}},
                                  {{"sparks", 50}},
                                  {{"key", "empty"}, {"sparks", 0}},
                                  "not a pack"});
    const QList<SparksPack> packs = awaitTask(SparksService::packs());
    routes().packs = saved;
    ASSERT_EQ(packs.size(), 1);
    EXPECT_EQ(packs[0].key, "small");
    EXPECT_EQ(packs[0].priceAmount, 199);
    EXPECT_EQ(packs[0].currency, "eur");
}

TEST_F(SparksServiceTest, CheckoutsGiveTheirPageOrAnEmptyText) {
    const QString at = coreServer().url().toString();
    EXPECT_EQ(awaitTask(SparksService::checkout("srv", "xl")), at + "/_checkout/sparks/xl");
    EXPECT_EQ(awaitTask(SparksPersonal::checkoutForMe("s")), at + "/_checkout/sparks/s");
    // A successful answer without a page address gives an empty text instead of an exception, so
    // callers have to test for empty.
    routes().scriptNext("POST /billing/sparks/checkout", {200, {{"session_id", "x"}}});
    EXPECT_EQ(awaitTask(SparksPersonal::checkoutForMe("s")), "");
}

TEST_F(SparksServiceTest, AGiftMovesSparksOnceAndMakesTheLevelsStale) {
    const QString server = "gift-" + user;
    // The user owns it: only an owner sets levels and sees supporters who stay hidden.
    coreServer().state().servers.push_back(
        {{"id", server.toStdString()}, {"name", "Gift"}, {"owner_id", user.toStdString()}});
    routes().balances[user.toStdString()] = 500;
    QList<SparksLevelConfig> eight;
    // Thresholds run from 100 to 800 in steps of 100, and only level 1 names a role.
    for (int level = 1; level <= 8; ++level)
        eight.append({level, level * 100, level == 1 ? QStringLiteral("role-1") : QString()});
    awaitTask(SparksService::setLevels(server, eight));
    // Index 1 is level 2. Its role is empty, and the key is then left out of the stored level
    // altogether.
    EXPECT_FALSE(routes().wallets[server.toStdString()]["levels"][1].contains("role_id"));

    // This first read fills the cache before any gift, so the later change of level can only come
    // from a second read.
    awaitTask(levels.ensure(server));
    EXPECT_EQ(levels.levelOf(server, user), std::nullopt);
    // Both calls carry the same request id, so the sparks move once: 500 - 250 leaves 250 with the
    // giver, and the wallet holds 250, not 500.
    awaitTask(SparksPersonal::transfer(server, 250, "req-1"));
    awaitTask(SparksPersonal::transfer(server, 250, "req-1")); // the same gift again
    // No time has to pass here: the gift marks the cached levels stale, so ensure reads again. A
    // total of 250 lies between the thresholds 200 and 300, which is level 2.
    awaitTask(levels.ensure(server));
    EXPECT_EQ(levels.levelOf(server, user), 2);
    EXPECT_EQ(memberLevelReads(server), 2);

    const ServerWallet wallet = awaitTask(SparksService::serverWallet(server));
    EXPECT_EQ(wallet.balance, 250);
    EXPECT_EQ(wallet.myTotal, 250);
    EXPECT_TRUE(wallet.showMePublicly);
    ASSERT_TRUE(wallet.thresholds());
    // The list counts from 0, so index 7 is level 8 and its threshold is 8 * 100 = 800.
    EXPECT_EQ(wallet.thresholds()->at(7), 800);
    EXPECT_EQ(wallet.levels[0].roleId, "role-1");
    EXPECT_EQ(awaitTask(SparksPersonal::me()).balance, 250);

    // Hiding oneself makes the levels stale as well, hence the third read. The owner still gets
    // the hidden contributor, marked as not public.
    awaitTask(SparksService::setShowMe(server, false));
    EXPECT_FALSE(awaitTask(SparksService::serverWallet(server)).contributors[0].isPublic);
    awaitTask(levels.ensure(server));
    EXPECT_EQ(memberLevelReads(server), 3);
}

TEST_F(SparksServiceTest, RefusalsReachTheCallerAndMapToTheirKeys) {
    // sparksErrorKey takes an exception_ptr, so the refusal is kept in that form whatever its type
    // is.
    std::exception_ptr error;
    try {
        awaitTask(SparksPersonal::transfer("poor", 10, "req-poor"));
    } catch (...) {
        error = std::current_exception();
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(sparksErrorKey(error), std::nullopt); // a code without a key of its own

    // Every row uses the same status and message, so the code text alone decides the key. An
    // unknown code gives no key.
    const struct {
        const char* code;
        std::optional<QString> key;
    } cases[] = {{"SPARKS_SALES_PAUSED", "sparks_error_sales_paused"}, {"SPARKS_BLOCKED", "sparks_error_blocked"},
                 {"SERVER_INACTIVE", "sparks_error_server_gone"},      {"GUEST_CANNOT_BUY", "guest_buy_sparks_prompt"},
                 {"EMAIL_NOT_VERIFIED", "sparks_error_email_not_verified"}, {"OTHER", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(sparksErrorKey(std::make_exception_ptr(ApiException(403, "no", QString(c.code)))), c.key) << c.code;
    EXPECT_EQ(sparksErrorKey(std::make_exception_ptr(NetworkException("down"))), std::nullopt);
}

TEST_F(SparksServiceTest, HistoryPagesUntilTheCursorRunsOut) {
    const QString server = "hist-" + user;
    routes().balances[user.toStdString()] = 100;
    // 31 gifts are one more than a page of 30. Each has its own request id; a shared one would
    // count as a repeat and add no entry.
    for (int gift = 0; gift < 31; ++gift)
        awaitTask(SparksPersonal::transfer(server, 1, QStringLiteral("h-%1-%2").arg(user).arg(gift)));
    const SparksHistoryPage first = awaitTask(SparksService::serverHistory(server));
    ASSERT_EQ(first.items.size(), 30);
    ASSERT_TRUE(first.nextCursor);
    EXPECT_TRUE(first.items[0].source.fromPerson());
    // The first page's cursor leads to the rest, 31 - 30 = 1 entry, and the missing cursor then
    // marks the end.
    const SparksHistoryPage last = awaitTask(SparksService::serverHistory(server, first.nextCursor));
    EXPECT_EQ(last.items.size(), 1);
    EXPECT_EQ(last.nextCursor, std::nullopt);
    // Each wallet keeps its own ledger: the giver's holds the 31 gifts out.
    const SparksHistoryPage mine = awaitTask(SparksService::myHistory());
    ASSERT_EQ(mine.items.size(), 30);
    EXPECT_TRUE(mine.nextCursor);
}

TEST(SparksRecords, ReadTheirDefaults) {
    // With no time given the epoch is used, the fraction of -5.9 is cut towards zero to give -5,
    // and a source that is plain text reads as type other.
    const SparksHistoryItem item = SparksHistoryItem::fromJson({{"id", 3}, {"delta", -5.9}, {"source", "gift"}});
    EXPECT_EQ(item.time.toSecsSinceEpoch(), 0);
    EXPECT_EQ(item.delta, -5);
    EXPECT_EQ(item.source.type, "other");
    // Only a balance and one contributor are given. The user's own total and the thresholds are
    // then absent rather than zero, while a contributor without a flag counts as public.
    const ServerWallet noMe = ServerWallet::fromJson({{"balance", 4}, {"contributors", {{{"user_id", "u"}}}}});
    EXPECT_EQ(noMe.myTotal, std::nullopt);
    EXPECT_FALSE(noMe.showMePublicly);
    EXPECT_TRUE(noMe.contributors[0].isPublic);
    EXPECT_EQ(noMe.thresholds(), std::nullopt);
}

TEST_F(SparksServiceTest, BillingCallsOfTheCoreClient) {
    const std::shared_ptr<ApiClient> core = ApiConfig::instance().coreApi();
    EXPECT_EQ(awaitTask(core->getSubscription("none")), std::nullopt);
    routes().subscriptions["hosted"] = {{"tier", "hosting_small"}, {"interval", "yearly"}, {"status", "active"},
                                        {"current_period_end", "2027-01-01T00:00:00Z"}};
    EXPECT_EQ(awaitTask(core->getSubscription("hosted"))->interval, "yearly");
    // An unknown server means no subscription, but an entry with only a status is a format error:
    // it is not passed on half filled.
    routes().subscriptions["broken"] = {{"status", "active"}};
    EXPECT_THROW(awaitTask(core->getSubscription("broken")), JsonFormatError);

    const QString at = coreServer().url().toString();
    EXPECT_EQ(awaitTask(core->createCheckout("monthly", "hosted", "hosting_small")).checkoutUrl,
              at + "/_checkout/hosting_small");
    EXPECT_EQ(routes().billingRequests.back()["return_url"], core->baseUrl().toStdString());
    EXPECT_EQ(awaitTask(core->getPortalUrl(QString("payment_method_update"))), at + "/_billing/portal");
    EXPECT_EQ(routes().billingRequests.back()["flow"], "payment_method_update");
    EXPECT_FALSE(routes().billingRequests.back().contains("server_id"));
    // An answer holding checkout_url alone makes this call throw, unlike the sparks checkout,
    // which turns an incomplete answer into an empty text.
    routes().scriptNext("POST /billing/checkout", {200, {{"checkout_url", "https://x.example"}}});
    EXPECT_THROW(awaitTask(core->createCheckout("monthly", "hosted", "hosting_small")), JsonFormatError);
}

// The cache on its own, with a fetch the test counts and answers.
class SupporterLevelsTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    ManualClock clock{QDateTime::currentDateTimeUtc()};
    int fetches = 0;
    bool failing = false;
    SupporterLevels::LevelMap answer{{"u1", 3}};
    // The count rises before the delay, so it shows fetches started. The 10 ms wait keeps a fetch
    // in flight long enough for a second ensure to meet it.
    SupporterLevels levels{[this](QString) -> QCoro::Task<SupporterLevels::LevelMap> {
        ++fetches;
        co_await clock.delay(10);
        if (failing)
            throw std::runtime_error("down");
        SupporterLevels::LevelMap copy = answer; // co_return would move from the member
        co_return copy;
    }};
    // The clock must move before the wait: the fetch sleeps on the manual clock, and waiting first
    // would never end.
    void settle(QCoro::Task<> task) {
        clock.advance(10);
        QCoro::waitFor(std::move(task));
    }
};

TEST_F(SupporterLevelsTest, FetchesAtMostEveryFiveMinutesAndSharesAFetchInFlight) {
    // Both calls are made before the clock moves, so the second finds the first one's fetch still
    // running and joins it.
    auto first = levels.ensure("s");
    auto second = levels.ensure("s");
    settle(std::move(first));
    settle(std::move(second));
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(levels.levelOf("s", QString("u1")), 3);
    EXPECT_EQ(levels.levelOf("s", std::nullopt), std::nullopt);
    EXPECT_EQ(levels.changes(), 1);

    // Two settles took 20 ms, so this ensure runs at 299,020 ms and is still served from the
    // cache. The next one runs at 300,030 ms, past the 300,000 ms limit, and fetches.
    clock.advance(299'000);
    settle(levels.ensure("s"));
    EXPECT_EQ(fetches, 1);
    clock.advance(1'000); // 300 s after the first fetch started
    settle(levels.ensure("s"));
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(levels.levelOf("s", QString("u1")), 3);
    EXPECT_EQ(levels.changes(), 1); // the same levels again

    // Forgetting removes the old level, so the failed fetch has nothing to fall back on. The
    // failure stays inside ensure; otherwise settle would rethrow it here.
    levels.forget("s");
    failing = true;
    settle(levels.ensure("s"));
    EXPECT_EQ(fetches, 3);
    EXPECT_EQ(levels.levelOf("s", QString("u1")), std::nullopt);
    EXPECT_EQ(levels.changes(), 2);
    settle(levels.ensure("")); // nothing to fetch
    EXPECT_EQ(fetches, 3);
}

} // namespace
