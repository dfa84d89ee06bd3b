/*
 * Drives cached asynchronous values with a manual clock, so each load finishes exactly when a test
 * advances the time. Loads are numbered and return their number times 100, which lets a value tell
 * which call produced it. The tests cover how a running load interacts with refresh, invalidation,
 * a pushed value and the end of the provider, then how a family keeps such providers apart by key.
 */
#include "core/utils/provider.h"

#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace belmiq;

namespace {

// A loader whose answers arrive after 10 ms of manual time; counts its calls.
class ProviderTest : public ::testing::Test {
protected:
    // The clock is installed for the whole process. The destructor body runs before the members
    // die, so the global pointer is cleared while the clock still exists.
    ProviderTest() { Clock::setInstance(&clock); }
    ~ProviderTest() override { Clock::setInstance(nullptr); }

    Provider<int>::Loader loader() {
        return [this]() -> QCoro::Task<int> {
            // Kept in a local before the wait, so overlapping loads each return their own number.
            // failNext is read after the wait and so counts as it stands when the answer is due.
            const int call = ++calls;
            co_await Clock::instance().delay(10);
            if (failNext)
                throw std::runtime_error("server down");
            co_return call * 100;
        };
    }

    ManualClock clock;
    int calls = 0;
    bool failNext = false;
};

// A coroutine lambda must not capture: its closure dies before the coroutine resumes.
QCoro::Task<> storeWhenDone(QCoro::Task<std::optional<int>> task, std::optional<int>& into, bool& done) {
    // Both references must outlive this coroutine, so callers declare the variables before the
    // task.
    into = co_await task;
    done = true;
}

} // namespace

TEST_F(ProviderTest, EnsureLoadsOnceAndRefreshKeepsTheValueMeanwhile) {
    Provider<int> provider("loading servers", loader());
    QSignalSpy changed(&provider, &ProviderBase::changed);
    provider.ensure();
    // Asked again while the first load is running, this starts no second one; calls stays at 1.
    provider.ensure();
    EXPECT_TRUE(provider.isLoading());
    clock.advance(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(provider.value(), 100);
    EXPECT_FALSE(provider.isLoading());

    provider.refresh();
    EXPECT_EQ(provider.value(), 100);
    clock.advance(10);
    EXPECT_EQ(provider.value(), 200);
    // Two loads give four signals in all, and the repeated ensure() adds none.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(ProviderTest, InvalidateForgetsTheValueAndDropsTheRunningLoad) {
    Provider<int> provider("loading roles", loader());
    provider.ensure();
    clock.advance(10);
    provider.refresh();
    // The second call has already started and its answer, 200, is still due. It must be dropped,
    // which is why the next load yields 300.
    provider.invalidate();
    EXPECT_FALSE(provider.hasValue());
    EXPECT_FALSE(provider.value().has_value());
    clock.advance(10);
    // The superseded answer of the second call does not come back.
    EXPECT_FALSE(provider.hasValue());
    provider.ensure();
    clock.advance(10);
    EXPECT_EQ(provider.value(), 300);
}

TEST_F(ProviderTest, AFailedLoadKeepsTheOldValueAndLogs) {
    DebugPrintCapture debug;
    Provider<int> provider("loading members", loader());
    provider.ensure();
    clock.advance(10);
    failNext = true;
    provider.refresh();
    clock.advance(10);
    // A failure sets the error beside the last good value, 100, instead of clearing it.
    EXPECT_EQ(provider.value(), 100);
    EXPECT_EQ(provider.error(), "server down");
    EXPECT_EQ(debug.lines(), QStringList{"Error loading members: server down"});
}

TEST_F(ProviderTest, APushedValueWinsOverARunningLoad) {
    Provider<int> provider("loading theme", loader());
    provider.ensure();
    // The running load would deliver 100 at the next advance; that answer is now out of date and
    // must not overwrite 7.
    provider.set(7);
    clock.advance(10);
    EXPECT_EQ(provider.value(), 7);
}

TEST_F(ProviderTest, GetLeavesTheValueForTheNextReader) {
    Provider<QStringList> provider("loading channels", []() -> QCoro::Task<QStringList> {
        co_return QStringList{"general", "lounge"};
    });
    const std::optional<QStringList> first = QCoro::waitFor(provider.get());
    // The second read would come back empty if the first had moved the stored list out instead of
    // copying it.
    const std::optional<QStringList> second = QCoro::waitFor(provider.get());
    EXPECT_EQ(first, (QStringList{"general", "lounge"}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(provider.value(), first);
}

TEST_F(ProviderTest, GetWaitsForTheLoadAndEndsWhenTheProviderDies) {
    Provider<int> provider("loading auth", loader());
    std::optional<int> got;
    bool gotIt = false;
    auto waiting = storeWhenDone(provider.get(), got, gotIt);
    EXPECT_FALSE(gotIt);
    clock.advance(10);
    // The waiting coroutine is resumed within advance() itself, with no event loop involved.
    EXPECT_TRUE(gotIt);
    EXPECT_EQ(got, 100);

    auto doomed = std::make_unique<Provider<int>>("loading auth", loader());
    bool finished = false;
    // Starts with a value so that finding it empty proves the wait delivered "nothing" and did not
    // just leave the variable alone.
    std::optional<int> none = 1;
    auto orphan = storeWhenDone(doomed->get(), none, finished);
    EXPECT_FALSE(finished);
    // Destroying the provider resumes its waiters on the spot; otherwise the coroutine would hang
    // forever.
    doomed.reset();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(none.has_value());
    clock.advance(10); // the dropped load must not touch the dead provider
}

TEST_F(ProviderTest, FamiliesKeepOneProviderPerKey) {
    QStringList asked;
    // This loader never suspends, so a value is there as soon as ensure() returns. It refers to
    // asked, which is declared first and therefore outlives the family.
    ProviderFamily<QString> members("loading members", [&](const QString& key) -> QCoro::Task<QString> {
        asked << key;
        co_return key + "!";
    });
    members.at("a").ensure();
    members.at("b").ensure();
    members.at("a").ensure();
    EXPECT_EQ(asked, (QStringList{"a", "b"}));
    EXPECT_EQ(members.at("a").value(), "a!");
    EXPECT_EQ(members.keys(), (QStringList{"a", "b"}));

    members.invalidate("a");
    // A key that was never used is accepted quietly and does not disturb the others.
    members.invalidate("never used");
    EXPECT_FALSE(members.at("a").hasValue());
    EXPECT_TRUE(members.at("b").hasValue());
    members.invalidateAll();
    EXPECT_FALSE(members.at("b").hasValue());
    // invalidateAll() empties the providers; remove() also drops the key itself.
    members.remove("b");
    EXPECT_FALSE(members.contains("b"));
}
