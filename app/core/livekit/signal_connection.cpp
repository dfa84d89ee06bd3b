/*
 * Runs the signalling socket through join, delivery and close. join() opens the socket and
 * suspends until settleJoin() records an answer or a failure, which the socket handlers, the timer
 * or the destructor can trigger. Later frames queue up until startDelivery() and are then emitted
 * as they arrive. The handlers compare their own socket with the current one, so a replaced socket
 * can't change the state.
 */
#include "core/livekit/signal_connection.h"

#include "core/api/certificate_pinning.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

namespace belmiq {

namespace {

// Applied both to a single frame and to a whole message: 4 × 1024 × 1024 = 4194304 bytes.
constexpr qint64 kMaxSignalFrameBytes = 4 * 1024 * 1024;

} // namespace

SignalConnection::SignalConnection(QObject* parent) : QObject(parent) {}

SignalConnection::~SignalConnection() {
    // A join still waiting ends with a failure instead of never resuming.
    settleJoin(std::nullopt, QStringLiteral("the connection was replaced"));
    close();
}

std::optional<QUrl> SignalConnection::rtcUrl(const QString& serverUrl, const QString& token) {
    QUrl url(serverUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (scheme == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    else if (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/rtc"));
    QUrlQuery query;
    // Encoded before it is added, because QUrlQuery leaves a plus sign as it is and a server may
    // read that as a space; it travels as %2B.
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem(QStringLiteral("auto_subscribe"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("9"));
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

QCoro::Task<room::JoinResponse> SignalConnection::join(QString serverUrl, QString token, qint64 timeoutMs) {
    const std::optional<QUrl> url = rtcUrl(serverUrl, token);
    if (!url)
        throw RoomConnectError("the media server address is not a ws, wss, http or https URL");
    close();
    _closing = false;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    attachCertificateHook(*socket);
    socket->setMaxAllowedIncomingFrameSize(kMaxSignalFrameBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxSignalFrameBytes);
    _socket = socket;

    _joining = true;
    _joinWork.emplace();
    _joinAnswer.reset();
    _joinFailure.clear();
    _delivering = false;
    _held.clear();
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& frame) {
        room::SignalResponse response;
        if (_socket != socket || !response.ParseFromArray(frame.constData(), int(frame.size())))
            return;
        if (_joining) {
            if (response.has_join())
                settleJoin(response.join(), QString());
            else if (response.has_leave())
                settleJoin(std::nullopt, QStringLiteral("the server refused the join"));
            // Until the join is settled, a frame that holds neither a join nor a leave is dropped,
            // not held.
            return;
        }
        if (_delivering)
            emit responseReceived(response);
        else
            _held.append(response);
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (_socket != socket)
            return;
        if (_joining) {
            const QString reason = socket->closeReason();
            settleJoin(std::nullopt, reason.isEmpty() ? QStringLiteral("the signalling connection closed") : reason);
        } else if (!_closing) {
            emit closed();
        }
    });
    const int timer = Clock::instance().singleShot(timeoutMs, this, [this] {
        settleJoin(std::nullopt, QStringLiteral("no answer from the media server"));
    });
    // The URL carries the token: only the host goes to the log.
    debugPrint(QStringLiteral("[room] connecting to ") + url->host());
    socket->open(*url);

    // The attempt may already be settled here; waiting for a signal that has been emitted would
    // never resume.
    if (_joining)
        co_await qCoro(this, &SignalConnection::joinSettled);
    Clock::instance().cancel(timer);
    // An answer counts only while the socket it came on is still the current one, so a close() in
    // between makes the join fail.
    if (!_joinAnswer || _socket != socket) {
        const QString failure = _joinFailure;
        close();
        throw RoomConnectError(failure.toStdString());
    }
    const room::JoinResponse join = *std::exchange(_joinAnswer, std::nullopt);
    co_return join;
}

void SignalConnection::settleJoin(std::optional<room::JoinResponse> join, const QString& failure) {
    // The first outcome wins: a timeout or disconnect after the answer changes nothing.
    if (!_joining)
        return;
    _joining = false;
    _joinWork.reset();
    _joinAnswer = std::move(join);
    _joinFailure = failure;
    // Emitted last, since a receiver may run at once and must find the answer and the failure text
    // in place.
    emit joinSettled();
}

void SignalConnection::startDelivery() {
    // A receiver may destroy this object while the held frames go out; the guard is tested before
    // the members are touched again.
    QPointer<SignalConnection> alive(this);
    _delivering = true;
    while (alive && !_held.isEmpty())
        emit responseReceived(_held.takeFirst());
}

bool SignalConnection::isOpen() const {
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void SignalConnection::send(const room::SignalRequest& request) {
    if (!isOpen())
        return;
    const std::string frame = request.SerializeAsString();
    _socket->sendBinaryMessage(QByteArray(frame.data(), qsizetype(frame.size())));
    _socket->flush();
}

void SignalConnection::close() {
    if (!_socket)
        return;
    _closing = true;
    QWebSocket* socket = _socket;
    _socket = nullptr;
    // With the handlers cut off and the pointer cleared before the socket closes, its disconnected
    // signal can't reach this object and emit closed(). A join still waiting is not settled here;
    // its timer ends it.
    socket->disconnect(this);
    // Deleted later and on its own: this may run inside one of the socket's signals, and this
    // object may be destroyed right after.
    socket->setParent(nullptr);
    socket->close();
    socket->deleteLater();
}

} // namespace belmiq
