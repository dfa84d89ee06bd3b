#include "core/utils/platform/plain_http.h"
#include "core/utils/platform/server_origins.h"
#include "tests/core/api/await_task.h"

#include <QCoro/QCoroTask>
#include <QHostInfo>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

// Counts the connections it is offered and drops each at once, so a fetch that should never
// have come here fails fast instead of waiting for an answer.
class Sink {
public:
    Sink() {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                ++_connections;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    int connections() const { return _connections; }

private:
    QTcpServer _server;
    int _connections = 0;
};

// While it lives, every connection the process's network makes goes to the sink as its HTTP
// proxy: a fetch of a private address that got through would be seen there, not sent there.
class ProxiedToSink {
public:
    explicit ProxiedToSink(const Sink& sink)
        : _before(QNetworkProxy::applicationProxy()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", sink.port()));
    }
    ~ProxiedToSink() { QNetworkProxy::setApplicationProxy(_before); }

private:
    QNetworkProxy _before;
};

class PlainHttpAddressTest : public ::testing::Test {
protected:
    PlainHttpAddressTest() {
        _server.route("/ok", [] { return QHttpServerResponse("text/plain", QByteArray("from the server")); });
        _server.route("/redirect", [](const QHttpServerRequest& request) {
            QHttpServerResponse moved(QHttpServerResponder::StatusCode::Found);
            moved.setHeader("Location", request.query().queryItemValue("to", QUrl::FullyDecoded).toUtf8());
            return moved;
        });
        _port = _server.listen(QHostAddress::LocalHost);
        server_origins::add(serverUrl(QString()));
    }
    ~PlainHttpAddressTest() override { setHostLookup({}); }

    QString serverUrl(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_port).arg(path);
    }
    QString sinkUrl(const char* host) const {
        return QStringLiteral("http://%1:%2/x").arg(QLatin1String(host)).arg(sink.port());
    }

    // The failure of a fetch that is expected to fail.
    static QString failureOf(const QString& url) {
        try {
            belmiq::testing::awaitTask(plainHttpGet(QUrl(url), 1 << 20));
        } catch (const PlainHttpError& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("(fetched)");
    }

    Sink sink;

private:
    QHttpServer _server;
    quint16 _port = 0;
};

// Outside links reach neither this machine nor a private network, however the address is
// spelt or reached, and the sink standing for what listens there sees no connection.
TEST_F(PlainHttpAddressTest, AnOutsideLinkToAnInternalAddressIsRefusedBeforeAnyConnection) {
    setHostLookup([](const QString& host, QObject*, std::function<void(QList<QHostAddress>)> found) {
        found(host == QLatin1String("rebound.invalid") ? QList<QHostAddress>{QHostAddress::LocalHost}
                                                       : QHostInfo::fromName(host).addresses());
    });
    const struct {
        const char* name;
        QString url;
        bool proxied; // what it names is not the sink: only the proxy would show a connection
    } cases[] = {
        {"loopback on a port that is not the server's", sinkUrl("127.0.0.1"), false},
        {"loopback in decimal", sinkUrl("2130706433"), false},
        {"loopback in hexadecimal", sinkUrl("0x7f000001"), false},
        {"loopback in short form", sinkUrl("127.1"), false},
        {"a name that looks up as loopback", sinkUrl("rebound.invalid"), false},
        {"IPv6 loopback", sinkUrl("[::1]"), true},
        {"IPv4-mapped loopback", sinkUrl("[::ffff:127.0.0.1]"), true},
        {"a 10/8 address", QStringLiteral("http://10.1.2.3/x"), true},
        {"a 192.168/16 address", QStringLiteral("http://192.168.0.10:8080/x"), true},
        {"the link-local metadata address", QStringLiteral("http://169.254.169.254/latest/meta-data/"), true},
        {"a unique local IPv6 address", QStringLiteral("http://[fc00::5]/x"), true},
        {"a redirect from the server to loopback",
         serverUrl("/redirect?to=") + QUrl::toPercentEncoding(sinkUrl("127.0.0.1")), false},
    };
    for (const auto& c : cases) {
        std::optional<ProxiedToSink> proxy;
        if (c.proxied)
            proxy.emplace(sink);
        const QString failure = failureOf(c.url);
        EXPECT_TRUE(failure.contains("to an internal network address"))
            << c.name << ": " << failure.toStdString();
        QTest::qWait(20); // a connection that was made anyway has reached the sink
        EXPECT_EQ(sink.connections(), 0) << c.name;
    }
}

// The app's own server may sit on this machine: its files come, and so does a redirect that
// stays on it. A redirect off it to this machine is refused at the step that leaves.
TEST_F(PlainHttpAddressTest, TheServersOwnHostIsReached) {
    const PlainHttpResponse direct = QCoro::waitFor(plainHttpGet(QUrl(serverUrl("/ok")), 1024));
    EXPECT_EQ(direct.status, 200);
    EXPECT_EQ(direct.body, "from the server");
    const QString staying = serverUrl("/redirect?to=") + QUrl::toPercentEncoding(serverUrl("/ok"));
    EXPECT_EQ(QCoro::waitFor(plainHttpGet(QUrl(staying), 1024)).body, "from the server");
    EXPECT_TRUE(failureOf(serverUrl("/redirect?to=") + QUrl::toPercentEncoding(sinkUrl("localhost")))
                    .startsWith("refused a redirect"));
    EXPECT_EQ(sink.connections(), 0);
}

} // namespace
