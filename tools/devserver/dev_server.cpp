#include "tools/devserver/dev_server.h"

#include <QHttpServerResponse>

namespace belmiq::devserver {

namespace {

QHttpServerResponse jsonResponse(const Json& body,
                                 QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok) {
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}

} // namespace

DevServer::DevServer(QObject* parent)
    : QObject(parent) {
    addRoutes();
    connect(&_http, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptWebSockets);
}

DevServer::~DevServer() = default;

bool DevServer::listen(quint16 port) {
    _port = _http.listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

QUrl DevServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port));
}

void DevServer::addRoutes() {
    _http.route("/health", [this] {
        return jsonResponse({{"status", "ok"}, {"servers", _state.servers.size()}});
    });
    // The upgrade is taken over by the WebSocket side once a route claims the path;
    // the handler itself must not answer.
    _http.route("/ws", [](const QHttpServerRequest&, QHttpServerResponder&&) {});
}

void DevServer::acceptWebSockets() {
    while (_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = _http.nextPendingWebSocketConnection();
        QWebSocket* raw = socket.get();
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            std::erase_if(_sockets, [raw](const auto& s) { return s.get() == raw; });
        });
        raw->sendTextMessage(QString::fromStdString(Json{{"type", "hello"}}.dump()));
        _sockets.push_back(std::move(socket));
    }
}

} // namespace belmiq::devserver
