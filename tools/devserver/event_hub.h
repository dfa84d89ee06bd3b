#pragma once

#include "tools/devserver/demo_state.h"

#include <QList>
#include <QObject>
#include <QWebSocket>

#include <memory>
#include <vector>

namespace belmiq::devserver {

class AuthModule;

// The server's WebSockets. A socket is greeted with {"type": "hello"}; its first frame must
// be {"type": "auth", "token": a valid access token}, or it is closed. Events go to
// authenticated sockets only.
class EventHub : public QObject {
    Q_OBJECT
public:
    explicit EventHub(const AuthModule& auth, QObject* parent = nullptr);
    ~EventHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);

    // Sends the event to every authenticated socket; how many got it.
    int push(const Json& event);
    // Closes every socket; how many there were.
    int dropAll();
    // Closes each new socket right after the greeting.
    void setCloseOnAccept(bool close) { _closeOnAccept = close; }

    int socketCount() const { return int(_sockets.size()); }
    int authenticatedCount() const;
    int acceptedConnections() const { return _accepted; }
    // The frames authenticated sockets sent after their auth frame.
    QList<Json> received() const { return _received; }

private:
    struct Peer {
        std::unique_ptr<QWebSocket> socket;
        bool authenticated = false;
    };

    Peer* peerOf(QWebSocket* socket);
    void onFrame(QWebSocket* socket, const QString& text);

    const AuthModule& _auth;
    std::vector<Peer> _sockets;
    QList<Json> _received;
    bool _closeOnAccept = false;
    int _accepted = 0;
};

} // namespace belmiq::devserver
