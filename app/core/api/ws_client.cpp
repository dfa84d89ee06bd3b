/*
 * Keeps one authenticated WebSocket alive and hands its JSON events to subscribers. connect() and
 * the reconnect timer both fetch a token and reach openSocket(), whose socket signals lead to
 * onOpened(), onOpenFailed(), onError(), onDone() or onFrame(). Failures and ends go through
 * scheduleReconnect(), which backs off until a connection has proved itself. _manualDisconnect,
 * set by disconnect() and cleared by connect(), holds the schedule back. Signal handlers compare
 * their socket with _socket, so a replaced socket cannot touch the state of its successor.
 */
#include "core/api/ws_client.h"

#include "core/api/api_client.h"
#include "core/api/certificate_pinning.h"
#include "core/api/clear_text_policy.h"
#include "core/api/shared_result.h"
#include "core/api/token_manager.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QUrl>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace belmiq {

namespace {

constexpr int kLongestReconnectDelaySeconds = 30;
// The library's own handshake wait is a minute and then ends the attempt for good, so a server
// that takes the connection but never upgrades it (a frozen one) would stall the reconnects.
constexpr qint64 kHandshakeTimeoutMs = 15000;
// A half-open socket never reports an error by itself: a frozen server keeps the connection
// up while answering nothing. A ping goes out this often, and the server counts as gone when
// neither its answer nor anything else came within the answer time.
constexpr qint64 kPingIntervalMs = 10000;
// Must stay below the ping interval: ping() clears one shared flag, and a ping sent before the
// previous check ran would wipe out the answer that check looks for.
constexpr qint64 kPingAnswerMs = 5000;
// A connection that stayed up this long proved itself: the next wait starts again at 1 s. One
// that a server takes and drops at once (refusing the auth frame, say) is backed off instead
// of being retried every second for as long as the session lasts.
constexpr qint64 kProvenConnectionMs = 10000;
// Events are small; a frame or message over this is a faulty or hostile server.
constexpr qint64 kMaxIncomingMessageBytes = 8 * 1024 * 1024;

} // namespace

WsClient::WsClient(const QString& url, std::optional<QString> authBaseUrl, QObject* parent)
    : QObject(parent), _url(normalizeUrl(url)), _hasUrl(!url.trimmed().isEmpty()), _authBaseUrl(std::move(authBaseUrl)) {
    // A session that ends takes its sockets along: nothing may stay authenticated after sign-out.
    TokenManager& tokens = TokenManager::instance();
    // A side session's end is announced by server namespace, so the handler compares namespaces
    // and ignores other servers. The main session's end arrives as a status change instead.
    if (_authBaseUrl) {
        const QString serverNamespace = TokenManager::namespaceFor(*_authBaseUrl);
        QObject::connect(&tokens, &TokenManager::serverSessionCleared, this, [this, serverNamespace](const QString& ended) {
            if (ended == serverNamespace)
                disconnect();
        });
    } else {
        QObject::connect(&tokens, &TokenManager::authStateChanged, this, [this](AuthStatus status) {
            if (status == AuthStatus::unauthenticated && _state != WsConnectionState::disconnected)
                disconnect();
        });
    }
}

// Drops the socket directly instead of calling disconnect(), so no state signal leaves an object
// that is being destroyed. A connect() still waiting for the open is settled on the way.
WsClient::~WsClient() {
    cancelReconnect();
    dropSocket();
}

QString WsClient::normalizeUrl(const QString& url) {
    QString text = url.trimmed();
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.startsWith(QLatin1String("https://")))
        text = QStringLiteral("wss://") + text.mid(8);
    else if (text.startsWith(QLatin1String("http://")))
        text = QStringLiteral("ws://") + text.mid(7);
    else if (!text.startsWith(QLatin1String("ws://")) && !text.startsWith(QLatin1String("wss://")))
        text = QStringLiteral("wss://") + text;
    if (text.endsWith(QLatin1String("/ws")))
        return text;
    return text + (text.endsWith(QLatin1Char('/')) ? QStringLiteral("ws") : QStringLiteral("/ws"));
}

// The state and _opening are updated before the signal, so handlers that query the client see the
// new state. Setting the current state again emits nothing.
void WsClient::setState(WsConnectionState state) {
    if (state == _state)
        return;
    _state = state;
    if (state == WsConnectionState::connecting)
        _opening.emplace();
    else
        _opening.reset();
    emit connectionStateChanged(state);
}

QCoro::Task<std::optional<QString>> WsClient::token() {
    TokenManager& tokens = TokenManager::instance();
    if (_authBaseUrl)
        co_return co_await tokens.accessTokenFor(*_authBaseUrl);
    co_return co_await tokens.getValidAccessToken();
}

// For a side session this is true without looking for a token; reconnectNow() finds out whether
// there is one when it asks for it.
bool WsClient::mayReconnect() const {
    return _authBaseUrl || TokenManager::instance().hasAccessToken();
}

QCoro::Task<> WsClient::connect() {
    if (_state != WsConnectionState::disconnected)
        co_return;
    // Waiting for the token may involve a refresh, and the client can be gone by the time it ends.
    // No member may be touched after the wait until this guard has been checked.
    StillShown alive(this);
    if (!_disabled && _hasUrl) {
        _manualDisconnect = false;
        // An open requested by the owner is not a recovery, so onOpened() must not announce
        // reconnected() for it.
        _lostConnection = false;
        const std::optional<QString> accessToken = co_await token();
        if (!alive)
            co_return;
        if (accessToken) {
            co_await connectWithToken(*accessToken);
            co_return;
        }
    }
    setState(WsConnectionState::disconnected);
}

QCoro::Task<> WsClient::connectWithToken(QString accessToken) {
    openSocket(accessToken);
    // Keeps its own reference, because settleOpen() clears the member before completing the
    // result. It is null when openSocket() refused the URL. The result completes on success and
    // failure alike, so a caller has to read state() to learn which it was.
    const std::shared_ptr<SharedResult<Done>> settled = _openSettled;
    if (settled)
        co_await SharedResult<Done>::wait(settled);
}

void WsClient::openSocket(const QString& accessToken) {
    if (!ClearTextPolicy::instance().allowsCredentials(QUrl(_url))) {
        // Retrying would not make the connection any safer.
        debugPrint(QStringLiteral("[ws] ") + ClearTextPolicy::refusalText(QUrl(_url)));
        dropSocket();
        setState(WsConnectionState::disconnected);
        return;
    }
    setState(WsConnectionState::connecting);
    dropSocket();
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    attachCertificateHook(*socket);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    _socket = socket;
    // Created after dropSocket(), which settles the previous open; the other way round the new
    // result would be completed at once.
    _openSettled = std::make_shared<SharedResult<Done>>();
    // Signals of a socket that was dropped meanwhile are ignored.
    const auto current = [this, socket] { return _socket == socket; };
    QObject::connect(socket, &QWebSocket::connected, this, [this, current, accessToken] {
        if (current())
            onOpened(accessToken);
    });
    // One failed open can raise both this signal and disconnected. onOpenFailed() drops the socket
    // first, so the second signal is no longer current and the reconnect delay doubles only once.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, current] {
        if (!current())
            return;
        if (_state == WsConnectionState::connecting)
            onOpenFailed();
        else
            onError();
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, current] {
        if (!current())
            return;
        if (_state == WsConnectionState::connecting)
            onOpenFailed();
        else
            onDone();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, current](const QString& text) {
        if (!current())
            return;
        noteServerAlive();
        onFrame(text);
    });
    QObject::connect(socket, &QWebSocket::pong, this, [this, current] {
        if (current())
            noteServerAlive();
    });
    // Not cancelled after a successful open; by then the state is no longer connecting and the
    // check does nothing.
    Clock::instance().singleShot(kHandshakeTimeoutMs, socket, [this, current] {
        if (current() && _state == WsConnectionState::connecting)
            onOpenFailed();
    });
    socket->open(QUrl(_url));
}

void WsClient::onOpened(const QString& accessToken) {
    // Sent before the state becomes connected. send() throws until then, so no other frame can get
    // ahead of the authentication.
    _socket->sendTextMessage(QString::fromUtf8(serializeJson(Json{{"type", "auth"}, {"token", accessToken}})));
    _connectedSinceMs = Clock::instance().monotonicMs();
    QWebSocket* socket = _socket;
    _keepAliveTimer = Clock::instance().periodic(kPingIntervalMs, socket, [this, socket] {
        if (_socket == socket)
            ping();
    });
    settleOpen();
    setState(WsConnectionState::connected);
    // Cleared as it is read, so each loss is announced once, and after the connected state is set,
    // so that handlers may send right away.
    if (std::exchange(_lostConnection, false))
        emit reconnected();
}

// With an interval of 10 s and an answer time of 5 s, a server that is silent from the start is
// given up 15 s after the open. Any text frame counts as an answer, not just the pong.
void WsClient::ping() {
    _heardSincePing = false;
    _socket->ping();
    QWebSocket* socket = _socket;
    Clock::instance().singleShot(kPingAnswerMs, socket, [this, socket] {
        if (_socket != socket || _heardSincePing)
            return;
        debugPrint(QStringLiteral("[ws] no answer to a ping; reconnecting"));
        // onDone() emits a state change, and a handler of it may delete this client.
        const QPointer<WsClient> self(this);
        onDone();
        if (self)
            emit serverUnreachable();
    });
}

void WsClient::noteServerAlive() {
    _heardSincePing = true;
}

void WsClient::onOpenFailed() {
    dropSocket();
    // Read before scheduleReconnect() sets the flag. Otherwise a first connect() that fails would
    // also report serverUnreachable(), which is meant for attempts of the schedule.
    const bool retrying = _lostConnection;
    if (!_manualDisconnect)
        scheduleReconnect();
    // Announced after the timer is set, so a handler that calls disconnect() cancels that timer
    // too.
    setState(WsConnectionState::disconnected);
    if (retrying && !_manualDisconnect)
        emit serverUnreachable();
}

void WsClient::settleOpen() {
    // Takes the result out of the member first, so repeated calls are harmless and each result is
    // completed once.
    if (const auto settled = std::exchange(_openSettled, nullptr))
        settled->complete({});
}

void WsClient::dropSocket() {
    settleOpen();
    if (_keepAliveTimer)
        Clock::instance().cancel(std::exchange(_keepAliveTimer, 0));
    QWebSocket* socket = _socket;
    if (!socket)
        return;
    // Cleared, and the signals cut, before closing: close() and abort() can emit disconnected,
    // which would otherwise come back here as a lost connection.
    _socket = nullptr;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    // Deferred because this often runs inside a signal of that same socket.
    socket->deleteLater();
}

void WsClient::onFrame(const QString& text) {
    Json event;
    try {
        event = parseJson(text.toUtf8());
    } catch (const JsonFormatError&) {
        return;
    }
    if (!event.is_object())
        return;
    // Happens on arrival, before the queued delivery below, so subscribers run with the epoch
    // already advanced.
    ApiClient::advanceSharedReadEpoch();
    QMetaObject::invokeMethod(
        this,
        [this, event = std::move(event)] {
            // Goes out before the typed channel. The channel is looked up at delivery, so one
            // created by a handler of this signal still receives the event.
            emit message(event);
            const auto type = event.find("type");
            if (type == event.end() || type->is_null())
                return;
            if (WsEventChannel* channel = _channels.value(jsonTextForm(*type)))
                emit channel->event(event);
        },
        Qt::QueuedConnection);
}

void WsClient::onError() {
    if (!_manualDisconnect)
        scheduleReconnect();
    setState(WsConnectionState::disconnected);
}

void WsClient::onDone() {
    // Also stops the ping timer, so nothing pings between connections.
    dropSocket();
    if (!_manualDisconnect && mayReconnect())
        scheduleReconnect();
    setState(WsConnectionState::disconnected);
}

void WsClient::cancelReconnect() {
    if (_reconnectTimer)
        Clock::instance().cancel(_reconnectTimer);
    _reconnectTimer = 0;
}

void WsClient::scheduleReconnect() {
    cancelReconnect();
    _lostConnection = true;
    // A connection is judged once, since its start time is cleared right after; failed attempts
    // have none and keep doubling. With the delay at 8 s, a connection that lasted 12 s is retried
    // after 1 s, one that lasted 3 s after 8 s and then 16 s.
    if (_connectedSinceMs && Clock::instance().monotonicMs() - *_connectedSinceMs >= kProvenConnectionMs)
        _reconnectDelaySeconds = 1;
    _connectedSinceMs.reset();
    const qint64 waitMs = qint64(_reconnectDelaySeconds) * 1000;
    // Doubling 16 gives 32, which is cut to 30 and stays there.
    if (_reconnectDelaySeconds < kLongestReconnectDelaySeconds)
        _reconnectDelaySeconds = std::min(_reconnectDelaySeconds * 2, kLongestReconnectDelaySeconds);
    _reconnectTimer = Clock::instance().singleShot(waitMs, this, [this] {
        // The timer has fired, so its id must not be cancelled later.
        _reconnectTimer = 0;
        // Checked again because the session may have ended during the wait.
        if (!_manualDisconnect && mayReconnect())
            spawn(reconnectNow(), this, QStringLiteral("socket reconnect"));
    });
}

QCoro::Task<> WsClient::reconnectNow() {
    StillShown alive(this);
    const std::optional<QString> accessToken = co_await token();
    // During the wait for the token the owner may have disconnected, or another connect() may have
    // begun; opening now would override either. Without a token the schedule ends here, since no
    // new timer is set.
    if (!alive || !accessToken || _manualDisconnect || _state != WsConnectionState::disconnected)
        co_return;
    co_await connectWithToken(*accessToken);
}

// The flag is set before the socket goes, and the delay returns to 1 s, so a later connect()
// starts with a fresh schedule.
void WsClient::disconnect() {
    _manualDisconnect = true;
    _lostConnection = false;
    cancelReconnect();
    dropSocket();
    _reconnectDelaySeconds = 1;
    setState(WsConnectionState::disconnected);
}

void WsClient::setDisabled(bool disabled) {
    // While this is set, connect() leaves _manualDisconnect as it is, so the reconnect schedule
    // stays off as well.
    _disabled = disabled;
    if (disabled)
        disconnect();
}

void WsClient::send(const Json& frame) {
    // A socket exists while connecting too, so its presence alone does not permit sending.
    if (!_socket || _state != WsConnectionState::connected)
        throw std::logic_error("WsClient not connected");
    _socket->sendTextMessage(QString::fromUtf8(serializeJson(frame)));
}

WsEventChannel* WsClient::on(const QString& type) {
    // A reference into the hash, so the assignment below stores the new channel. Channels belong
    // to the client, not to a socket, and subscriptions therefore survive reconnects.
    WsEventChannel*& channel = _channels[type];
    if (!channel)
        channel = new WsEventChannel(this);
    return channel;
}

} // namespace belmiq
