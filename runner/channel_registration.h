#pragma once

#include "engine/method_channel.h"

namespace belmiq::runner {

// A runner channel's method handler, registered for as long as this object lives. Every
// runner channel answers a name it does not know with "not implemented".
class ChannelRegistration {
public:
    ChannelRegistration(QString channel, engine::MethodCallHandler handler);
    ~ChannelRegistration();
    ChannelRegistration(const ChannelRegistration&) = delete;
    ChannelRegistration& operator=(const ChannelRegistration&) = delete;

    const QString& channel() const { return _channel; }

private:
    QString _channel;
};

} // namespace belmiq::runner
