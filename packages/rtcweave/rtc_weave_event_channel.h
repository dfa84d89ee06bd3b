#pragma once

#include "engine/event_channel.h"

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace rtcweave {

// Listens to one native event channel: every event must be a map with a text `event`.
// A malformed event, or a handler that throws, loses that event only; an error the native
// side sends on the channel is logged. The subscription lasts until cancel or destruction.
class ObjectEventSubscription {
public:
    using Handler = std::function<void(const QString& event, const QVariantMap& map)>;

    ObjectEventSubscription(const QString& channelName, Handler handler);
    ~ObjectEventSubscription();
    ObjectEventSubscription(const ObjectEventSubscription&) = delete;
    ObjectEventSubscription& operator=(const ObjectEventSubscription&) = delete;

    void cancel();
    bool isActive() const;

private:
    std::unique_ptr<belmiq::engine::EventChannel> _channel;
};

// The process-wide channel `RtcWeave.Event`, rebroadcast as (event name, event map).
class RtcWeaveEventChannel : public QObject {
    Q_OBJECT
public:
    static RtcWeaveEventChannel& instance();

signals:
    void eventReceived(const QString& event, const QVariantMap& map);

private:
    RtcWeaveEventChannel();
    ObjectEventSubscription _subscription;
};

// Takes the engine's log events off the process channel; no native log reaches the app's logs.
class NativeLogsListener : public QObject {
    Q_OBJECT
public:
    static NativeLogsListener& instance();

private:
    NativeLogsListener();
};

// Where the bridge reports what it cannot hand to a caller (event-channel errors, lost events).
void bridgeLog(const QString& line);
// Replaces the log sink (tests); an empty function restores the default.
void setBridgeLogSink(std::function<void(const QString&)> sink);

} // namespace rtcweave
