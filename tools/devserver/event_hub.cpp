#include "tools/devserver/event_hub.h"

#include "tools/devserver/auth_module.h"

#include <algorithm>

namespace belmiq::devserver {

namespace {

constexpr auto kAuthFailed = QWebSocketProtocol::CloseCode(4001);

QString frameText(const Json& frame) {
    return QString::fromStdString(frame.dump());
}

} // namespace

EventHub::EventHub(const AuthModule& auth, QObject* parent) : QObject(parent), _auth(auth) {}

// A socket being deleted still says it disconnected; its handler must not edit the list that is
// being destroyed (it moved the next socket out of reach, and that socket was never deleted).
EventHub::~EventHub() {
    for (Peer& peer : _sockets)
        peer.socket->disconnect(this);
    _sockets.clear();
}

void EventHub::accept(std::unique_ptr<QWebSocket> socket) {
    ++_accepted;
    QWebSocket* raw = socket.get();
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        // Deleted later: this runs inside the socket's own signal.
        raw->deleteLater();
        std::erase_if(_sockets, [raw](Peer& peer) {
            if (peer.socket.get() != raw)
                return false;
            peer.socket.release();
            return true;
        });
    });
    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) { onFrame(raw, text); });
    raw->sendTextMessage(frameText({{"type", "hello"}}));
    _sockets.push_back(Peer{std::move(socket), false});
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
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (peer->authenticated) {
        _received.append(frame);
        return;
    }
    const bool authFrame = frame.is_object() && frame.value("type", Json()) == "auth" && frame.contains("token") &&
                           frame["token"].is_string();
    if (authFrame && _auth.claimsOf(QString::fromStdString(frame["token"].get<std::string>()))) {
        peer->authenticated = true;
        return;
    }
    socket->close(kAuthFailed, QStringLiteral("authentication failed"));
}

int EventHub::authenticatedCount() const {
    return int(std::count_if(_sockets.begin(), _sockets.end(), [](const Peer& peer) { return peer.authenticated; }));
}

int EventHub::push(const Json& event) {
    int delivered = 0;
    for (Peer& peer : _sockets) {
        if (!peer.authenticated)
            continue;
        peer.socket->sendTextMessage(frameText(event));
        ++delivered;
    }
    return delivered;
}

int EventHub::dropAll() {
    const int count = socketCount();
    std::vector<QWebSocket*> sockets;
    for (Peer& peer : _sockets)
        sockets.push_back(peer.socket.get());
    for (QWebSocket* socket : sockets)
        socket->abort();
    return count;
}

} // namespace belmiq::devserver
