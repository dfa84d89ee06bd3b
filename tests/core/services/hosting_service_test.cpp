/*
 * Tests HostingService and the client's subscription calls against the devserver. Some tests place
 * finished server records in its state, while others create a server or a checkout through the API
 * and move it along with the hosting clock or the test routes. Status and export requests report
 * failure by throwing, whereas the catalogue turns it into an empty result.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/services/core_client.h"
#include "core/services/hosting_service.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/core/services/self_hosted_core.h"

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class HostingServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The account's id is kept because the server compares it with a record's owner_id.
        owner = signIn(QStringLiteral("host%1@example.com").arg(++accounts));
        // These records and the clock belong to the server and not to the test, so what an earlier
        // test left there is cleared.
        hosted() = Json::object();
        coreServer().account().hosting.clockAt.reset();
        coreServer().state().freeServerLimit = 10;
    }
    Json& hosted() { return coreServer().account().hosting.servers; }
    // Writes the record directly, skipping the build. The inner object is the status answer, and
    // owner_id decides who gets to see it.
    void host(const std::string& serverId, const char* status, const QString& ownerId) {
        hosted()[serverId] = {{"owner_id", ownerId},
                              {"status", {{"subdomain", "gnomes"}, {"size", "small"}, {"status", status}, {"done", true}}}};
    }
    // Turns a refusal into its HTTP status for comparison. A call that succeeds gives 0, which
    // matches no expected refusal, and an exception of an unrelated type passes through to the
    // test.
    static int statusOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const ApiException& error) {
            return error.status;
        }
        return 0;
    }

    static inline int accounts = 0;
    QString owner;
};

TEST_F(HostingServiceTest, TheOwnerSeesTheStatusAndGetsAnExport) {
    host("srv-1", "suspended", owner);
    const HostingStatus status = awaitTask(HostingService::status(QStringLiteral("srv-1")));
    EXPECT_EQ(status.serverId, "srv-1");
    EXPECT_EQ(status.subdomain, "gnomes");
    EXPECT_TRUE(status.isSuspended());
    // Suspended is an end state, unlike a server that runs but cannot be reached yet, which the
    // build test below expects to be unsettled.
    EXPECT_TRUE(status.settled());

    const HostingExport ticket = awaitTask(HostingService::requestExport(QStringLiteral("srv-1")));
    EXPECT_EQ(ticket.downloadUrl, coreServer().url().toString() + "/_exports/srv-1");
    EXPECT_EQ(ticket.sizeBytes, 1048576);
    EXPECT_EQ(ticket.expiresIn, 3600);

    // A queued export has no ticket yet. The missing parts must read as an empty address and zeros
    // and not fail the call.
    hosted()["srv-1"]["export"] = {{"status", "queued"}};
    const HostingExport queued = awaitTask(HostingService::requestExport(QStringLiteral("srv-1")));
    EXPECT_EQ(queued.downloadUrl, "");
    EXPECT_EQ(queued.sizeBytes, 0);
    EXPECT_EQ(queued.expiresIn, 0);
}

TEST_F(HostingServiceTest, RefusalsReachTheCaller) {
    host("theirs", "running", QStringLiteral("someone-else"));
    host("new", "provisioning", owner);
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::status(QStringLiteral("nowhere"))); }), 404);
    // A server of someone else gives the same 404 as one that does not exist, so the answer does
    // not reveal that it is there.
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::status(QStringLiteral("theirs"))); }), 404);
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::requestExport(QStringLiteral("theirs"))); }), 404);
    // The owner may know about the server, so the refusal names a conflict: it is still being
    // built.
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::requestExport(QStringLiteral("new"))); }), 409);
}

TEST_F(HostingServiceTest, SelfHostedModeIsRefusedWithoutARequest) {
    // The server exists, runs and belongs to the user, so only the mode can be the reason for the
    // refusal.
    host("srv", "running", owner);
    belmiq::testing::SelfHostedCore selfHosted;
    EXPECT_THROW(awaitTask(HostingService::status(QStringLiteral("srv"))), NetworkException);
    EXPECT_THROW(awaitTask(HostingService::requestExport(QStringLiteral("srv"))), NetworkException);
    // Zero requests show that the exception is raised before anything is sent.
    EXPECT_EQ(coreServer().api().requestCount("GET /hosting/status/srv"), 0);
    EXPECT_EQ(coreServer().api().requestCount("POST /hosting/export/srv"), 0);
}

TEST_F(HostingServiceTest, TheCatalogueListsThePlansAndIsEmptyWhenItCannotBeHad) {
    const HostingCatalog catalog = awaitTask(HostingService::loadCatalog());
    EXPECT_TRUE(catalog.enabled);
    ASSERT_EQ(catalog.plans.size(), 3);
    EXPECT_EQ(catalog.plans[0].size, "small");
    EXPECT_EQ(catalog.plans[0].recommendedMembers, 50);
    EXPECT_EQ(catalog.largerThan("small")->size, "medium");

    // SetUp() does not reset the catalogue, so it is saved here and put back as soon as the broken
    // answer has been read.
    const Json offered = coreServer().account().hosting.catalog;
    coreServer().account().hosting.catalog = {{"plans", "not a list"}};
    const HostingCatalog unreadable = awaitTask(HostingService::loadCatalog());
    coreServer().account().hosting.catalog = offered;
    EXPECT_FALSE(unreadable.enabled);
    EXPECT_TRUE(unreadable.plans.isEmpty());

    belmiq::testing::SelfHostedCore selfHosted;
    EXPECT_TRUE(awaitTask(HostingService::loadCatalog()).plans.isEmpty());
    // The good and the unreadable answer make two requests; self-hosted mode adds none.
    EXPECT_EQ(coreServer().api().requestCount("GET /hosting/plans"), 2);
}

TEST_F(HostingServiceTest, ANewFreeServerIsBuiltStepByStepOnTheHostingClockThenComesOnline) {
    // Called before the server is created, so that its build is timed by the hosting clock from
    // the start.
    coreServer().advanceHostingClock(0);
    const Json created = awaitTask(
        requireCoreApi()->post(QStringLiteral("/servers"), Json{{"name", "Gnome Caves"}, {"tier", "free"}}));
    const QString id = jsonToQString(created["server"]["id"]);
    // Looks into the server's state on each call, to compare what the community list would say
    // with the status answer.
    const auto online = [&] { return coreServer().state().server(id)->value("online", false); };
    // One row for each step of the clock. The last two both say "running", but only the final one
    // is reachable, and only then may the status count as settled and the server as online.
    const struct {
        const char* status;
        const char* phase;
        bool reachable;
        std::optional<int> steps;
    } sequence[] = {{"provisioning", "pool_selected", false, 1},
                    {"provisioning", "container_ready", false, 2},
                    {"provisioning", "dns_synced", false, 3},
                    {"running", "", false, 3},
                    {"running", "", true, 4}};
    for (const auto& step : sequence) {
        const HostingStatus status = awaitTask(HostingService::status(id));
        EXPECT_EQ(status.status, step.status) << step.phase;
        EXPECT_EQ(status.phase, step.phase);
        EXPECT_EQ(status.reachable, step.reachable) << step.status;
        EXPECT_EQ(status.settled(), step.reachable) << step.status;
        // Derived from the name given at creation: "Gnome Caves" becomes "gnome-caves".
        EXPECT_EQ(status.subdomain, "gnome-caves");
        EXPECT_EQ(status.url, coreServer().communityUrl().toString())
            << "served on the devserver's own community";
        EXPECT_EQ(online(), step.reachable) << step.status << " " << step.phase;
        // Advancing after the checks means that the first row is seen with no step taken and the
        // fifth after four.
        coreServer().advanceHostingClock(belmiq::devserver::HostingState::kStepSeconds);
    }
    // The loop has advanced once more after the last row, so this looks one step beyond the end of
    // the build.
    const HostingStatus last = awaitTask(HostingService::status(id));
    EXPECT_TRUE(last.isRunning() && last.reachable) << "the server stays up";
}

TEST_F(HostingServiceTest, APaidCheckoutGivesTheServerItsSubscriptionWhoseStateATestCanChange) {
    const std::shared_ptr<ApiClient> core = requireCoreApi();
    EXPECT_EQ(awaitTask(core->getSubscription(QStringLiteral("h-paid"))), std::nullopt);
    awaitTask(core->createCheckout(QStringLiteral("yearly"), QStringLiteral("h-paid"),
                                   QStringLiteral("hosting_small")));
    // Plays the payment of the open checkout. Before it the server has no subscription, and a
    // repeat finds nothing left to pay.
    awaitTask(core->post(QStringLiteral("/_test/billing/pay"), Json::object()));
    const std::optional<SubscriptionInfo> paid = awaitTask(core->getSubscription(QStringLiteral("h-paid")));
    ASSERT_TRUE(paid.has_value());
    EXPECT_EQ(paid->tier, "hosting_small");
    EXPECT_EQ(paid->interval, "yearly");
    EXPECT_FALSE(paid->isPastDue() || paid->isCanceling());
    // A yearly period ends about 365 days from now; 360 leaves room for the time the test takes
    // and for how the end is rounded.
    EXPECT_GT(paid->currentPeriodEnd, QDateTime::currentDateTimeUtc().addDays(360));
    EXPECT_EQ(statusOf([&] { awaitTask(core->post(QStringLiteral("/_test/billing/pay"), Json::object())); }),
              404)
        << "a checkout is paid once";

    awaitTask(core->post(QStringLiteral("/_test/billing/subscription"),
                         Json{{"server_id", "h-paid"}, {"status", "past_due"}}));
    // The client is asked again because the earlier answer is a copy that does not follow the
    // server's change.
    EXPECT_TRUE(awaitTask(core->getSubscription(QStringLiteral("h-paid")))->isPastDue());
}

} // namespace
