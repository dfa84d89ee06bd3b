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
    addCaptureRoutes();
}

// Stands in for the analytics and crash-report services: records what the app posts, and
// hands the records to tests.
void DevServer::addCaptureRoutes() {
    _http.route("/capture/", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& request) {
        const Json body = Json::parse(request.body().toStdString(), nullptr, false);
        if (body.is_discarded())
            return jsonResponse({{"status", 0}}, QHttpServerResponder::StatusCode::BadRequest);
        _state.analyticsCaptures.push_back(body);
        return jsonResponse({{"status", 1}});
    });
    _http.route("/api/<arg>/envelope/", QHttpServerRequest::Method::Post,
                [this](const QString& project, const QHttpServerRequest& request) {
                    _state.crashEnvelopes.push_back({{"project", project.toStdString()},
                                                     {"auth", request.value("X-Sentry-Auth").toStdString()},
                                                     {"envelope", request.body().toStdString()}});
                    return jsonResponse({{"id", "accepted"}});
                });
    _http.route("/_test/captured", QHttpServerRequest::Method::Get, [this] {
        return jsonResponse({{"captures", _state.analyticsCaptures}, {"envelopes", _state.crashEnvelopes}});
    });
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
