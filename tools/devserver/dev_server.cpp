#include "tools/devserver/dev_server.h"

#include "tools/devserver/http_helpers.h"
#include "tools/devserver/test_control_routes.h"
#include "tools/devserver/tls_identity.h"

namespace belmiq::devserver {

DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent), _auth(options.tokenLifetimeSeconds, options.refreshDelayMs), _api(_state, _auth),
      _events(_auth), _media(_auth, [this] { return url(); }) {
    if (options.tls) {
        const TlsIdentity identity = TlsIdentity::generate();
        _http.sslSetup(identity.certificate, identity.privateKey);
        _certificate = identity.certificate;
    }
    addRoutes();
    connect(&_http, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptWebSockets);
}

DevServer::~DevServer() = default;

bool DevServer::listen(quint16 port) {
    _port = _http.listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

QUrl DevServer::url() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(_certificate ? "https" : "http").arg(_port));
}

void DevServer::addRoutes() {
    _http.route("/health", [this] {
        return jsonResponse({{"status", "ok"}, {"servers", _state.servers.size()}});
    });
    // The upgrade is taken over by the WebSocket side once a route claims the path;
    // the handler itself must not answer.
    _http.route("/ws", [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    _auth.addRoutes(_http);
    _api.addRoutes(_http);
    addTestControlRoutes(_http, _auth, _api, _events);
    addCaptureRoutes();
    _media.addRoutes(_http);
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
        return jsonResponse({{"captures", _state.analyticsCaptures},
                             {"envelopes", _state.crashEnvelopes},
                             {"first_messages", _state.firstMessageReports}});
    });
}

void DevServer::acceptWebSockets() {
    while (_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = _http.nextPendingWebSocketConnection();
        if (MediaRoomDouble::claims(*socket))
            _media.accept(std::move(socket));
        else
            _events.accept(std::move(socket));
    }
}

} // namespace belmiq::devserver
