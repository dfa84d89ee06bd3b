#pragma once

#include "tools/devserver/demo_state.h"

#include <QList>
#include <QString>
#include <QObject>
#include <QWebSocket>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace belmiq::devserver {

class AuthModule;
class EventHub;

// The two kinds of event socket: a core server's and a community server's. A server that is
// both on one port gives its sockets both roles.
enum class SocketRole : quint8 { core = 1, community = 2 };
using SocketRoles = quint8;
constexpr SocketRoles kBothRoles = quint8(SocketRole::core) | quint8(SocketRole::community);

// An authenticated socket, as frame and close handlers see it.
struct EventSender {
    QString userId;
    const QWebSocket* socket;
};
using FrameHandler = std::function<void(const EventSender& from, const Json& frame)>;
using SocketHandler = std::function<void(const EventSender& socket)>;

// The events of one role: they reach the sockets of that role only, and its frame and close
// handlers hear only those sockets. So a direct message never reaches a community socket.
class RoleEvents {
public:
    RoleEvents(EventHub& hub, SocketRole role) : _hub(hub), _role(role) {}

    int push(const Json& event) const;
    int pushToUser(const QString& userId, const Json& event, const QWebSocket* except = nullptr) const;
    int pushToOthers(const QString& userId, const Json& event) const;
    void handleFrames(const QString& type, FrameHandler handler) const;
    void onClosed(SocketHandler handler) const;
    void onAuthenticated(SocketHandler handler) const;
    // Whether the user still has an authenticated socket of any role.
    bool isConnected(const QString& userId) const;

private:
    EventHub& _hub;
    SocketRole _role;
};

// The server's WebSockets. A socket is greeted with {"type": "hello"}; its first frame must
// be {"type": "auth", "token": a valid access token}, or it is closed. Events go to
// authenticated sockets only; the frames they send later go to the handler of their "type".
class EventHub : public QObject {
    Q_OBJECT
public:
    using Sender = EventSender;

    explicit EventHub(const AuthModule& auth, QObject* parent = nullptr);
    ~EventHub() override;

    void accept(std::unique_ptr<QWebSocket> socket, SocketRoles roles = kBothRoles);

    RoleEvents& core() { return _core; }
    RoleEvents& community() { return _community; }

    // Frames of `type` from authenticated sockets of `role`; one handler per role and type.
    void handleFrames(SocketRole role, const QString& type, FrameHandler handler);
    // Told of every authenticated socket of `role` that goes away.
    void onClosed(SocketRole role, SocketHandler handler) { _closeHandlers.push_back({role, std::move(handler)}); }
    // Told of every socket of `role` once it authenticated.
    void onAuthenticated(SocketRole role, SocketHandler handler) { _authHandlers.push_back({role, std::move(handler)}); }

    // Sends the event to every authenticated socket, whatever its role; how many got it.
    int push(const Json& event);
    // To the sockets of `userId` (but `except`), as for another device of that user.
    int pushToUser(const QString& userId, const Json& event, const QWebSocket* except = nullptr);
    // Of `role` only.
    int push(SocketRole role, const Json& event);
    int pushToUser(SocketRole role, const QString& userId, const Json& event, const QWebSocket* except = nullptr);
    // To the sockets of `role` of every user but `userId`.
    int pushToOthers(SocketRole role, const QString& userId, const Json& event);
    // Closes every socket; how many there were.
    int dropAll();
    // Closes each new socket right after the greeting.
    void setCloseOnAccept(bool close) { _closeOnAccept = close; }

    int socketCount() const { return int(_sockets.size()); }
    int authenticatedCount() const;
    bool isConnected(const QString& userId) const;
    // Whether the user has an authenticated socket of `role` (the frames it sends are heard).
    bool isConnected(SocketRole role, const QString& userId) const;
    int acceptedConnections() const { return _accepted; }
    // The frames authenticated sockets sent after their auth frame.
    QList<Json> received() const { return _received; }

private:
    struct Peer {
        std::unique_ptr<QWebSocket> socket;
        SocketRoles roles;
        bool authenticated = false;
        QString userId;

        bool serves(SocketRole role) const { return roles & quint8(role); }
    };
    using RoleHandler = std::pair<SocketRole, SocketHandler>;

    Peer* peerOf(QWebSocket* socket);
    void onFrame(QWebSocket* socket, const QString& text);
    int pushWhere(const Json& event, const std::function<bool(const Peer&)>& wanted);
    static void tell(const std::vector<RoleHandler>& handlers, SocketRoles roles, const Sender& sender);

    const AuthModule& _auth;
    RoleEvents _core{*this, SocketRole::core};
    RoleEvents _community{*this, SocketRole::community};
    std::vector<Peer> _sockets;
    QList<Json> _received;
    std::map<std::pair<SocketRole, QString>, FrameHandler> _frameHandlers;
    std::vector<RoleHandler> _closeHandlers;
    std::vector<RoleHandler> _authHandlers;
    bool _closeOnAccept = false;
    int _accepted = 0;
};

} // namespace belmiq::devserver
