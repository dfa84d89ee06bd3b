/*
 * Finds a usable keyring by going from the cheapest question to the dearest: is the address that
 * of a running bus, does the service have an owner there, and does it know a default collection.
 * The first "no" ends the search with false. available() asks this for the environment's session
 * bus and keeps the answer.
 */
#include "core/utils/keyring_presence.h"

#include "core/utils/debug_print.h"
#include "core/utils/session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace belmiq {

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");
const QString kProbeConnection = QStringLiteral("belmiq-keyring-probe");
// A keyring daemon that takes longer than this over a local bus is taken for none.
constexpr int kAliasAnswerMs = 2000;

bool hasDefaultCollection(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kSecretService, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> collection = bus.call(call, QDBus::Block, kAliasAnswerMs);
    // The service answers "/" for an alias that no collection has; an error or a timeout makes the
    // reply invalid and counts as none too.
    return collection.isValid() && collection.value().path() != QLatin1String("/");
}

} // namespace

bool KeyringPresence::secretServiceAt(const QString& busAddress) {
    if (!isRunningBusAddress(busAddress))
        return false;
    bool present = false;
    {
        // This handle must be gone before disconnectFromBus below, because Qt closes a named
        // connection only after the last QDBusConnection referring to it is dropped.
        const QDBusConnection bus = QDBusConnection::connectToBus(busAddress, kProbeConnection);
        // NameHasOwner asks the bus itself: a keyring that is only activatable stays asleep.
        if (bus.isConnected() && bus.interface()->isServiceRegistered(kSecretService).value())
            present = hasDefaultCollection(bus);
    }
    QDBusConnection::disconnectFromBus(kProbeConnection);
    return present;
}

bool KeyringPresence::available() {
    // Runs on the first call only, so a keyring that starts later goes unnoticed until the next
    // launch.
    static const bool present = [] {
        const bool found = secretServiceAt(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        if (!found)
            debugPrint(
                QStringLiteral("[secure] no keyring on the session bus; secrets are kept in memory only"));
        return found;
    }();
    return present;
}

} // namespace belmiq
