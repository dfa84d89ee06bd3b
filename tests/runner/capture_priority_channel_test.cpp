#include "runner/capture_priority_channel.h"
#include "tests/runner/channel_call.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

using namespace belmiq;
using belmiq::testing::callChannel;

namespace {

// The process's scheduling state as one number: 0 normal, 1 raised, or what a test set.
class FakeSchedulingPriority final : public runner::SchedulingPriority {
public:
    explicit FakeSchedulingPriority(int& level, bool& refuse)
        : _level(level)
        , _refuse(refuse) {}

    runner::PrioritySnapshot capture() const override { return {_level, {}, false}; }
    bool raise() override {
        if (_refuse)
            return false;
        _level = 100;
        return true;
    }
    void restore(const runner::PrioritySnapshot& snapshot) override { _level = snapshot.process; }

private:
    int& _level;
    bool& _refuse;
};

struct PriorityStep {
    QVariant argument;
    int levelAfter;
};

struct PriorityCase {
    const char* name;
    int levelBefore;
    std::vector<PriorityStep> steps;
};

void PrintTo(const PriorityCase& c, std::ostream* os) {
    *os << c.name;
}

class CapturePriorityTable : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(CapturePriorityTable, LoweringRestoresWhatWasThereBeforeTheFirstRaise) {
    int level = GetParam().levelBefore;
    bool refuse = false;
    runner::CapturePriorityChannel channel(std::make_unique<FakeSchedulingPriority>(level, refuse));
    for (const PriorityStep& step : GetParam().steps) {
        const engine::MethodReply reply =
            callChannel(runner::CapturePriorityChannel::kName, QStringLiteral("setPriorityHigh"), step.argument);
        EXPECT_TRUE(reply.isSuccess());
        EXPECT_EQ(level, step.levelAfter) << step.argument.toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CapturePriorityTable,
    ::testing::Values(PriorityCase{"RaiseThenLower", 5, {{true, 100}, {false, 5}}},
                      PriorityCase{"TwoRaisesThenLower", 5, {{true, 100}, {true, 100}, {false, 5}}},
                      PriorityCase{"LowerWithoutRaiseChangesNothing", 7, {{false, 7}}},
                      PriorityCase{"NumberOneLowers", 5, {{true, 100}, {1, 5}}},
                      PriorityCase{"TextLowers", 5, {{true, 100}, {QStringLiteral("true"), 5}}},
                      PriorityCase{"MissingArgumentLowers", 5, {{true, 100}, {QVariant(), 5}}},
                      PriorityCase{"RaiseAgainAfterLowering", 3, {{true, 100}, {false, 3}, {true, 100}, {false, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapturePriorityChannel, ARefusedRaiseIsAnErrorAndLeavesNothingToRestore) {
    int level = 4;
    bool refuse = true;
    runner::CapturePriorityChannel channel(std::make_unique<FakeSchedulingPriority>(level, refuse));
    const engine::MethodReply reply =
        callChannel(runner::CapturePriorityChannel::kName, QStringLiteral("setPriorityHigh"), true);
    EXPECT_EQ(reply.kind, engine::MethodReply::Kind::Error);
    EXPECT_EQ(reply.errorCode, QStringLiteral("set_priority_failed"));
    EXPECT_EQ(reply.errorMessage, QStringLiteral("SetPriorityClass failed"));
    EXPECT_FALSE(reply.errorDetails.isValid());
    EXPECT_FALSE(channel.isRaised());
    EXPECT_EQ(callChannel(runner::CapturePriorityChannel::kName, QStringLiteral("setPriority"), true).kind,
              engine::MethodReply::Kind::NotImplemented);
}

int niceOf(pid_t thread) {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

TEST(SystemSchedulingPriority, RaisesEveryThreadAndRestoresEachOnesEarlierNice) {
    const auto priority = runner::SchedulingPriority::createSystem();
    const pid_t main = getpid();
    const int mainBefore = niceOf(main);
    // A worker whose nice differs from the main thread's.
    std::atomic<pid_t> workerId{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        workerId = gettid();
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), mainBefore + 3);
        while (!stop)
            QThread::msleep(5);
    }));
    worker->start();
    while (workerId == 0 || niceOf(workerId) != mainBefore + 3)
        QThread::msleep(1);

    const runner::PrioritySnapshot before = priority->capture();
    if (!priority->raise()) {
        // Without the right to lower nice values nothing may have changed.
        EXPECT_EQ(niceOf(main), mainBefore);
        EXPECT_EQ(niceOf(workerId), mainBefore + 3);
    } else {
        EXPECT_EQ(niceOf(main), -10);
        EXPECT_EQ(niceOf(workerId), -10);
        priority->restore(before);
        EXPECT_EQ(niceOf(main), mainBefore);
        EXPECT_EQ(niceOf(workerId), mainBefore + 3);
    }
    stop = true;
    worker->wait();
}

} // namespace
