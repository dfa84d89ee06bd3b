/*
 * Checks the wrappers that turn a failed API call into a fallback and a log line, and the
 * core-only ones that skip the call in self-hosted mode. Failures come from coroutines that throw
 * a prepared exception, and the log is read back through DebugPrintCapture. The mode is global, so
 * the case that enters self-hosted mode has to leave it again.
 */
#include "core/api/safe_api_call.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <stdexcept>

using namespace belmiq;

namespace {

std::function<QCoro::Task<int>()> failingWith(std::exception_ptr error) {
    return [error]() -> QCoro::Task<int> {
        std::rethrow_exception(error);
        // Never reached, but it makes the lambda a coroutine: without it the exception would leave
        // the call itself and not the awaited task.
        co_return 0;
    };
}

} // namespace

TEST(SafeApiCall, LogsEachFailureAndReturnsTheFallback) {
    struct Case {
        std::exception_ptr error;
        QString logged; // empty: nothing is logged
        QString loggedByVoid;
    };
    // The two wrappers differ on an ApiException: the one with a value logs the 500 and is silent
    // on the 404, the void one is silent on both.
    const Case cases[] = {
        {std::make_exception_ptr(ApiException(500, "boom")), "API error in loadThings: 500 boom", {}},
        {std::make_exception_ptr(ApiException(404, "gone")), {}, {}},
        {std::make_exception_ptr(NetworkException("Request timed out")),
         "Network error in loadThings: NetworkException(Request timed out)",
         "Network error in loadThings: NetworkException(Request timed out)"},
        {std::make_exception_ptr(std::runtime_error("bad")), "Error in loadThings: bad", "Error in loadThings: bad"},
    };
    for (const Case& c : cases) {
        DebugPrintCapture debug;
        EXPECT_EQ(QCoro::waitFor(safeApiCall<int>(7, failingWith(c.error), "loadThings")), 7);
        EXPECT_EQ(debug.lines(), c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
        // Emptied so that the line of the first wrapper is not counted for the second.
        debug.clear();

        // A coroutine lambda reads its captures from its closure and not from its own frame, so
        // the closures sit in named variables that outlive the wait.
        const auto failing = failingWith(c.error);
        std::function<QCoro::Task<>()> action = [failing]() -> QCoro::Task<> { co_await failing(); };
        QCoro::waitFor(safeApiCallVoid(action, "loadThings"));
        EXPECT_EQ(debug.lines(), c.loggedByVoid.isEmpty() ? QStringList() : QStringList{c.loggedByVoid});
    }
}

TEST(SafeApiCall, CoreOnlyCallsDoNothingInSelfHostedMode) {
    int runs = 0;
    std::function<QCoro::Task<int>()> action = [&runs]() -> QCoro::Task<int> { co_return ++runs; };
    std::function<QCoro::Task<>()> voidAction = [&runs]() -> QCoro::Task<> {
        ++runs;
        co_return;
    };
    EXPECT_EQ(QCoro::waitFor(coreOnlyCall<int>(0, action, "reorderServers")), 1);

    AppModeController::enterRivovur();
    EXPECT_EQ(QCoro::waitFor(coreOnlyCall<int>(-1, action, "reorderServers")), -1);
    QCoro::waitFor(coreOnlyCallVoid(voidAction, "reorderServers"));
    // Still 1 from the call in core mode: neither call in self-hosted mode ran its action, and the
    // -1 above is the fallback.
    EXPECT_EQ(runs, 1);
    AppModeController::exitToCore();
    QCoro::waitFor(coreOnlyCallVoid(voidAction, "reorderServers"));
    EXPECT_EQ(runs, 2);
}
