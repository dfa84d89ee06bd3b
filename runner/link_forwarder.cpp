#include "runner/link_forwarder.h"

#include "engine/plugin_registrar.h"
#include "runner/launch_arguments.h"

namespace belmiq::runner {

LinkForwarder::LinkForwarder(const QString& channel)
    : _channel(channel) {
    engine::PluginRegistrar::instance().setStreamHandler(
        channel, {[this](const QVariant&, engine::EventSink sink) {
                      _sink = sink;
                      deliver();
                  },
                  [this](const QVariant&) { _sink.reset(); }});
}

LinkForwarder::~LinkForwarder() {
    engine::PluginRegistrar::instance().removeChannel(_channel);
}

void LinkForwarder::forward(const QStringList& arguments) {
    _waiting << acceptedLinks(arguments);
    deliver();
}

void LinkForwarder::deliver() {
    if (!_sink)
        return;
    for (const QString& link : std::exchange(_waiting, {}))
        _sink->success(link);
}

} // namespace belmiq::runner
