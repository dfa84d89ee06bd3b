#include "core/services/report_service.h"

#include "core/api/api_client.h"
#include "core/config/app_mode_controller.h"
#include "core/services/core_client.h"

namespace belmiq {

namespace {

// The target and reason always, in this order; details and context only when given.
Json reportBody(const AbuseReport& report) {
    Json body = {{"target_type", report.targetType}, {"target_id", report.targetId}, {"reason", report.reason}};
    if (const QString details = report.details.trimmed(); !details.isEmpty())
        body["details"] = details;
    if (report.context.is_object() && !report.context.empty())
        body["context"] = report.context;
    return body;
}

} // namespace

QCoro::Task<ReportDelivery> ReportService::report(AbuseReport report) {
    if (AppModeController::isRivovur())
        co_return ReportDelivery::unavailable;
    Json body = reportBody(report);
    co_await requireCoreApi()->post(QStringLiteral("/reports"), std::move(body));
    co_return ReportDelivery::sent;
}

} // namespace belmiq
