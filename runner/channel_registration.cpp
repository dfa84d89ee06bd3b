#include "runner/channel_registration.h"

#include "engine/plugin_registrar.h"

namespace belmiq::runner {

ChannelRegistration::ChannelRegistration(QString channel, engine::MethodCallHandler handler)
    : _channel(std::move(channel)) {
    engine::PluginRegistrar::instance().setMethodHandler(_channel, std::move(handler));
}

ChannelRegistration::~ChannelRegistration() {
    engine::PluginRegistrar::instance().removeChannel(_channel);
}

} // namespace belmiq::runner
