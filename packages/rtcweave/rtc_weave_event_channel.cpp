/*
 * Turns native channel events into handler calls and, for the process-wide channel, into a Qt
 * signal. An event passes from the engine channel through a map check to the subscription's
 * handler; RtcWeaveEventChannel's handler emits it again for listeners such as NativeLogsListener.
 * What fails on the way ends as a line in bridgeLog, which writes to the one sink shared by the
 * process or to qWarning.
 */
#include "rtcweave/rtc_weave_event_channel.h"

#include "rtcweave/map_reader.h"

#include <QDebug>

namespace rtcweave {

namespace {

std::function<void(const QString&)>& logSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

} // namespace

void bridgeLog(const QString& line) {
    if (logSink())
        logSink()(line);
    else
        qWarning().noquote() << line;
}

void setBridgeLogSink(std::function<void(const QString&)> sink) {
    logSink() = std::move(sink);
}

ObjectEventSubscription::ObjectEventSubscription(const QString& channelName, Handler handler)
    : _channel(std::make_unique<belmiq::engine::EventChannel>(channelName)) {
    // The channel is also the context object of both connections, so they end when the
    // subscription destroys it.
    QObject::connect(_channel.get(), &belmiq::engine::EventChannel::event, _channel.get(),
                     [handler = std::move(handler), channelName](const QVariant& event) {
                         // The handler runs inside a Qt slot, and an exception must not travel out
                         // through Qt's signal delivery.
                         try {
                             const MapReader reader = MapReader::of(event, QStringLiteral("event"));
                             handler(reader.string(QStringLiteral("event")), reader.map());
                         } catch (const std::exception& error) {
                             bridgeLog(QStringLiteral("[rtcweave] ") + channelName + QStringLiteral(": event lost: ") +
                                       QString::fromUtf8(error.what()));
                         }
                     });
    // An error on the channel is reported and the subscription stays open; it must never
    // end the process.
    QObject::connect(_channel.get(), &belmiq::engine::EventChannel::error, _channel.get(),
                     [channelName](const QString& code, const QString& message, const QVariant&) {
                         bridgeLog(QStringLiteral("[rtcweave] ") + channelName + QStringLiteral(" error ") + code +
                                   QStringLiteral(": ") + message);
                     });
    // Listening starts after both connections are made, so that an early event or error already
    // finds its receiver.
    _channel->listen();
}

ObjectEventSubscription::~ObjectEventSubscription() = default;

void ObjectEventSubscription::cancel() {
    _channel->cancel();
}

bool ObjectEventSubscription::isActive() const {
    return _channel->isListening();
}

RtcWeaveEventChannel& RtcWeaveEventChannel::instance() {
    static RtcWeaveEventChannel channel;
    return channel;
}

RtcWeaveEventChannel::RtcWeaveEventChannel()
    : _subscription(QString::fromLatin1(kEventChannel),
                    [this](const QString& event, const QVariantMap& map) { emit eventReceived(event, map); }) {}

NativeLogsListener& NativeLogsListener::instance() {
    static NativeLogsListener listener;
    return listener;
}

// Connecting calls instance(), which creates the process channel and starts its subscription if
// nothing has used it before.
NativeLogsListener::NativeLogsListener() {
    // onLogData is recognised and dropped, like every other event here.
    connect(&RtcWeaveEventChannel::instance(), &RtcWeaveEventChannel::eventReceived, this,
            [](const QString&, const QVariantMap&) {});
}

} // namespace rtcweave
