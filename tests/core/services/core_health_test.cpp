/*
 * Checks how a CoreHealth object turns the answers of a local test server into its state. Each
 * test prepares the server's health answer or the configuration, runs probes or outside reports,
 * and then compares the state, the number of requests the server saw and the number of change
 * notifications. Time-outs run on a clock that the tests advance by hand, so no test waits six
 * real seconds.
 */
#include "core/api/api_exception.h"
#include "core/services/core_health.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;

namespace {

class CoreHealthTest : public belmiq::testing::EndpointsTest {
protected:
    const CoreHealthState& state() { return health.state().value(); }
    int probes() const { return server->account().health.requests; }
    void hangHealth() { server->account().health.hang = true; }

    // Belongs to the derived fixture, so it is destroyed before the members of the base fixture,
    // among them the config it was built from.
    CoreHealth health{config};
};

const QString kLoopback = QStringLiteral("127.0.0.1");

} // namespace

TEST_F(CoreHealthTest, TheHealthAnswerSettlesTheState) {
    const struct {
        const char* name;
        int status;
        CoreHealthState expected;
    } cases[] = {
        {"200", 200, {CoreReachability::ok, std::nullopt, kLoopback}},
        {"503", 503, {CoreReachability::unreachable, NetworkFailureKind::http, kLoopback}},
    };
    initEndpoints();
    for (const auto& row : cases) {
        server->account().health.status = row.status;
        awaitTask(health.probe(true));
        EXPECT_EQ(state(), row.expected) << row.name;
    }
    EXPECT_EQ(probes(), 2);
    awaitTask(health.probe());
    EXPECT_EQ(probes(), 2) << "a settled state is not probed again unless forced";
}

TEST_F(CoreHealthTest, NoAnswerWithinSixSecondsIsATimeOutAndCallersMeanwhileShareTheProbe) {
    initEndpoints();
    hangHealth();
    // The spy is set up before the first probe, so the step into checking is counted too.
    QSignalSpy changes(&health.state(), &ObservableValueBase::changed);
    QCoro::Task<> first = health.probe();
    // The request has to reach the server before the clock moves. From here on the probe is under
    // way, and the final count of one request shows that even the forced call joined it.
    waitUntil([&] { return probes() == 1; });
    EXPECT_EQ(state().reachability, CoreReachability::checking);
    QCoro::Task<> second = health.probe();
    QCoro::Task<> forced = health.probe(true);
    clock.advance(5999);
    EXPECT_EQ(state().reachability, CoreReachability::checking);
    // This step reaches 6000 ms exactly, which already counts as a time-out; at 5999 ms the probe
    // was still open.
    clock.advance(1);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(forced));
    EXPECT_EQ(state(), (CoreHealthState{CoreReachability::unreachable, NetworkFailureKind::timeout, kLoopback}));
    EXPECT_EQ(probes(), 1);
    EXPECT_EQ(changes.count(), 2) << "checking, then unreachable";

    server->account().health.hang = false;
    awaitTask(health.probe(true));
    EXPECT_EQ(state().reachability, CoreReachability::ok);
    EXPECT_EQ(changes.count(), 4) << "a forced probe passes through checking";
}

TEST_F(CoreHealthTest, WithoutACoreServerTheStateIsUnreachableWithAnEmptyHost) {
    // The empty address must be loaded before initApiClients reads the configuration. No request
    // is made, so the state carries no failure kind.
    Env::instance().loadFromText("CORE_SERVER_URL=\n");
    awaitTask(config.initApiClients());
    awaitTask(health.probe());
    EXPECT_EQ(state(), (CoreHealthState{CoreReachability::unreachable, std::nullopt, QString()}));
    EXPECT_EQ(probes(), 0);
}

TEST_F(CoreHealthTest, ReportsNotifyOnlyOnAChange) {
    initEndpoints();
    QSignalSpy changes(&health.state(), &ObservableValueBase::changed);
    health.reportSuccess();
    health.reportSuccess();
    EXPECT_EQ(changes.count(), 1);
    const NetworkException refused(QStringLiteral("refused"), NetworkFailureKind::refused);
    health.reportFailure(refused);
    // A repeated report equals the stored state and stays quiet: four reports give two changes,
    // one for the success and one for the refusal.
    health.reportFailure(refused);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(state(), (CoreHealthState{CoreReachability::unreachable, NetworkFailureKind::refused, kLoopback}));

    AppModeController::enterRivovur();
    health.reportSuccess();
    awaitTask(health.probe(true));
    EXPECT_EQ(changes.count(), 2) << "self-hosted mode leaves the state alone";
    EXPECT_EQ(probes(), 0);
}
