/*
 * Exercises the handling of suspended hosted servers at three levels: the export size text as a
 * table, the check gate as a plain object fed with made-up times, and the whole service against
 * the devserver. The service tests share a fixture that hands SuspendedHosting a home state, a set
 * of callbacks and a clock. exportData and resume take no server id, so a test selects a server
 * and awaits check before it calls them. Results are read back from the home state, the
 * devserver's request records and the lists of opened links and notices.
 */
#include "core/api/api_client.h"
#include "core/l10n/translations.h"
#include "core/utils/platform/open_link.h"
#include "features/home/models/home_state.h"
#include "features/home/services/suspended_hosting.h"
#include "tests/core/api/await_task.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/case_name.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::EndpointsTest;
using belmiq::testing::NamedCase;

namespace {

struct SizeCase {
    const char* name;
    qint64 bytes;
    const char* text;
};

class ExportSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ExportSizeTest, UsesBinaryMultiplesWithDecimalNames) {
    EXPECT_EQ(SuspendedHosting::formatExportSize(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, ExportSizeTest,
                         ::testing::Values(SizeCase{"bytes", 1023, "1023 B"}, SizeCase{"one kilobyte", 1024, "1 KB"},
                                           SizeCase{"kilobytes round half up", 1536, "2 KB"},
                                           SizeCase{"one megabyte", 1048576, "1.0 MB"},
                                           SizeCase{"megabytes keep a decimal", 1572864, "1.5 MB"},
                                           SizeCase{"one gigabyte", 1073741824, "1.0 GB"}),
                         NamedCase{});

TEST(HostingCheckGateTest, OneCheckAtATimeNoneAfterAnAnswerAndARetryAfterThirtySeconds) {
    HostingCheckGate gate;
    const QString s1 = QStringLiteral("s1");
    EXPECT_TRUE(gate.mayAsk(s1, 0));
    gate.setInFlight(s1, true);
    EXPECT_FALSE(gate.mayAsk(s1, 0));
    gate.setInFlight(s1, false);

    // A failure that is not final starts a wait counted from the time passed in, and its end is
    // exclusive: after a failure at 1000 the gate still refuses at 1000 + kRetryAfterMs and opens
    // one millisecond later.
    gate.failed(s1, 1000, false);
    EXPECT_FALSE(gate.mayAsk(s1, 1000 + HostingCheckGate::kRetryAfterMs));
    EXPECT_TRUE(gate.mayAsk(s1, 1001 + HostingCheckGate::kRetryAfterMs));
    EXPECT_TRUE(gate.mayAsk(QStringLiteral("s2"), 1000)); // per server

    gate.failed(s1, 50000, true); // not hosted: answered for good
    EXPECT_FALSE(gate.mayAsk(s1, 1000000));
    gate.reset();
    EXPECT_TRUE(gate.mayAsk(s1, 0));
    // A successful answer closes the gate as firmly as the final failure did, with no retry by
    // time.
    gate.answered(s1);
    EXPECT_FALSE(gate.mayAsk(s1, 1000000));
}

// The hosting operations against the devserver as the core server, the app's user signed in
// and owning the hosted servers "h1" (suspended) and "h2" (running).
class SuspendedHostingTest : public EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        Json& hosted = server->account().hosting.servers;
        hosted["h1"] = {{"owner_id", ownId()},
                        {"status", {{"status", "suspended"}, {"size", "small"}, {"delete_after", "2027-03-09T10:00:00Z"}}}};
        hosted["h2"] = {{"owner_id", ownId()}, {"status", {{"status", "running"}, {"size", "small"}}}};
        hosting = std::make_unique<SuspendedHosting>(home, calls(), clock);
        // Records the address and reports success, so no test opens a real browser. The launcher
        // is set through a free function and captures this fixture, so TearDown has to remove it
        // before the fixture is destroyed.
        setExternalLinkLauncher([this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return true;
        });
    }
    void TearDown() override {
        setExternalLinkLauncher(nullptr);
        // Needs server, so it comes before the base class tears down.
        server->sparks().paymentPages = QUrl();
        EndpointsTest::TearDown();
    }

    HostingCalls calls() {
        HostingCalls made;
        // The id is taken by value because a coroutine keeps its parameters in its own frame
        // across co_await, where a reference could dangle. The captured this lives in the lambda
        // object instead, so that object must outlive the task.
        made.status = [this](QString serverId) -> QCoro::Task<HostingStatus> {
            const Json answer = co_await config.coreApi()->get(QStringLiteral("/hosting/status/") + serverId);
            co_return HostingStatus::fromJson(answer);
        };
        made.requestExport = [this](QString serverId) -> QCoro::Task<HostingExport> {
            const Json answer = co_await config.coreApi()->post(QStringLiteral("/hosting/export/") + serverId);
            co_return HostingExport::fromJson(answer);
        };
        made.checkout = [this](QString interval, QString serverId,
                               QString tier) -> QCoro::Task<CheckoutResult> {
            CheckoutResult result = co_await config.coreApi()->createCheckout(interval, serverId, tier);
            co_return result;
        };
        made.notice = [this](const QString& text) { notices << text; };
        return made;
    }

    // Changes the home state alone and does not call the service: the tests that move on to "h2"
    // rely on this update being enough to drop what belonged to "h1".
    void select(const QString& serverId) {
        Server selected;
        selected.id = serverId;
        home.update([&](HomeStateData& data) {
            data.selectedServer = selected;
            data.serverReachable = false;
        });
    }
    int statusRequests(const QString& serverId) {
        return server->api().requestCount(QStringLiteral("GET /hosting/status/") + serverId);
    }

    // Declared before hosting, which is built on it: members are destroyed in reverse order, so
    // the service goes first.
    HomeState home{false};
    std::unique_ptr<SuspendedHosting> hosting;
    QStringList opened;
    QStringList notices;
};

TEST_F(SuspendedHostingTest, ASuspendedServerIsFoundOnceAndAskedAgainOnlyAfterAReset) {
    select("h1");
    awaitTask(hosting->check("h1"));
    ASSERT_TRUE(home.data().suspendedHosting.has_value());
    EXPECT_EQ(home.data().suspendedHosting->serverId, QStringLiteral("h1"));
    hosting->checkSelectedServer(); // answered: held back
    awaitTask(hosting->check("h1"));
    // Still one request after three attempts, as the first answer closed the gate for "h1".
    EXPECT_EQ(statusRequests("h1"), 1);

    hosting->reset();
    EXPECT_FALSE(home.data().suspendedHosting.has_value());
    awaitTask(hosting->check("h1"));
    EXPECT_EQ(statusRequests("h1"), 2);
    EXPECT_TRUE(home.data().suspendedHosting.has_value());

    // Opening another server forgets it: that one is not suspended because this one is.
    select("h2");
    EXPECT_FALSE(home.data().suspendedHosting.has_value());
    EXPECT_TRUE(hosting->gate().mayAsk("h1", clock.monotonicMs()));
}

TEST_F(SuspendedHostingTest, ARunningOrUnknownServerClearsTheSuspendedPaneAndIsNotAskedAgain) {
    for (const char* id : {"h2", "not-hosted"}) {
        SCOPED_TRACE(id);
        select(id);
        // Plants a record for check to clear; without it the field would be empty from the start
        // and the test would prove nothing.
        home.update([](HomeStateData& data) { data.suspendedHosting = HostingStatus{}; });
        awaitTask(hosting->check(id));
        EXPECT_FALSE(home.data().suspendedHosting.has_value());
        EXPECT_FALSE(hosting->gate().mayAsk(id, clock.monotonicMs() + HostingCheckGate::kRetryAfterMs * 10));
    }
}

TEST_F(SuspendedHostingTest, AnAnswerForAServerTheUserLeftIsDropped) {
    select("h1");
    // A QCoro task starts running when it is called, so the check begins with "h1" selected and is
    // still pending when the selection moves on.
    QCoro::Task<> checking = hosting->check("h1");
    select("h2");
    awaitTask(std::move(checking));
    EXPECT_FALSE(home.data().suspendedHosting.has_value());
    EXPECT_TRUE(hosting->gate().mayAsk("h1", clock.monotonicMs())); // nothing recorded, nothing in flight
}

TEST_F(SuspendedHostingTest, TheExportOpensItsLinkAnnouncesItAndRunsOneAtATime) {
    select("h1");
    awaitTask(hosting->check("h1"));
    server->account().hosting.servers["h1"]["export"] = {
        {"download_url", "https://exports.example/h1.tar.gz"}, {"size_bytes", 1572864}, {"expires_in", 90}};

    // The task runs up to its first suspension before it is awaited, which is why the flag is
    // already set on the next line.
    QCoro::Task<> first = hosting->exportData();
    EXPECT_TRUE(home.data().exportingData);
    awaitTask(hosting->exportData()); // while one runs: nothing
    awaitTask(std::move(first));
    EXPECT_FALSE(home.data().exportingData);
    EXPECT_EQ(opened, QStringList({"https://exports.example/h1.tar.gz"}));
    // The size is 1572864 / 1048576 = 1.5, and the 90 of expires_in, 90 / 60 = 1.5, is shown as 2
    // minutes.
    EXPECT_EQ(notices, QStringList({"Export ready (1.5 MB). The link expires in 2 minutes."}));
    EXPECT_EQ(server->api().requestCount(QStringLiteral("POST /hosting/export/h1")), 1);

    // A download address that is no web link is not opened, and the export says it failed.
    server->account().hosting.servers["h1"]["export"]["download_url"] = "file:///etc/passwd";
    awaitTask(hosting->exportData());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(notices.last(), QStringLiteral("Could not produce an export."));
    // The flag must fall after a failure too, or the next exportData call would be taken for a
    // second one and do nothing.
    EXPECT_FALSE(home.data().exportingData);

    // The record went away meanwhile: the export fails and says so.
    server->account().hosting.servers.erase("h1");
    awaitTask(hosting->exportData());
    EXPECT_EQ(notices.last(), QStringLiteral("Could not produce an export."));
    EXPECT_FALSE(home.data().exportingData);
}

TEST_F(SuspendedHostingTest, BringingItBackOpensTheMonthlyCheckoutOfItsSizeOnlyOverHttps) {
    select("h1");
    awaitTask(hosting->check("h1"));
    // The devserver names its own http stand-in page: a payment session is not sent in the clear.
    awaitTask(hosting->resume());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(notices, QStringList({l10n::tr("hosted_checkout_failed")}));

    // Nothing has to listen at this address, since the launcher only records it.
    server->sparks().paymentPages = QUrl(QStringLiteral("https://127.0.0.1:9/"));
    notices.clear();
    awaitTask(hosting->resume());
    const Json& requests = server->sparks().billingRequests;
    // The refused attempt counts as well: the checkout is requested first and its link judged
    // afterwards, so the second attempt is at index 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["interval"], "monthly");
    EXPECT_EQ(requests[1]["server_id"], "h1");
    // "hosting_" followed by the size "small" from the status record of "h1".
    EXPECT_EQ(requests[1]["tier"], "hosting_small");
    EXPECT_EQ(opened, QStringList({"https://127.0.0.1:9/_checkout/hosting_small"}));
    EXPECT_TRUE(notices.isEmpty());
}

} // namespace
