#pragma once

#include "engine/event_channel.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace rtcweave::native {

// The engine's end of its event channels. Events sent before the app listens wait for it,
// so a handle created from a reply or an event misses nothing of its own channel.
class EventHub {
public:
    ~EventHub();

    void open(const QString& channel);
    void close(const QString& channel);
    void send(const QString& channel, const QVariantMap& event);

private:
    struct Channel {
        std::optional<belmiq::engine::EventSink> sink;
        QList<QVariantMap> pending;
    };
    QHash<QString, Channel> _channels;
};

} // namespace rtcweave::native
