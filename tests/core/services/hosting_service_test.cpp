#include "core/api/api_exception.h"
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
        owner = signIn(QStringLiteral("host%1@example.com").arg(++accounts));
        hosted() = Json::object();
    }
    Json& hosted() { return coreServer().account().hosting.servers; }
    void host(const std::string& serverId, const char* status, const QString& ownerId) {
        hosted()[serverId] = {{"owner_id", ownerId},
                              {"status", {{"subdomain", "gnomes"}, {"size", "small"}, {"status", status}, {"done", true}}}};
    }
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
    EXPECT_TRUE(status.settled());

    const HostingExport ticket = awaitTask(HostingService::requestExport(QStringLiteral("srv-1")));
    EXPECT_EQ(ticket.downloadUrl, coreServer().url().toString() + "/_exports/srv-1");
    EXPECT_EQ(ticket.sizeBytes, 1048576);
    EXPECT_EQ(ticket.expiresIn, 3600);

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
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::status(QStringLiteral("theirs"))); }), 404);
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::requestExport(QStringLiteral("theirs"))); }), 404);
    EXPECT_EQ(statusOf([] { awaitTask(HostingService::requestExport(QStringLiteral("new"))); }), 409);
}

TEST_F(HostingServiceTest, SelfHostedModeIsRefusedWithoutARequest) {
    host("srv", "running", owner);
    belmiq::testing::SelfHostedCore selfHosted;
    EXPECT_THROW(awaitTask(HostingService::status(QStringLiteral("srv"))), NetworkException);
    EXPECT_THROW(awaitTask(HostingService::requestExport(QStringLiteral("srv"))), NetworkException);
    EXPECT_EQ(coreServer().api().requestCount("GET /hosting/status/srv"), 0);
    EXPECT_EQ(coreServer().api().requestCount("POST /hosting/export/srv"), 0);
}

} // namespace
