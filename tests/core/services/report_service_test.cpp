/*
 * Sends abuse reports through ReportService to the test server, then checks what the server stored
 * or how the call failed. Every test signs in a new reporter and empties the list of received
 * reports, so sizes and indexes start from zero. Accepted reports and the self-hosted refusal come
 * back as ReportDelivery values, while the other failures are thrown.
 */
#include "core/api/api_exception.h"
#include "core/services/report_service.h"
#include "tests/core/services/process_core_fixture.h"
#include "tests/core/services/self_hosted_core.h"

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class ReportServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The counter is static, so it outlives each fixture object and no two tests share a
        // reporter.
        reporter = signIn(QStringLiteral("reporter%1@example.com").arg(++accounts));
        received().clear();
    }
    Json& received() { return coreServer().account().reports.received; }
    int reportRequests() { return coreServer().api().requestCount("POST /reports"); }

    static AbuseReport reportOf(const QString& targetId, const QString& details = {}, Json context = Json::object()) {
        return AbuseReport{QStringLiteral("message"), targetId, QStringLiteral("spam"), details, std::move(context)};
    }

    static inline int accounts = 0;
    QString reporter;
};

TEST_F(ReportServiceTest, AReportCarriesWhatTheUserWrote) {
    EXPECT_EQ(awaitTask(ReportService::report(reportOf("m1", "  sells things \n", {{"author", "eve"}}))),
              ReportDelivery::sent);
    // Details that are empty after trimming, and an empty context, are left out of the request,
    // not sent as empty values.
    EXPECT_EQ(awaitTask(ReportService::report(reportOf("m2", " \t "))), ReportDelivery::sent);
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[0], Json::parse(R"({"target_type": "message", "target_id": "m1", "reason": "spam",
        "details": "sells things", "context": {"author": "eve"}, "reporter_id": ")" + reporter.toStdString() + "\"}"));
    EXPECT_EQ(received()[1], Json::parse(R"({"target_type": "message", "target_id": "m2", "reason": "spam",
        "reporter_id": ")" + reporter.toStdString() + "\"}"));
}

TEST_F(ReportServiceTest, RefusalsReachTheCaller) {
    awaitTask(ReportService::report(reportOf("m1")));
    try {
        // Different details do not make it a new report: the same reporter and target give 409.
        awaitTask(ReportService::report(reportOf("m1", "again")));
        FAIL() << "a second report was taken";
    } catch (const ApiException& refusal) {
        EXPECT_EQ(refusal.status, 409);
    }
    EXPECT_EQ(received().size(), 1u);

    ApiConfig::instance().setCoreDisabled(true);
    EXPECT_THROW(awaitTask(ReportService::report(reportOf("m3"))), NetworkException);
    // The switch sits on a shared instance, so it is put back before other tests run.
    ApiConfig::instance().setCoreDisabled(false);
}

TEST_F(ReportServiceTest, SelfHostedModeSendsNothingAndSaysSo) {
    // Comparing with an earlier count keeps the check independent of requests already made.
    const int before = reportRequests();
    belmiq::testing::SelfHostedCore selfHosted;
    EXPECT_EQ(awaitTask(ReportService::report(reportOf("m1", "details"))), ReportDelivery::unavailable);
    EXPECT_EQ(reportRequests(), before);
}

} // namespace
