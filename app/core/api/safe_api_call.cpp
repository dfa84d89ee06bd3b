/*
 * Runs calls whose failure is logged instead of reaching the awaiting code. coreOnlyCallVoid first
 * checks the app mode, then goes through safeApiCallVoid, which hands any exception to
 * logApiCallFailure.
 */
#include "core/api/safe_api_call.h"

#include "core/config/app_mode_controller.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace detail {

void logApiCallFailure(const QString& label, std::exception_ptr failure, bool quietApiErrors) {
    try {
        // Rethrowing lets the catch clauses sort the failure by type, the specific ones before
        // std::exception.
        std::rethrow_exception(failure);
    } catch (const ApiException& error) {
        // A 404 is not logged even when API errors are wanted.
        if (!quietApiErrors && error.status != 404)
            debugPrint(QStringLiteral("API error in %1: %2 %3").arg(label).arg(error.status).arg(error.error));
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in ") + label + QStringLiteral(": ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in ") + label + QStringLiteral(": ") + errorText(error));
    } catch (...) {
        debugPrint(QStringLiteral("Error in ") + label + QStringLiteral(": unknown error"));
    }
}

bool skipsCoreCalls() {
    return AppModeController::isRivovur();
}

} // namespace detail

QCoro::Task<> safeApiCallVoid(std::function<QCoro::Task<>()> action, QString label) {
    try {
        co_await action();
    } catch (...) {
        // With true, API errors leave no log line here, while network and other errors still do.
        detail::logApiCallFailure(label, std::current_exception(), true);
    }
}

QCoro::Task<> coreOnlyCallVoid(std::function<QCoro::Task<>()> action, QString label) {
    // The action is not started, and the caller sees the same completion as after a success.
    if (detail::skipsCoreCalls())
        co_return;
    QCoro::Task<> call = safeApiCallVoid(std::move(action), std::move(label));
    co_await std::move(call);
}

} // namespace belmiq
