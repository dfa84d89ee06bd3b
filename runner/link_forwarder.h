#pragma once

#include "engine/event_channel.h"

#include <QStringList>

#include <optional>

namespace belmiq::runner {

// Serves the app's deep-link channel: the accepted links among a later launch's arguments.
class LinkForwarder {
public:
    explicit LinkForwarder(const QString& channel);
    ~LinkForwarder();

    // Links arriving before the app listens wait for it.
    void forward(const QStringList& arguments);

private:
    void deliver();

    QString _channel;
    std::optional<engine::EventSink> _sink;
    QStringList _waiting;
};

} // namespace belmiq::runner
