#pragma once

#include <QString>

namespace belmiq {

// Whether `address` names a bus that is already running. An empty address or "autolaunch:"
// does not: connecting to it would make libdbus start a bus of its own (and with it, on some
// desktops, a keyring that asks for a password).
bool isRunningBusAddress(const QString& address);
// The environment's session bus (DBUS_SESSION_BUS_ADDRESS) is one the app may connect to.
bool hasSessionBus();

} // namespace belmiq
