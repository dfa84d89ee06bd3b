/*
 * Describes one data channel of a peer connection as a QObject, with its messages, its creation
 * limits and its cached state. A message carries either text or bytes in one variant, and readers
 * ask which before taking the value. What the channel last knew can be read at once through plain
 * getters, while sending and asking for the buffered amount are coroutines. News goes out both
 * through assignable callbacks and through signals.
 */
#pragma once

#include "rtcweave/rtc_weave_event_channel.h"

#include <QByteArray>
#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace rtcweave {

enum class DataChannelState { connecting, open, closing, closed };

struct DataChannelMessage {
    // QString comes first, so a default-constructed message is an empty text, not empty bytes.
    std::variant<QString, QByteArray> data;
    // Looks at the held type, not the size: an empty QByteArray still counts as binary.
    bool isBinary() const { return std::holds_alternative<QByteArray>(data); }
    QString text() const { return isBinary() ? QString() : std::get<QString>(data); }
    QByteArray binary() const { return isBinary() ? std::get<QByteArray>(data) : QByteArray(); }
};

struct DataChannelInit {
    bool ordered = true;
    // Below 0 means unset, which is why the default is -1 and not 0.
    qint64 maxPacketLifeTime = -1;
    qint64 maxRetransmits = -1;

    // A limit of 0 is a real limit (no retransmission at all), so it is sent; an unset
    // limit (below 0) is left out.
    QVariantMap toMap() const;
};

class RTCDataChannelNative : public QObject {
    Q_OBJECT
public:
    RTCDataChannelNative(QString peerConnectionId, QString label, std::optional<qint64> id, QString weaveId,
                         std::optional<DataChannelState> initialState = std::nullopt);

    const QString& peerConnectionId() const { return _peerConnectionId; }
    const QString& label() const { return _label; }
    std::optional<qint64> id() const { return _id; }
    const QString& weaveId() const { return _weaveId; }
    // Empty when the constructor got no initial state and none has been set since, so check it
    // before dereferencing.
    std::optional<DataChannelState> state() const { return _state; }
    qint64 bufferedAmount() const { return _bufferedAmount; }
    bool isSubscribed() const { return _events.isActive(); }

    std::optional<qint64> bufferedAmountLowThreshold;
    std::function<void(const DataChannelMessage&)> onMessage;
    std::function<void(qint64)> onBufferedAmountLow;

    // Taken by value, so the coroutine frame owns the message while it is suspended.
    QCoro::Task<> send(DataChannelMessage message);
    QCoro::Task<qint64> getBufferedAmount();

    void handleEvent(const QString& event, const QVariantMap& map);

signals:
    void stateChanged(rtcweave::DataChannelState state);
    void messageReceived(const rtcweave::DataChannelMessage& message);

private:
    QString _peerConnectionId;
    QString _label;
    std::optional<qint64> _id;
    QString _weaveId;
    std::optional<DataChannelState> _state;
    qint64 _bufferedAmount = 0;
    // Declared last, so it is destroyed first, while the fields above still exist.
    ObjectEventSubscription _events;
};

} // namespace rtcweave
