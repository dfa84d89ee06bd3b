/*
 * Keeps one stream handler for each open channel and hands an event either to the sink of a
 * listening app or to a bounded queue. open() has to come before send(), because an event for an
 * unknown channel is dropped. When the app starts to listen, the queue is emptied into its sink in
 * sending order; a cancel puts the channel back to queueing. The handlers hold a plain pointer to
 * the hub, so the destructor takes them off the registrar.
 */
#include "rtcweave/native/event_hub.h"

#include "engine/plugin_registrar.h"

namespace rtcweave::native {

namespace {
// Enough for a burst before the app listens; a channel nobody listens to cannot grow for ever.
constexpr qsizetype kMaxPending = 1024;
} // namespace

EventHub::~EventHub() {
    for (auto it = _channels.cbegin(); it != _channels.cend(); ++it)
        belmiq::engine::PluginRegistrar::instance().removeChannel(it.key());
}

void EventHub::open(const QString& channel) {
    if (_channels.contains(channel))
        return;
    _channels.insert(channel, {});
    belmiq::engine::StreamHandler handler;
    handler.onListen = [this, channel](const QVariant&, belmiq::engine::EventSink sink) {
        auto it = _channels.find(channel);
        if (it == _channels.end())
            return;
        it->sink = sink;
        // The stored queue is emptied before delivery, so a second listen does not repeat these
        // events.
        const QList<QVariantMap> pending = std::exchange(it->pending, {});
        for (const QVariantMap& event : pending)
            sink.success(event);
    };
    handler.onCancel = [this, channel](const QVariant&) {
        auto it = _channels.find(channel);
        if (it != _channels.end())
            it->sink.reset();
    };
    belmiq::engine::PluginRegistrar::instance().setStreamHandler(channel, std::move(handler));
}

void EventHub::close(const QString& channel) {
    if (_channels.remove(channel))
        belmiq::engine::PluginRegistrar::instance().removeChannel(channel);
}

void EventHub::send(const QString& channel, const QVariantMap& event) {
    auto it = _channels.find(channel);
    if (it == _channels.end())
        return;
    if (it->sink) {
        it->sink->success(event);
    } else if (it->pending.size() < kMaxPending) {
        it->pending.append(event);
    }
}

} // namespace rtcweave::native
