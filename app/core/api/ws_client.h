#pragma once

#include "core/api/shared_result.h"
#include "core/utils/json.h"
#include "core/utils/pending_network_work.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace belmiq {

enum class WsConnectionState { connected, connecting, disconnected };

// The events of one "type" on one socket; kept for the life of the socket client.
class WsEventChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void event(const belmiq::Json& event);
};

// One WebSocket connection to one server. The first frame of every connection authenticates
// with the session's access token; every incoming JSON object goes to onMessage subscribers and
// to those of its "type". After a failure or an end the client reconnects by itself after
// 1, 2, 4, 8, 16, then 30 s, unless its owner disconnected or disabled it or the session
// ended; the wait starts again at 1 s after a connection that stayed up for 10 s.
// The end of the session closes the socket. Pings find a server that froze or a connection that
// died silently; a handshake that hangs and a message over 8 MiB end the connection like any
// other failure.
// Events are delivered after the frame handler returned, in arrival order.
class WsClient : public QObject {
    Q_OBJECT
public:
    // `authBaseUrl`: authenticate with the side session of that server.
    explicit WsClient(const QString& url, std::optional<QString> authBaseUrl = std::nullopt, QObject* parent = nullptr);
    ~WsClient() override;

    // https -> wss, http -> ws, no scheme -> wss; the path ends in "/ws".
    static QString normalizeUrl(const QString& url);

    QString url() const { return _url; }
    bool hasUrl() const { return _hasUrl; }
    WsConnectionState state() const { return _state; }
    bool isDisabled() const { return _disabled; }

    // Connects when enabled, with a URL and a token; otherwise stays disconnected. Does nothing
    // while connected or connecting.
    QCoro::Task<> connect();
    // Closes at the owner's request; nothing reconnects until the next connect().
    void disconnect();
    // True also disconnects; false does not connect by itself.
    void setDisabled(bool disabled);
    // One JSON text frame; throws std::logic_error "WsClient not connected" unless connected.
    void send(const Json& frame);

    // The events whose "type" (as text) is `type`; the same channel on every call.
    WsEventChannel* on(const QString& type);

signals:
    // Every event object received (onMessage).
    void message(const belmiq::Json& event);
    void connectionStateChanged(belmiq::WsConnectionState state);
    // Connected again by the reconnect schedule after the connection failed or ended (not
    // by the owner's connect): whatever the server sent meanwhile never arrived.
    void reconnected();
    // The server does not answer: the connection left a ping unanswered, or an attempt of the
    // reconnect schedule could not open.
    void serverUnreachable();

private:
    QCoro::Task<std::optional<QString>> token();
    QCoro::Task<> connectWithToken(QString token);
    QCoro::Task<> reconnectNow();
    // The socket's signals are handled as they come: QCoro resumes a waiting coroutine only
    // on a later turn of the event loop, after frames that came with the handshake.
    void openSocket(const QString& token);
    void onOpened(const QString& token);
    void onOpenFailed();
    void ping();
    void noteServerAlive();
    void dropSocket();
    void settleOpen();
    void onFrame(const QString& text);
    void onError();
    void onDone();
    bool mayReconnect() const;
    void scheduleReconnect();
    void cancelReconnect();
    void setState(WsConnectionState state);

    QString _url;
    bool _hasUrl;
    std::optional<QString> _authBaseUrl;
    WsConnectionState _state = WsConnectionState::disconnected;
    std::optional<PendingNetworkWork> _opening; // while connecting
    bool _manualDisconnect = false;
    bool _lostConnection = false; // since the last open, a failure scheduled a reconnect
    int _reconnectDelaySeconds = 1;
    int _reconnectTimer = 0;
    int _keepAliveTimer = 0;
    bool _heardSincePing = false;
    std::optional<qint64> _connectedSinceMs; // while connected
    bool _disabled = false;
    QPointer<QWebSocket> _socket;
    std::shared_ptr<SharedResult<Done>> _openSettled; // while an open is under way
    QHash<QString, WsEventChannel*> _channels;
};

} // namespace belmiq
