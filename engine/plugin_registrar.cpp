/*
 * Keeps two independent tables of native handlers, one for method calls and one for streams, keyed
 * by channel name. Setting a name again replaces its handler. Looking up an unknown name gives a
 * default-constructed handler, which for methods is an empty std::function.
 */
#include "engine/plugin_registrar.h"

namespace belmiq::engine {

PluginRegistrar& PluginRegistrar::instance() {
    static PluginRegistrar registrar;
    return registrar;
}

void PluginRegistrar::setMethodHandler(const QString& channel, MethodCallHandler handler) {
    _methodHandlers.insert(channel, std::move(handler));
}

void PluginRegistrar::setStreamHandler(const QString& channel, StreamHandler handler) {
    _streamHandlers.insert(channel, std::move(handler));
}

void PluginRegistrar::removeChannel(const QString& channel) {
    _methodHandlers.remove(channel);
    _streamHandlers.remove(channel);
}

MethodCallHandler PluginRegistrar::methodHandler(const QString& channel) const {
    return _methodHandlers.value(channel);
}

StreamHandler PluginRegistrar::streamHandler(const QString& channel) const {
    return _streamHandlers.value(channel);
}

} // namespace belmiq::engine
