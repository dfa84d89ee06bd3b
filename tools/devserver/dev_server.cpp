#include "tools/devserver/dev_server.h"

#include "tools/devserver/http_helpers.h"
#include "tools/devserver/test_control_routes.h"
#include "tools/devserver/tls_identity.h"

namespace belmiq::devserver {

DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent), _auth(options.tokenLifetimeSeconds, options.refreshDelayMs), _api(_state, _auth),
      _events(_auth) {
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
}

void DevServer::acceptWebSockets() {
    while (_http.hasPendingWebSocketConnections())
        _events.accept(_http.nextPendingWebSocketConnection());
}

} // namespace belmiq::devserver
