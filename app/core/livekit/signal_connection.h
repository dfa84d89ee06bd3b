#pragma once

#include "core/livekit/protocol/room_signal.pb.h"
#include "core/utils/pending_network_work.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace belmiq {

// A room connection that failed before the room was joined.
class RoomConnectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signalling socket of one room connection: binary protobuf frames at
// "<url>/rtc?access_token=...". One object per connection attempt.
class SignalConnection : public QObject {
    Q_OBJECT
public:
    explicit SignalConnection(QObject* parent = nullptr);
    ~SignalConnection() override;

    // The socket address for a server URL, or none when the URL is not ws, wss, http or https
    // (http maps to ws, https to wss). The token travels only in the query.
    static std::optional<QUrl> rtcUrl(const QString& serverUrl, const QString& token);

    // Opens the socket and waits for the join answer. Fails with RoomConnectError when the URL
    // is refused, the socket cannot open, the server closes it or sends a leave, or no join
    // answer comes within `timeoutMs`.
    QCoro::Task<room::JoinResponse> join(QString serverUrl, QString token, qint64 timeoutMs);

    // Frames that came after the join answer are held until this is called, so that the
    // caller has adopted the join before any update reaches it.
    void startDelivery();

    bool isOpen() const;
    // Drops the frame when the socket is not open.
    void send(const room::SignalRequest& request);
    // Closes without telling the server; `closed` is not emitted for it.
    void close();

signals:
    // Every frame after the join answer.
    void responseReceived(const belmiq::room::SignalResponse& response);
    // The socket ended without close() being called.
    void closed();
    // The join answer came, or the attempt ended without one.
    void joinSettled();

private:
    void settleJoin(std::optional<room::JoinResponse> join, const QString& failure);

    QPointer<QWebSocket> _socket;
    bool _closing = false;
    bool _joining = false;
    std::optional<PendingNetworkWork> _joinWork; // while joining
    std::optional<room::JoinResponse> _joinAnswer;
    bool _delivering = false;
    QList<room::SignalResponse> _held;
    QString _joinFailure;
};

} // namespace belmiq
