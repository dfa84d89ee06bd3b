/*
 * Keeps the list of open web sockets, authenticates each one by its first frame, and then passes
 * frames in to handlers and events out to sockets. A socket starts unauthenticated and gets no
 * events until a frame with a valid token ties it to a user; anything else closes it. The roles
 * given at accept time decide which handlers and role-bound pushes concern it. `RoleEvents` is a
 * thin front that adds its own role to pushes and handler registrations, and sending goes through
 * `pushWhere`.
 */
#include "tools/devserver/event_hub.h"

#include "tools/devserver/auth_module.h"
#include "tools/devserver/http_helpers.h"

#include <algorithm>
#include <optional>

namespace belmiq::devserver {

namespace {

// Codes 4000 to 4999 are left to applications by the WebSocket protocol, so clients can tell this
// close from a standard one.
constexpr auto kAuthFailed = QWebSocketProtocol::CloseCode(4001);

QString frameText(const Json& frame) {
    return QString::fromStdString(frame.dump());
}

} // namespace

int RoleEvents::push(const Json& event) const {
    return _hub.push(_role, event);
}

int RoleEvents::pushToUser(const QString& userId, const Json& event, const QWebSocket* except) const {
    return _hub.pushToUser(_role, userId, event, except);
}

int RoleEvents::pushToOthers(const QString& userId, const Json& event) const {
    return _hub.pushToOthers(_role, userId, event);
}

void RoleEvents::handleFrames(const QString& type, FrameHandler handler) const {
    _hub.handleFrames(_role, type, std::move(handler));
}

void RoleEvents::onClosed(SocketHandler handler) const {
    _hub.onClosed(_role, std::move(handler));
}

void RoleEvents::onAuthenticated(SocketHandler handler) const {
    _hub.onAuthenticated(_role, std::move(handler));
}

bool RoleEvents::isConnected(const QString& userId) const {
    return _hub.isConnected(userId);
}

EventHub::EventHub(const AuthModule& auth, QObject* parent) : QObject(parent), _auth(auth) {}

// A socket being deleted still says it disconnected; its handler must not edit the list that is
// being destroyed (it moved the next socket out of reach, and that socket was never deleted).
EventHub::~EventHub() {
    for (Peer& peer : _sockets)
        peer.socket->disconnect(this);
    _sockets.clear();
}

// The hub takes ownership, but the signal handlers hold only the raw pointer and look the peer up
// again each time, because its place in the list can change.
void EventHub::accept(std::unique_ptr<QWebSocket> socket, SocketRoles roles) {
    ++_accepted;
    QWebSocket* raw = socket.get();
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        // Deleted later: this runs inside the socket's own signal.
        raw->deleteLater();
        // Filled from the peer before it is erased, since the close handlers run after the
        // removal. A socket that never authenticated leaves this empty, and no handler hears of
        // it.
        std::optional<std::pair<Sender, SocketRoles>> closed;
        std::erase_if(_sockets, [raw, &closed](Peer& peer) {
            if (peer.socket.get() != raw)
                return false;
            if (peer.authenticated)
                closed = {Sender{peer.userId, raw}, peer.roles};
            // Gives up ownership without deleting, because `deleteLater` above already does that.
            // Otherwise the socket would be destroyed inside its own signal and then a second
            // time.
            peer.socket.release();
            return true;
        });
        if (closed)
            tell(_closeHandlers, closed->second, closed->first);
    });
    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) { onFrame(raw, text); });
    raw->sendTextMessage(frameText({{"type", "hello"}}));
    _sockets.push_back(Peer{std::move(socket), roles, false, QString()});
    // Closing comes after the peer is stored, so the disconnect handler finds it and gives up its
    // ownership.
    if (_closeOnAccept)
        raw->close();
}

EventHub::Peer* EventHub::peerOf(QWebSocket* socket) {
    for (Peer& peer : _sockets)
        if (peer.socket.get() == socket)
            return &peer;
    return nullptr;
}

void EventHub::onFrame(QWebSocket* socket, const QString& text) {
    Peer* peer = peerOf(socket);
    if (!peer)
        return;
    // With exceptions turned off, malformed text yields a discarded value that is not an object.
    // It is then recorded with an empty type, or fails authentication.
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (peer->authenticated) {
        _received.append(frame);
        const QString type = frame.is_object() ? textMember(frame, "type") : QString();
        const Sender from{peer->userId, socket};
        // Copied before any handler runs, since a handler that changes the socket list could leave
        // `peer` dangling.
        const SocketRoles roles = peer->roles;
        // A socket serving both roles can have one frame handled twice, core first. Types without
        // a handler are recorded and otherwise ignored.
        for (const SocketRole role : {SocketRole::core, SocketRole::community})
            if (const auto handler = _frameHandlers.find({role, type}); roles & quint8(role) && handler != _frameHandlers.end())
                handler->second(from, frame);
        return;
    }
    // Comparing as Json copes with a "type" that is missing or not a string, and the checks on
    // "token" must come before it is read as a string below.
    const bool authFrame = frame.is_object() && frame.value("type", Json()) == "auth" && frame.contains("token") &&
                           frame["token"].is_string();
    const std::optional<Json> claims =
        authFrame ? _auth.claimsOf(QString::fromStdString(frame["token"].get<std::string>())) : std::nullopt;
    if (claims) {
        // The peer is marked and named before the handlers are told, so that they can already push
        // to this socket.
        peer->authenticated = true;
        peer->userId = textMember(*claims, "sub");
        tell(_authHandlers, peer->roles, Sender{peer->userId, socket});
        return;
    }
    socket->close(kAuthFailed, QStringLiteral("authentication failed"));
}

int EventHub::authenticatedCount() const {
    return int(std::count_if(_sockets.begin(), _sockets.end(), [](const Peer& peer) { return peer.authenticated; }));
}

bool EventHub::isConnected(const QString& userId) const {
    return std::any_of(_sockets.begin(), _sockets.end(),
                       [&](const Peer& peer) { return peer.authenticated && peer.userId == userId; });
}

bool EventHub::isConnected(SocketRole role, const QString& userId) const {
    return std::any_of(_sockets.begin(), _sockets.end(), [&](const Peer& peer) {
        return peer.authenticated && peer.userId == userId && peer.serves(role);
    });
}

void EventHub::handleFrames(SocketRole role, const QString& type, FrameHandler handler) {
    // Registering the same role and type again replaces the earlier handler.
    _frameHandlers[{role, type}] = std::move(handler);
}

void EventHub::tell(const std::vector<RoleHandler>& handlers, SocketRoles roles, const Sender& sender) {
    for (const auto& [role, handler] : handlers)
        if (roles & quint8(role))
            handler(sender);
}

// Returns the number of sockets sent to, not of users: someone with two matching sockets counts as
// 2. Unauthenticated peers are skipped first, so `wanted` can rely on the user id.
int EventHub::pushWhere(const Json& event, const std::function<bool(const Peer&)>& wanted) {
    int delivered = 0;
    for (Peer& peer : _sockets) {
        if (!peer.authenticated || !wanted(peer))
            continue;
        peer.socket->sendTextMessage(frameText(event));
        ++delivered;
    }
    return delivered;
}

int EventHub::push(const Json& event) {
    return pushWhere(event, [](const Peer&) { return true; });
}

int EventHub::pushToUser(const QString& userId, const Json& event, const QWebSocket* except) {
    // Leaves out one socket, not the whole user, so their other connections still get the event. A
    // null `except` leaves out none.
    return pushWhere(event, [&](const Peer& peer) { return peer.userId == userId && peer.socket.get() != except; });
}

int EventHub::push(SocketRole role, const Json& event) {
    return pushWhere(event, [role](const Peer& peer) { return peer.serves(role); });
}

int EventHub::pushToUser(SocketRole role, const QString& userId, const Json& event, const QWebSocket* except) {
    return pushWhere(event, [&](const Peer& peer) {
        return peer.serves(role) && peer.userId == userId && peer.socket.get() != except;
    });
}

int EventHub::pushToOthers(SocketRole role, const QString& userId, const Json& event) {
    // Skips every socket of that user, unlike `except` above.
    return pushWhere(event, [&](const Peer& peer) { return peer.serves(role) && peer.userId != userId; });
}

int EventHub::dropAll() {
    const int count = socketCount();
    // Aborting can emit `disconnected` at once, and its handler erases from `_sockets`, so the
    // loop below runs over a copy of the pointers. They stay valid because deletion is deferred.
    std::vector<QWebSocket*> sockets;
    for (Peer& peer : _sockets)
        sockets.push_back(peer.socket.get());
    for (QWebSocket* socket : sockets)
        socket->abort();
    return count;
}

} // namespace belmiq::devserver
