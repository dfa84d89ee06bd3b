#include "core/utils/keyring_presence.h"
#include "tests/support/wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

// Answers the one question the presence check asks a keyring. It lives in a thread of its own,
// as a keyring daemon lives in a process of its own: the check blocks its caller's thread.
class FakeSecretService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")
public:
    explicit FakeSecretService(QString defaultCollection)
        : _defaultCollection(std::move(defaultCollection)) {}

public slots:
    QDBusObjectPath ReadAlias(const QString& name) {
        return QDBusObjectPath(name == QLatin1String("default") ? _defaultCollection : QStringLiteral("/"));
    }

private:
    QString _defaultCollection;
};

// A session bus of the test's own, never the user's. Its keyring is activatable, as where a
// desktop keyring is installed but not running: starting it leaves a mark in the folder.
class PrivateBus {
public:
    bool start() {
        QDir(dir.path()).mkdir(QStringLiteral("services"));
        writeFile(QStringLiteral("services/org.freedesktop.secrets.service"),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sh -c 'touch " +
                      dir.filePath(QStringLiteral("activated")).toUtf8() + "; sleep 30'\n");
        writeFile(
            QStringLiteral("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</"
            "type>"
            "<listen>unix:dir=" +
                dir.path().toUtf8() + "</listen><auth>EXTERNAL</auth><servicedir>" +
                dir.filePath(QStringLiteral("services")).toUtf8() +
                "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + dir.filePath("bus.conf"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        if (!daemon.waitForStarted() || !waitUntil([&] { return daemon.canReadLine(); }, 5000))
            return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus() {
        daemon.kill();
        daemon.waitForFinished();
    }
    bool keyringWasStarted() const { return QFile::exists(dir.filePath(QStringLiteral("activated"))); }

    QTemporaryDir dir;
    QProcess daemon;
    QString address;

private:
    void writeFile(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
};

bool haveDbusDaemon() {
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

} // namespace

TEST(KeyringPresence, WithoutASessionBusThereIsNoKeyringAndNoBusIsStarted) {
    for (const QString& address : {QString(), QStringLiteral("  "), QStringLiteral("autolaunch:"),
                                   QStringLiteral("unix:path=/nonexistent/bus")})
        EXPECT_FALSE(KeyringPresence::secretServiceAt(address)) << address.toStdString();
}

TEST(KeyringPresence, AKeyringThatIsNotRunningIsNotStartedToAsk) {
    if (!haveDbusDaemon())
        GTEST_SKIP() << "dbus-daemon is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    EXPECT_FALSE(KeyringPresence::secretServiceAt(bus.address));
    waitUntil([] { return false; }, 300); // time for an activation to leave its mark
    EXPECT_FALSE(bus.keyringWasStarted());
}

TEST(KeyringPresence, ARunningKeyringCountsOnlyWithADefaultCollection) {
    if (!haveDbusDaemon())
        GTEST_SKIP() << "dbus-daemon is not installed";
    struct Case {
        const char* name;
        QString defaultCollection;
        bool present;
    };
    const Case cases[] = {
        {"a default collection to store into", QStringLiteral("/org/freedesktop/secrets/collection/login"),
         true},
        {"none: storing would ask for a new keyring's password", QStringLiteral("/"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateBus bus;
        ASSERT_TRUE(bus.start());
        QThread keyringThread;
        keyringThread.start();
        auto* service = new FakeSecretService(c.defaultCollection);
        service->moveToThread(&keyringThread);
        {
            QDBusConnection keyring =
                QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-keyring"));
            ASSERT_TRUE(keyring.registerService(QStringLiteral("org.freedesktop.secrets")));
            ASSERT_TRUE(keyring.registerObject(QStringLiteral("/org/freedesktop/secrets"), service,
                                               QDBusConnection::ExportAllSlots));
            EXPECT_EQ(KeyringPresence::secretServiceAt(bus.address), c.present);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-keyring"));
        // Deleted on its thread before that thread is told to end: a deleteLater queued just before
        // quit() can be left unrun when the thread's loop ends first, on a busy machine.
        QMetaObject::invokeMethod(service, [service] { delete service; }, Qt::BlockingQueuedConnection);
        keyringThread.quit();
        keyringThread.wait();
        EXPECT_FALSE(bus.keyringWasStarted());
    }
}

#include "keyring_presence_test.moc"
