#include "features/auth/services/auth_analytics.h"

#include "core/analytics/analytics.h"
#include "core/utils/spawn.h"

namespace belmiq {

void captureAuthEvent(const QString& event, Json properties) {
    spawn(Analytics::capture(event, std::move(properties)), nullptr, QStringLiteral("sending ") + event);
}

} // namespace belmiq
