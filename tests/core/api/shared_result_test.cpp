#include "core/api/shared_result.h"
#include "core/utils/pending_network_work.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

using Result = SharedResult<int>;

// What a waiter saw once it went on: the value, or -1 for an error.
QCoro::Task<> waitFor(std::shared_ptr<Result> result, std::optional<int>& seen) {
    try {
        seen = co_await Result::wait(result);
    } catch (const std::runtime_error&) {
        seen = -1;
    }
}

// A case that ends once the network is quiet must find every waiter of a settled result gone
// on: a service it then destroys would otherwise be used by a waiter that resumes later.
TEST(SharedResultTest, ASettledResultCountsAsPendingWorkUntilItsWaitersHaveGoneOn) {
    struct Case {
        const char* settledBy;
        std::function<void(Result&)> settle;
        int seen;
    };
    for (const Case& c : {Case{"a value", [](Result& r) { r.complete(7); }, 7},
                          Case{"an error", [](Result& r) { r.fail(std::make_exception_ptr(std::runtime_error("x"))); }, -1}}) {
        const int quiet = PendingNetworkWork::count();
        auto result = std::make_shared<Result>();
        std::optional<int> first, second;
        QCoro::Task<> one = waitFor(result, first);
        QCoro::Task<> two = waitFor(result, second);
        ASSERT_EQ(PendingNetworkWork::count(), quiet) << c.settledBy << ": waiting alone is no work";

        c.settle(*result);
        EXPECT_FALSE(first || second) << c.settledBy << ": the waiters resume from the event loop";
        EXPECT_GT(PendingNetworkWork::count(), quiet) << c.settledBy;

        ASSERT_TRUE(waitUntil([&] { return PendingNetworkWork::count() == quiet; })) << c.settledBy;
        EXPECT_EQ(first, c.seen) << c.settledBy;
        EXPECT_EQ(second, c.seen) << c.settledBy;
    }
}

} // namespace
