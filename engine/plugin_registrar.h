#pragma once

#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QHash>

namespace belmiq::engine {

// Where the runner registers its native handlers before the app starts. One
// instance per process, shared by the runner and the app library.
class PluginRegistrar {
public:
    static PluginRegistrar& instance();

    void setMethodHandler(const QString& channel, MethodCallHandler handler);
    void setStreamHandler(const QString& channel, StreamHandler handler);
    void removeChannel(const QString& channel);

    MethodCallHandler methodHandler(const QString& channel) const;
    StreamHandler streamHandler(const QString& channel) const;

private:
    PluginRegistrar() = default;
    QHash<QString, MethodCallHandler> _methodHandlers;
    QHash<QString, StreamHandler> _streamHandlers;
};

} // namespace belmiq::engine
