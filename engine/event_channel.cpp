/*
 * Connects a named native event stream to Qt signals. Listening looks up the handler by name and
 * gives it a sink; the sink and the channel share one target, whose active flag decides whether
 * events still get through. Ending or cancelling clears that flag, so sinks kept by the native
 * side fall silent.
 */
#include "engine/event_channel.h"

#include "engine/plugin_registrar.h"

namespace belmiq::engine {

EventSink::EventSink(std::shared_ptr<Target> target)
    : _target(std::move(target)) {}

void EventSink::success(const QVariant& event) const {
    if (_target->active)
        _target->onEvent(event);
}

void EventSink::error(const QString& code, const QString& message, const QVariant& details) const {
    if (_target->active)
        _target->onError(code, message, details);
}

void EventSink::endOfStream() const {
    if (!_target->active)
        return;
    _target->active = false;
    _target->onEnd();
}

EventChannel::EventChannel(QString name, QObject* parent)
    : QObject(parent)
    , _name(std::move(name)) {}

EventChannel::~EventChannel() {
    cancel();
}

void EventChannel::listen(const QVariant& arguments) {
    cancel();
    const StreamHandler handler = PluginRegistrar::instance().streamHandler(_name);
    if (!handler.onListen) {
        emit error(QStringLiteral("unavailable"), QStringLiteral("No stream handler for ") + _name, {});
        return;
    }
    _arguments = arguments;
    _target = std::make_shared<EventSink::Target>();
    _target->onEvent = [this](const QVariant& value) { emit event(value); };
    _target->onError = [this](const QString& code, const QString& message, const QVariant& details) {
        emit error(code, message, details);
    };
    _target->onEnd = [this] {
        // Reset before the signal, so a slot may call listen() again at once. The sink making this
        // call still holds the target, which keeps this lambda alive.
        _target.reset();
        emit done();
    };
    handler.onListen(arguments, EventSink(_target));
}

void EventChannel::cancel() {
    if (!_target)
        return;
    // The target's callbacks capture this channel, so a sink that outlives it must find the flag
    // cleared.
    _target->active = false;
    _target.reset();
    const StreamHandler handler = PluginRegistrar::instance().streamHandler(_name);
    if (handler.onCancel)
        handler.onCancel(_arguments);
}

} // namespace belmiq::engine
