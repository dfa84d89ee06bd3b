#pragma once

#include "tools/devserver/demo_state.h"

#include <QHttpServer>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <memory>
#include <vector>

namespace belmiq::devserver {

// HTTP and WebSocket on one loopback port, over the in-memory demo state.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns false when it cannot listen.
    bool listen(quint16 port = 0);
    QUrl url() const;
    quint16 port() const { return _port; }

    DemoState& state() { return _state; }
    int webSocketCount() const { return int(_sockets.size()); }

private:
    void addRoutes();
    void addCaptureRoutes();
    void acceptWebSockets();

    QHttpServer _http;
    quint16 _port = 0;
    DemoState _state = DemoState::seeded();
    std::vector<std::unique_ptr<QWebSocket>> _sockets;
};

} // namespace belmiq::devserver
