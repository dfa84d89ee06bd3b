#include "core/services/autostart_service.h"

namespace belmiq::AutostartService {

bool launchedFromAutostart(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--autostart"));
}

QCoro::Task<> init() {
    co_return;
}

} // namespace belmiq::AutostartService
