/*
 * The three calls go to the core server through the client that requireCoreApi gives and parse the
 * JSON answer into a model. Only the catalogue passes through coreOnlyCall with an empty catalogue
 * to fall back on; status and export await the request directly, so what it or the parser throws
 * reaches the caller.
 */
#include "core/services/hosting_service.h"

#include "core/api/api_client.h"
#include "core/api/safe_api_call.h"
#include "core/services/core_client.h"

namespace belmiq {

QCoro::Task<HostingCatalog> HostingService::loadCatalog() {
    const std::function<QCoro::Task<HostingCatalog>()> fetch = []() -> QCoro::Task<HostingCatalog> {
        const Json answer = co_await requireCoreApi()->get(QStringLiteral("/hosting/plans"));
        co_return HostingCatalog::fromJson(answer);
    };
    auto loading = coreOnlyCall<HostingCatalog>(HostingCatalog(), fetch, QStringLiteral("hostingCatalog"));
    co_return co_await loading;
}

QCoro::Task<HostingStatus> HostingService::status(QString serverId) {
    const Json answer = co_await requireCoreApi()->get(QStringLiteral("/hosting/status/") + pathSegment(serverId));
    co_return HostingStatus::fromJson(answer);
}

QCoro::Task<HostingExport> HostingService::requestExport(QString serverId) {
    const Json answer = co_await requireCoreApi()->post(QStringLiteral("/hosting/export/") + pathSegment(serverId));
    co_return HostingExport::fromJson(answer);
}

} // namespace belmiq
