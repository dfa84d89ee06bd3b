#pragma once

#include <QString>

namespace belmiq {

// Whether a desktop keyring (the Secret Service on the session bus) is there to keep secrets,
// found out without side effects: no session bus is started for the question (libdbus would
// autolaunch one where none is set), the keyring daemon is not activated, and a keyring
// without a default collection counts as none, since storing into it would put a "choose a
// password" prompt over the app.
class KeyringPresence {
public:
    // Decided once per process, for the session bus of the environment.
    static bool available();
    // The decision for the session bus at `busAddress` (a DBUS_SESSION_BUS_ADDRESS value).
    static bool secretServiceAt(const QString& busAddress);
};

} // namespace belmiq
