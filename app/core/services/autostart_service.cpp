#include "core/services/autostart_service.h"

namespace belmiq::AutostartService {

bool launchedFromAutostart(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--autostart"));
}

QCoro::Task<> init() {
    // The launch-at-login entry is written by the desktop platform services.
    co_return;
}

} // namespace belmiq::AutostartService
