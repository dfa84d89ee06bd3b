#include "core/ptt_debug_io.h"

#include "core/utils/debug_print.h"

#include <QTime>
#include <cstdlib>

namespace belmiq {

bool pttDebugEnabled() {
    // qEnvironmentVariableIsSet would do too; getenv tells an empty value from none the same way.
    static const bool enabled = std::getenv("BELMIQ_PTT_DEBUG") != nullptr;
    return enabled;
}

void pttLog(const QString& message) {
    if (!pttDebugEnabled())
        return;
    debugPrint(QStringLiteral("[PTT ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
               QStringLiteral("] ") + message);
}

} // namespace belmiq
