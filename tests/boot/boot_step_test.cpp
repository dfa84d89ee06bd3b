#include "boot/boot_step.h"
#include "boot/boot_trace.h"
#include "boot/boot_watchdog.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>

#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Never fires on its own: stands for a step that hangs.
class Hang : public QObject {
    Q_OBJECT
signals:
    void released();
};

class BootStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", ""); // keep the test's lines out of any real boot log
        Clock::setInstance(&clock);
        BootTrace::instance().reset();
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    std::optional<bool> run(BootAction action) {
        auto result = std::make_shared<std::optional<bool>>();
        [](BootAction a, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            *out = co_await bootStep("deep link", std::move(a));
        }(std::move(action), result);
        return *result;
    }

    ManualClock clock;
    DebugPrintCapture output;
};

TEST_F(BootStepTest, FinishedStepIsTrueAndPrintsNothing) {
    EXPECT_EQ(run([]() -> QCoro::Task<> { co_return; }), true);
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(BootStepTest, FailedStepIsFalseWithItsError) {
    EXPECT_EQ(run([]() -> QCoro::Task<> {
                  throw std::runtime_error("no link");
                  co_return;
              }),
              false);
    EXPECT_EQ(output.lines(), QStringList{"[boot] \"deep link\" failed, starting without it: no link"});
}

TEST_F(BootStepTest, HangingStepTimesOutAfterTenSecondsAndKeepsRunning) {
    Hang hang;
    bool finishedLater = false;
    auto result = std::make_shared<std::optional<bool>>();
    [](Hang* h, bool* later, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
        *out = co_await bootStep("deep link", [h, later]() -> QCoro::Task<> {
            co_await qCoro(h, &Hang::released);
            *later = true;
        });
    }(&hang, &finishedLater, result);

    clock.advance(9999);
    EXPECT_FALSE(result->has_value());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
    EXPECT_EQ(**result, false);
    EXPECT_EQ(output.lines(), QStringList{"[boot] \"deep link\" did not finish in 10s, starting without it"});

    emit hang.released();
    EXPECT_TRUE(waitUntil([&] { return finishedLater; }));
}

TEST_F(BootStepTest, TraceLinesCountFromTheBootStart) {
    clock.advance(1234);
    EXPECT_EQ(BootTrace::instance().step("env"), "[boot] env (+1234ms)");
    EXPECT_EQ(BootTrace::instance().currentStep(), "env");
}

TEST_F(BootStepTest, WatchdogReportsAStallEveryTickUntilTheFirstFrame) {
    QObject owner;
    QStringList stalls;
    watchBoot(&owner, [&](const QString& step, const QString& line) { stalls << step + "|" + line; });
    BootTrace::instance().step("window manager");

    clock.advance(5000); // 5 s into the step: not yet a stall
    EXPECT_TRUE(stalls.isEmpty());
    clock.advance(5000);
    ASSERT_EQ(stalls, QStringList{"window manager|[boot] still in \"window manager\" after 10s"});
    clock.advance(5000);
    EXPECT_EQ(stalls.size(), 2);

    BootTrace::instance().firstFrame();
    clock.advance(20000);
    EXPECT_EQ(stalls.size(), 2);
}

} // namespace

#include "boot_step_test.moc"
