#include "engine/event_channel.h"
#include "runner/link_forwarder.h"
#include "runner/single_instance.h"
#include "tests/support/built_files.h"
#include "tests/support/wait.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(appData.isValid());
        QObject::connect(&first, &runner::SingleInstance::activationRequested,
                         [this](const QStringList& links) { received << links; });
    }

    // The real runner as a later launch of this user, with its own runtime and data folders.
    void launchRunner(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("LOCALAPPDATA"), appData.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        later.setProcessEnvironment(environment);
        later.start(belmiq::testing::builtFile(QStringLiteral("belmiq")), arguments);
        ASSERT_TRUE(later.waitForStarted(5000));
    }

    QByteArray laterLaunchLog() const {
        QFile log(appData.filePath(QStringLiteral("Belmiq/window.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    QTemporaryDir runtime;
    QTemporaryDir appData;
    runner::SingleInstance first{runtime.path()};
    QList<QStringList> received;
    QProcess later;
};

TEST_F(SingleInstanceTest, ASecondRunnerForwardsItsLinkAndExits) {
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    launchRunner({"--autostart", "belmiq://j/cave?code=K1SECRET", "file:///etc/passwd"});
    ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), QStringList{"belmiq://j/cave?code=K1SECRET"});

    const QByteArray log = laterLaunchLog();
    EXPECT_TRUE(log.contains("[launch] another instance already holds the lock"));
    EXPECT_TRUE(log.contains("[launch] the running instance took the hand-over"));
    EXPECT_TRUE(log.contains("belmiq://j/...?code=..."));
    EXPECT_FALSE(log.contains("K1SECRET"));
}

TEST_F(SingleInstanceTest, ASecondLaunchWaitsForAFirstInstanceThatIsStillStarting) {
    ASSERT_TRUE(first.claim());
    launchRunner({"belmiq://j/late"});
    // The first instance starts listening only after the later launch tried to reach it.
    QTimer::singleShot(700, [this] { first.listen(); });
    ASSERT_TRUE(waitUntil([&] { return later.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(received, (QList<QStringList>{{"belmiq://j/late"}}));
}

TEST_F(SingleInstanceTest, OnlyOneInstanceHoldsTheLockUntilItEnds) {
    auto holder = std::make_unique<runner::SingleInstance>(runtime.path());
    ASSERT_TRUE(holder->claim());
    runner::SingleInstance second(runtime.path());
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.listen());
    holder.reset();
    EXPECT_TRUE(second.claim());
}

TEST_F(SingleInstanceTest, MalformedOrOversizedHandOversAreDropped) {
    ASSERT_TRUE(first.claim());
    ASSERT_TRUE(first.listen());
    const auto send = [this](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(first.serverPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    };
    QByteArray oversized;
    QDataStream(&oversized, QIODevice::WriteOnly) << quint32(runner::SingleInstance::kMaxMessageBytes + 1);
    send(oversized + QByteArray(64, 'x'));
    QByteArray wrongKind;
    QDataStream(&wrongKind, QIODevice::WriteOnly) << quint32(1) << quint8(7);
    send(wrongKind);

    // A proper one still arrives after them, so the drops above were not just slow.
    // The hand-over blocks, so it runs beside this thread's event loop that serves it.
    runner::SingleInstance other(runtime.path());
    auto handedOver = std::async(std::launch::async, [&other] { return other.handOver({"belmiq://j/ok"}); });
    ASSERT_TRUE(waitUntil([&] { return handedOver.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(handedOver.get());
    EXPECT_EQ(received, (QList<QStringList>{{"belmiq://j/ok"}}));
}

TEST_F(SingleInstanceTest, WithNobodyListeningTheHandOverGivesUpAtItsDeadline) {
    runner::SingleInstance alone(runtime.path());
    EXPECT_FALSE(alone.handOver({"belmiq://j/lost"}, QDeadlineTimer(300)));
}

// Whether a process of another user could create the socket at `path` and so receive this
// user's links. Only root can act as another user here.
bool anotherUserCanListenAt(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
        const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (bound)
            unlink(address.sun_path);
        _exit(bound ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SingleInstancePlacement, AnotherUserCannotTakeTheHandOverSocket) {
    if (getuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const runner::SingleInstance instance(runner::SingleInstance::defaultFolder());
    const QString path = instance.serverPath();
    // A name beside it, so a running instance of this user keeps its own socket.
    const QString beside = QFileInfo(path).dir().filePath(QStringLiteral("belmiq-squatter-test"));
    EXPECT_FALSE(anotherUserCanListenAt(beside)) << beside.toStdString();
    // Its own name, not the one of the app's private temporary folder.
    EXPECT_NE(QFileInfo(path).fileName(), QStringLiteral("belmiq-%1").arg(getuid()));
}

// A server of another user where this user's instance would be: whether it received bytes.
class OtherUsersServer {
public:
    explicit OtherUsersServer(const QString& path) {
        const QByteArray bytes = QFile::encodeName(path);
        int ready[2];
        if (pipe(ready) != 0)
            return;
        _child = fork();
        if (_child == 0) {
            close(ready[0]);
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(server, 1) != 0)
                _exit(2);
            chmod(address.sun_path, 0777);
            if (write(ready[1], "r", 1) != 1)
                _exit(2);
            pollfd waiting{server, POLLIN, 0};
            if (poll(&waiting, 1, 5000) != 1)
                _exit(3);
            const int client = accept(server, nullptr, nullptr);
            pollfd reading{client, POLLIN, 0};
            char buffer[64];
            const bool received = poll(&reading, 1, 2000) == 1 && read(client, buffer, sizeof buffer) > 0;
            unlink(address.sun_path);
            _exit(received ? 0 : 1);
        }
        close(ready[1]);
        char signal = 0;
        _listening = read(ready[0], &signal, 1) == 1;
        close(ready[0]);
    }

    bool listening() const { return _listening; }

    // 0: it received something; 1: it was reached but got nothing; else it failed.
    int outcome() {
        int status = 0;
        waitpid(_child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _child = -1;
    bool _listening = false;
};

TEST(SingleInstancePeers, ALaterLaunchHandsNothingToAnotherUsersSocket) {
    if (getuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // Outside the test's own private temporary folder, which the other user could not enter.
    QTemporaryDir shared(QStringLiteral("/tmp/belmiq-peer-test-XXXXXX"));
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther |
                                             QFileDevice::ExeOther);
    runner::SingleInstance later(shared.path());
    OtherUsersServer squatter(later.serverPath());
    ASSERT_TRUE(squatter.listening());
    EXPECT_FALSE(later.handOver({"belmiq://j/cave?code=K1SECRET"}, QDeadlineTimer(500)));
    EXPECT_EQ(squatter.outcome(), 1);
}

TEST(LinkForwarder, LinksWaitUntilTheAppListens) {
    const QString channelName = QStringLiteral("belmiq-test-") + QUuid::createUuid().toString(QUuid::Id128);
    runner::LinkForwarder forwarder(channelName);
    forwarder.forward({"--after-update", "belmiq://join/early"});

    engine::EventChannel channel(channelName);
    QStringList links;
    QObject::connect(&channel, &engine::EventChannel::event, [&](const QVariant& link) { links << link.toString(); });
    channel.listen();
    ASSERT_TRUE(waitUntil([&] { return links.size() == 1; }));
    forwarder.forward({"https://app.belmiq.app/j/later", "file:///etc/passwd"});
    ASSERT_TRUE(waitUntil([&] { return links.size() == 2; }));
    EXPECT_EQ(links, (QStringList{"belmiq://join/early", "https://app.belmiq.app/j/later"}));
}

} // namespace
