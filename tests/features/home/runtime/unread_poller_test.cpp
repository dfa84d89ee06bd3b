/*
 * Checks how unread counts are polled: how many servers are asked at once, how often one address
 * is asked, when mute levels are loaded again and when the timer runs. The batching test uses
 * small HTTP servers that hold their unread requests and share one `Hub`, so the test decides when
 * each answer goes out. The other tests count requests at the fixture's communities and move a
 * test clock instead of waiting.
 */
#include "core/utils/spawn.h"
#include "features/home/runtime/unread_poller.h"
#include "tests/features/home/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::RuntimeTest;
using testing::waitUntil;

// A community server that holds every unread-count request until the test answers it, and
// answers everything else at once; `Hub` notes how many unread requests were answered when
// each arrived.
class HeldUnreadServer : public QObject {
public:
    // One hub serves several servers, so its counts and its order of arrival run across all of
    // them.
    struct Hub {
        int answered = 0;
        std::vector<int> answeredAtArrival;
        std::vector<QTcpSocket*> held;
    };

    explicit HeldUnreadServer(Hub& hub) : _hub(hub) {
        // No port is given, so the system picks a free one for each server; `url()` reads it back.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = _server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }

    static void answer(QTcpSocket* socket, const QByteArray& body) {
        // The length tells the client where the body ends, as the connection is left open.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    static void release(Hub& hub, QTcpSocket* socket) {
        // Counted before the bytes are written, so a request that this answer sets off already
        // sees the higher number.
        ++hub.answered;
        answer(socket, "[]");
    }

private:
    void onRead(QTcpSocket* socket) {
        // A read may bring part of a request or several at once. The bytes are kept per socket,
        // and each complete head is taken off the front.
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        while (buffer.contains("\r\n\r\n")) {
            const QByteArray head = buffer.left(buffer.indexOf("\r\n\r\n"));
            // The 4 is the length of the blank-line separator that ends the head.
            buffer.remove(0, head.size() + 4);
            if (head.startsWith("GET /channels/unread")) {
                _hub.answeredAtArrival.push_back(_hub.answered);
                _hub.held.push_back(socket);
            } else {
                answer(socket, "{}");
            }
        }
    }

    // Not owned; the hub must outlive the servers that write to it.
    Hub& _hub;
    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
};

class UnreadPollerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        poller = std::make_unique<UnreadPoller>(state, *homeServices, *services_);
    }

    std::unique_ptr<UnreadPoller> poller;
};

TEST_F(UnreadPollerTest, AsksAtMostFourServersAtATimeAndWaitsForTheWholeBatch) {
    HeldUnreadServer::Hub hub;
    std::vector<std::unique_ptr<HeldUnreadServer>> held;
    QList<Server> list;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<HeldUnreadServer>(hub));
        Server server = serverOf(QStringLiteral("s%1").arg(i), 0);
        server.apiUrl = held.back()->url();
        list << server;
    }
    setServers(list);
    bool done = false;
    // Started without waiting for it: the round can finish only after the test has released the
    // answers below.
    spawn(poller->prefetchAll(), poller.get(), QStringLiteral("test"), [&] { done = true; });

    ASSERT_TRUE(waitUntil([&] { return hub.held.size() == 4; }));
    // The batch waits for its slowest server: three answers let nothing new out.
    for (int i = 0; i < 4; ++i)
        HeldUnreadServer::release(hub, hub.held[size_t(i)]);
    ASSERT_TRUE(waitUntil([&] { return hub.held.size() == 6; }));
    for (int i = 4; i < 6; ++i)
        HeldUnreadServer::release(hub, hub.held[size_t(i)]);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Six servers make a batch of four and one of two. The first four requests arrive with nothing
    // answered, the last two once four answers are out.
    EXPECT_EQ(hub.answeredAtArrival, (std::vector<int>{0, 0, 0, 0, 4, 4}));
}

TEST_F(UnreadPollerTest, ServersAtOneAddressAreAskedOncePerRound) {
    // "s1" and "s2" stand at the same address, so three servers lead to two requests.
    setServers({serverOf("s1", 0), serverOf("s2", 0), serverOf("s3", 1)});
    awaitTask(poller->prefetchAll());
    EXPECT_EQ(communityRequests(0, "GET /channels/unread"), 1);
    EXPECT_EQ(communityRequests(1, "GET /channels/unread"), 1);
}

TEST_F(UnreadPollerTest, LoadsMuteLevelsAtMostEveryTenMinutesAcrossPollers) {
    setServers({serverOf("s1", 0), serverOf("s2", 1, false)});
    // The order is unread counts, mute levels, mentions-only levels.
    const auto counts = [&] {
        return std::tuple{communityRequests(0, "GET /channels/unread"), communityRequests(0, "GET /server/mute"),
                          communityRequests(0, "GET /server/mentions-only")};
    };
    awaitTask(poller->prefetchAll());
    EXPECT_EQ(counts(), std::tuple(1, 1, 1));

    // One millisecond short of the limit: the unread counts are asked for again while both levels
    // stay at one request.
    clock.advance(MuteStateCache::kFreshMs - 1);
    // A second home screen (after a mode switch) shares the process-wide times.
    UnreadPoller second{state, *homeServices, *services_};
    awaitTask(second.prefetchAll());
    EXPECT_EQ(counts(), std::tuple(2, 1, 1));

    // Now exactly `kFreshMs` has passed since the levels were loaded, and that already counts as
    // stale, so both are asked for again.
    clock.advance(1);
    awaitTask(poller->prefetchAll());
    EXPECT_EQ(counts(), std::tuple(3, 2, 2));
    // The offline server is never asked.
    EXPECT_EQ(communityRequests(1, "GET /channels/unread"), 0);
}

TEST_F(UnreadPollerTest, TheTimerRunsEveryThirtySecondsOnlyWhileVisible) {
    setServers({serverOf("s1", 0)});
    poller->startTimer();
    clock.advance(UnreadPoller::kRefreshMs);
    ASSERT_TRUE(waitUntil([&] { return communityRequests(0, "GET /channels/unread") == 1; }));
    // Lets the first round finish before the app is hidden.
    settleRequests();

    state.update([](HomeStateData& data) { data.appHidden = true; });
    poller->startTimer();
    clock.advance(UnreadPoller::kRefreshMs);
    // A request that must not come cannot be waited for, so time is given for a stray one to
    // arrive before counting.
    settleRequests();
    EXPECT_EQ(communityRequests(0, "GET /channels/unread"), 1);
}

} // namespace
} // namespace belmiq
