/*
 * Carries named method calls to native handlers and brings one reply back. A call is queued on the
 * event loop, its handler is looked up by channel name, and the handler answers through a result
 * object whose copies share one state. The first answer wins.
 */
#include "engine/method_channel.h"

#include "engine/plugin_registrar.h"

#include <QCoreApplication>
#include <QTimer>

namespace belmiq::engine {

MethodReply MethodReply::success(const QVariant& value) {
    return {Kind::Success, value, {}, {}, {}};
}

MethodReply MethodReply::error(const QString& code, const QString& message, const QVariant& details) {
    return {Kind::Error, {}, code, message, details};
}

MethodReply MethodReply::notImplemented() {
    return {};
}

struct MethodResult::State {
    MethodReplyCallback deliver;
    bool answered = false;

    // Runs when the last copy of the result is gone: a handler that drops it unanswered still
    // gives the caller a reply.
    ~State() {
        if (!answered && deliver)
            deliver(MethodReply::notImplemented());
    }
};

MethodResult::MethodResult(MethodReplyCallback deliver)
    : _state(std::make_shared<State>()) {
    _state->deliver = std::move(deliver);
}

void MethodResult::success(const QVariant& value) const {
    answer(MethodReply::success(value));
}

void MethodResult::error(const QString& code, const QString& message, const QVariant& details) const {
    answer(MethodReply::error(code, message, details));
}

void MethodResult::notImplemented() const {
    answer(MethodReply::notImplemented());
}

void MethodResult::answer(const MethodReply& reply) const {
    if (_state->answered)
        return;
    // Set before delivering, so a callback that leads back here can't answer twice.
    _state->answered = true;
    if (_state->deliver)
        _state->deliver(reply);
}

MethodChannel::MethodChannel(QString name)
    : _name(std::move(name)) {}

void MethodChannel::invokeMethod(const QString& method, const QVariant& arguments, QObject* context,
                                 MethodReplyCallback onReply) const {
    QPointer<QObject> guard(context);
    // A null guard alone could mean either no context or a destroyed one; only the destroyed one
    // suppresses the reply.
    const bool hasContext = context != nullptr;
    auto deliver = [guard, hasContext, onReply = std::move(onReply)](const MethodReply& reply) {
        if (hasContext && !guard)
            return;
        if (onReply)
            onReply(reply);
    };
    // Even with no handler, the reply comes after invokeMethod() has returned. The lookup waits
    // too, so a handler registered before the timer fires is found.
    QTimer::singleShot(0, QCoreApplication::instance(), [name = _name, call = MethodCall{method, arguments},
                                                         deliver = std::move(deliver)]() mutable {
        const MethodCallHandler handler = PluginRegistrar::instance().methodHandler(name);
        if (!handler) {
            deliver(MethodReply::notImplemented());
            return;
        }
        handler(call, MethodResult(std::move(deliver)));
    });
}

} // namespace belmiq::engine
