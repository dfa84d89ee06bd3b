#pragma once

#include "tools/devserver/api_routes.h"
#include "tools/devserver/auth_module.h"
#include "tools/devserver/demo_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/media_room_double.h"

#include <QHttpServer>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include <optional>

namespace belmiq::devserver {

struct DevServerOptions {
    qint64 tokenLifetimeSeconds = 900;
    int refreshDelayMs = 0;
    // Serve HTTPS and WSS with a self-signed certificate made at start.
    bool tls = false;
};

// HTTP and WebSocket on one loopback port, over the in-memory demo state: sign-in and
// refresh, the signed-in API, the event socket and the test controls.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options = {}, QObject* parent = nullptr);
    ~DevServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when it cannot listen.
    bool listen(quint16 port = 0);
    // http:// or https://.
    QUrl url() const;
    quint16 port() const { return _port; }
    // The certificate served in TLS mode.
    std::optional<QSslCertificate> certificate() const { return _certificate; }

    DemoState& state() { return _state; }
    AuthModule& auth() { return _auth; }
    ApiRoutes& api() { return _api; }
    EventHub& events() { return _events; }
    MediaRoomDouble& media() { return _media; }
    // Serves the users signed in on `issuer` too, as a community server of that core server.
    void acceptTokensOf(const DevServer& issuer) { _auth.acceptTokensOf(issuer._auth); }
    int webSocketCount() const { return _events.socketCount(); }

private:
    void addRoutes();
    void addCaptureRoutes();
    void acceptWebSockets();

    QHttpServer _http;
    quint16 _port = 0;
    DemoState _state = DemoState::seeded();
    AuthModule _auth;
    ApiRoutes _api;
    EventHub _events;
    MediaRoomDouble _media;
    std::optional<QSslCertificate> _certificate;
};

} // namespace belmiq::devserver
