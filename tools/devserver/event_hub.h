#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QObject>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <vector>

namespace belmiq::devserver {

class AuthModule;

// The server's WebSockets. A socket is greeted with {"type": "hello"}; its first frame must
// be {"type": "auth", "token": a valid access token}, or it is closed. Events go to
// authenticated sockets only; the frames they send later go to the handler of their "type".
class EventHub : public QObject {
    Q_OBJECT
public:
    // An authenticated socket, as frame and close handlers see it.
    struct Sender {
        QString userId;
        const QWebSocket* socket;
    };
    using FrameHandler = std::function<void(const Sender& from, const Json& frame)>;
    using CloseHandler = std::function<void(const Sender& closed)>;

    explicit EventHub(const AuthModule& auth, QObject* parent = nullptr);
    ~EventHub() override;

    void accept(std::unique_ptr<QWebSocket> socket);

    // Frames of `type` from authenticated sockets; one handler per type.
    void handleFrames(const QString& type, FrameHandler handler);
    // Told of every authenticated socket that goes away.
    void onClosed(CloseHandler handler) { _closeHandlers.push_back(std::move(handler)); }

    // Sends the event to every authenticated socket; how many got it.
    int push(const Json& event);
    // To the sockets of `userId` (but `except`), as for another device of that user.
    int pushToUser(const QString& userId, const Json& event, const QWebSocket* except = nullptr);
    // To the sockets of every user but `userId`.
    int pushToOthers(const QString& userId, const Json& event);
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
        QString userId;
    };

    Peer* peerOf(QWebSocket* socket);
    void onFrame(QWebSocket* socket, const QString& text);
    int pushWhere(const Json& event, const std::function<bool(const Peer&)>& wanted);

    const AuthModule& _auth;
    std::vector<Peer> _sockets;
    QList<Json> _received;
    QHash<QString, FrameHandler> _frameHandlers;
    std::vector<CloseHandler> _closeHandlers;
    bool _closeOnAccept = false;
    int _accepted = 0;
};

} // namespace belmiq::devserver
