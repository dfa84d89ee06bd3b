#include "rtcweave/web_rtc.h"

#include "rtcweave/rtc_weave_event_channel.h"

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <coroutine>
#include <memory>

namespace rtcweave {

namespace {

bool initializedFlag = false;

// Awaits one reply of the method channel; the reply may come before the coroutine suspends.
class ReplyAwaiter {
public:
    ReplyAwaiter(QString method, QVariant arguments)
        : _state(std::make_shared<State>()) {
        static const belmiq::engine::MethodChannel channel{QString::fromLatin1(kMethodChannel)};
        channel.invokeMethod(method, arguments, nullptr, [state = _state](const belmiq::engine::MethodReply& reply) {
            state->reply = reply;
            state->done = true;
            if (state->waiter)
                std::exchange(state->waiter, {}).resume();
        });
        _state->method = std::move(method);
    }

    bool await_ready() const { return _state->done; }
    void await_suspend(std::coroutine_handle<> waiter) { _state->waiter = waiter; }
    belmiq::engine::MethodReply await_resume() const { return _state->reply; }
    const QString& method() const { return _state->method; }

private:
    struct State {
        QString method;
        belmiq::engine::MethodReply reply;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> _state;
};

} // namespace

PlatformError::PlatformError(QString code_, std::optional<QString> message_)
    : std::runtime_error((message_ ? *message_ : QStringLiteral("null")).toStdString())
    , code(std::move(code_))
    , message(std::move(message_)) {}

MissingPluginError::MissingPluginError(const QString& method)
    : std::runtime_error(("No implementation found for method " + method + " on channel " +
                          QString::fromLatin1(kMethodChannel))
                             .toStdString()) {}

QCoro::Task<QVariant> callMethodChannel(QString method, QVariant arguments) {
    ReplyAwaiter awaiter(method, std::move(arguments));
    const belmiq::engine::MethodReply reply = co_await awaiter;
    if (reply.kind == belmiq::engine::MethodReply::Kind::Error)
        throw PlatformError(reply.errorCode,
                            reply.errorMessage.isNull() ? std::nullopt : std::optional<QString>(reply.errorMessage));
    if (reply.kind == belmiq::engine::MethodReply::Kind::NotImplemented)
        throw MissingPluginError(method);
    co_return reply.value;
}

QCoro::Task<> WebRTC::initialize(QVariantMap options) {
    if (initializedFlag)
        co_return;
    auto initializing = callMethodChannel(QStringLiteral("initialize"), QVariantMap{{QStringLiteral("options"), options}});
    co_await initializing;
    initializedFlag = true;
}

bool WebRTC::initialized() {
    return initializedFlag;
}

bool WebRTC::hasEngine() {
    return static_cast<bool>(belmiq::engine::PluginRegistrar::instance().methodHandler(QString::fromLatin1(kMethodChannel)));
}

void WebRTC::resetForTesting() {
    initializedFlag = false;
}

QCoro::Task<QVariant> WebRTC::invokeMethod(QString method, std::optional<QVariantMap> arguments) {
    NativeLogsListener::instance();
    auto initializing = initialize(QVariantMap{{QStringLiteral("logSeverity"), QStringLiteral("none")}});
    co_await initializing;
    QVariant wireArguments;
    if (arguments)
        wireArguments = *arguments;
    auto calling = callMethodChannel(std::move(method), wireArguments);
    const QVariant reply = co_await calling;
    co_return reply;
}

QCoro::Task<QVariant> invokeWrapped(QString label, QString method, std::optional<QVariantMap> arguments) {
    std::optional<QString> failure;
    QVariant reply;
    try {
        auto calling = WebRTC::invokeMethod(std::move(method), std::move(arguments));
        reply = co_await calling;
    } catch (const PlatformError& error) {
        failure = QStringLiteral("Unable to ") + label + QStringLiteral(": ") +
                  (error.message ? *error.message : QStringLiteral("null"));
    }
    if (failure)
        throw BridgeError(failure->toStdString());
    co_return reply;
}

} // namespace rtcweave
