/*
 * Ties one data channel to the native side. Calls go out through WebRTC::invokeMethod, addressed
 * by the peer connection id and _weaveId, and events come back on a subscription whose name ends
 * in the same two ids. handleEvent turns those events into stored state, callbacks and signals.
 * The buffered amount has two writers, the change event and the reply to getBufferedAmount.
 */
#include "rtcweave/data_channel_native.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

QVariantMap DataChannelInit::toMap() const {
    QVariantMap map{{QStringLiteral("ordered"), ordered},
                    {QStringLiteral("protocol"), QStringLiteral("sctp")},
                    {QStringLiteral("negotiated"), false},
                    {QStringLiteral("id"), 0}};
    // A negative limit means not set, and its key is left out. Zero is a real value and is sent.
    if (maxPacketLifeTime >= 0)
        map.insert(QStringLiteral("maxPacketLifeTime"), maxPacketLifeTime);
    if (maxRetransmits >= 0)
        map.insert(QStringLiteral("maxRetransmits"), maxRetransmits);
    return map;
}

// The event name is built from the members because the parameters have been moved from by then, so
// both id members must be initialised before _events.
RTCDataChannelNative::RTCDataChannelNative(QString peerConnectionId, QString label, std::optional<qint64> id,
                                           QString weaveId, std::optional<DataChannelState> initialState)
    : _peerConnectionId(std::move(peerConnectionId))
    , _label(std::move(label))
    , _id(id)
    , _weaveId(std::move(weaveId))
    , _state(initialState)
    , _events(QStringLiteral("RtcWeave/dataChannelEvent") + _peerConnectionId + _weaveId,
              [this](const QString& event, const QVariantMap& map) { handleEvent(event, map); }) {}

void RTCDataChannelNative::handleEvent(const QString& event, const QVariantMap& map) {
    const MapReader r(map, event);
    if (event == QLatin1String("dataChannelStateChanged")) {
        _id = r.optionalInteger(QStringLiteral("id"));
        const QString text = r.string(QStringLiteral("state"));
        // Text that matches none of the names below counts as closed, and so also ends the
        // subscription.
        DataChannelState state = DataChannelState::closed;
        if (text == QLatin1String("connecting"))
            state = DataChannelState::connecting;
        else if (text == QLatin1String("open"))
            state = DataChannelState::open;
        else if (text == QLatin1String("closing"))
            state = DataChannelState::closing;
        // Stored before the signal, so a listener that asks for the state already sees the new
        // one.
        _state = state;
        emit stateChanged(state);
        // A closed channel sends nothing more; holding its subscription would only leak it.
        if (state == DataChannelState::closed)
            _events.cancel();
    } else if (event == QLatin1String("dataChannelReceiveMessage")) {
        _id = r.optionalInteger(QStringLiteral("id"));
        DataChannelMessage message;
        if (map.value(QStringLiteral("type")) == QStringLiteral("binary"))
            message.data = r.has(QStringLiteral("data")) ? r.bytes(QStringLiteral("data")) : QByteArray();
        else
            message.data = r.string(QStringLiteral("data"));
        // The callback runs before the signal, and both get the same message.
        if (onMessage)
            onMessage(message);
        emit messageReceived(message);
    } else if (event == QLatin1String("dataChannelBufferedAmountChange")) {
        _bufferedAmount = r.integer(QStringLiteral("bufferedAmount"));
        // The test is strictly below and runs on each change event, not just on crossing. With a
        // threshold of 100, an amount of 100 is silent, while 99 and then 50 call back twice.
        if (bufferedAmountLowThreshold && _bufferedAmount < *bufferedAmountLowThreshold && onBufferedAmountLow)
            onBufferedAmountLow(_bufferedAmount);
    }
}

QCoro::Task<> RTCDataChannelNative::send(DataChannelMessage message) {
    QVariantMap arguments{{QStringLiteral("peerConnectionId"), _peerConnectionId},
                          {QStringLiteral("dataChannelId"), _weaveId},
                          {QStringLiteral("type"), message.isBinary() ? QStringLiteral("binary") : QStringLiteral("text")}};
    // Both branches are wrapped in QVariant because bytes and text have no common type for the
    // conditional. The same isBinary test sets the type above, so the two entries agree.
    arguments.insert(QStringLiteral("data"), message.isBinary() ? QVariant(message.binary()) : QVariant(message.text()));
    auto calling = WebRTC::invokeMethod(QStringLiteral("dataChannelSend"), arguments);
    co_await calling;
}

QCoro::Task<qint64> RTCDataChannelNative::getBufferedAmount() {
    auto calling = WebRTC::invokeMethod(QStringLiteral("dataChannelGetBufferedAmount"),
                                        QVariantMap{{QStringLiteral("peerConnectionId"), _peerConnectionId},
                                                    {QStringLiteral("dataChannelId"), _weaveId}});
    const QVariant reply = co_await calling;
    // The reply also refreshes the stored amount, but does not call onBufferedAmountLow.
    _bufferedAmount = MapReader::of(reply, QStringLiteral("dataChannelGetBufferedAmount")).integer(QStringLiteral("bufferedAmount"));
    co_return _bufferedAmount;
}

} // namespace rtcweave
