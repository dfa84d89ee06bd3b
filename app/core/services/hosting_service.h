#pragma once

#include "core/models/hosting.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

// Community servers that the service hosts itself, on the core server: the plans on offer,
// how one is doing, and an export of its data for download. Failures of a status or an export
// reach the caller unchanged (an ApiException with 404 when the core server hosts no such
// server); in self-hosted mode the disabled core client refuses at once with a NetworkException.
class HostingService {
public:
    // The plan catalogue; the empty one in self-hosted mode and on any failure (logged).
    static QCoro::Task<HostingCatalog> loadCatalog();
    static QCoro::Task<HostingStatus> status(QString serverId);
    static QCoro::Task<HostingExport> requestExport(QString serverId);
};

} // namespace belmiq
