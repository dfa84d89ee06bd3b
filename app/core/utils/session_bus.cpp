/*
 * Judges from the text of a D-Bus address alone, without connecting, whether a bus already runs.
 */
#include "core/utils/session_bus.h"

namespace belmiq {

bool isRunningBusAddress(const QString& address) {
    return !address.trimmed().isEmpty() && !address.contains(QLatin1String("autolaunch:"));
}

bool hasSessionBus() {
    return isRunningBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
}

} // namespace belmiq
