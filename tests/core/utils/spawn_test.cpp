/*
 * Tests spawn, which runs a coroutine nobody awaits, logs the exception that escapes it and hands
 * its result to a continuation tied to a context object. The fixture installs a manual clock as
 * the global instance, on which the coroutines here sleep, so advancing it resumes them within the
 * call. A capture collects the debug lines for comparison.
 */
#include "core/utils/spawn.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace belmiq;

namespace {

class SpawnTest : public ::testing::Test {
protected:
    SpawnTest() { Clock::setInstance(&clock); }
    ~SpawnTest() override { Clock::setInstance(nullptr); }

    ManualClock clock;
    DebugPrintCapture debug;
};

QCoro::Task<> failAfter(qint64 ms) {
    co_await Clock::instance().delay(ms);
    throw std::runtime_error("boom");
}

QCoro::Task<int> answerAfter(qint64 ms) {
    co_await Clock::instance().delay(ms);
    co_return 42;
}

} // namespace

TEST_F(SpawnTest, LogsWhatEscapesAfterAnAwait) {
    QObject context;
    spawn(failAfter(10), &context, "loading messages");
    // The coroutine is still asleep here, so there is nothing to log yet.
    EXPECT_TRUE(debug.lines().isEmpty());
    clock.advance(10);
    EXPECT_EQ(debug.lines(), QStringList{"Error loading messages: boom"});
}

TEST_F(SpawnTest, LogsWhatEscapesAtOnceAndUnknownErrors) {
    // The co_return is never reached but makes the lambda a coroutine. Without it the exception
    // would leave the lambda's call before spawn ever got a task.
    spawn([]() -> QCoro::Task<> { throw std::logic_error("bad state"); co_return; }(), nullptr, "saving");
    // An int has no what(), so the log line falls back to a fixed text.
    spawn([]() -> QCoro::Task<> { throw 7; co_return; }(), nullptr, "sending");
    EXPECT_EQ(debug.lines(), (QStringList{"Error saving: bad state", "Error sending: unknown error"}));
}

TEST_F(SpawnTest, DropsTheContinuationOfADestroyedContext) {
    auto context = std::make_unique<QObject>();
    int handed = 0;
    spawn<int>(answerAfter(10), context.get(), "loading", [&](int value) { handed = value; });
    // Destroys the context while the coroutine sleeps; its answer of 42 then arrives for nobody,
    // and that is not logged as an error.
    context.reset();
    clock.advance(10);
    EXPECT_EQ(handed, 0);

    QObject alive;
    spawn<int>(answerAfter(10), &alive, "loading", [&](int value) { handed = value; });
    clock.advance(10);
    EXPECT_EQ(handed, 42);
    EXPECT_TRUE(debug.lines().isEmpty());
}

TEST_F(SpawnTest, StillShownStopsACoroutineWhoseViewIsGone) {
    auto view = std::make_unique<QObject>();
    QStringList steps;
    // The view and the list are parameters, not captures: parameters are kept in the coroutine
    // frame, captures in the lambda object.
    auto body = [](QObject* self, QStringList& steps) -> QCoro::Task<> {
        // Must be created while the view is alive, before the first await. Afterwards self may
        // dangle, so this guard is asked first.
        StillShown shown(self);
        steps << "started";
        co_await Clock::instance().delay(10);
        if (!shown)
            co_return;
        steps << "touched the view";
    };
    spawn(body(view.get(), steps), view.get(), "refreshing");
    view.reset();
    clock.advance(10);
    EXPECT_EQ(steps, QStringList{"started"});
}

TEST_F(SpawnTest, AnErrorInTheContinuationIsLoggedToo) {
    QObject context;
    // The delay itself succeeds; the exception comes from the continuation and gets the same
    // label.
    spawn(Clock::instance().delay(5), &context, "closing", [] { throw std::runtime_error("late failure"); });
    clock.advance(5);
    EXPECT_EQ(debug.lines(), QStringList{"Error closing: late failure"});
}

TEST(DebugPrintCapture, CollectsOnlyWhileAlive) {
    debugPrint("before");
    QStringList outer;
    {
        DebugPrintCapture capture;
        debugPrint("[boot] one");
        {
            // Captures nest: "two" reaches the inner and the outer one, while the inner holds
            // nothing from before it began.
            DebugPrintCapture inner;
            debugPrint("two");
            EXPECT_EQ(inner.lines(), QStringList{"two"});
        }
        EXPECT_TRUE(capture.contains("[boot]"));
        // Copied out here, because the capture ends with this block.
        outer = capture.lines();
    }
    debugPrint("after");
    EXPECT_EQ(outer, (QStringList{"[boot] one", "two"}));
}
