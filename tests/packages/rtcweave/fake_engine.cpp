#include "fake_engine.h"

#include "engine/plugin_registrar.h"

#include "rtcweave/web_rtc.h"

namespace rtcweave::testing {

FakeEngine::FakeEngine() {
    WebRTC::resetForTesting();
    belmiq::engine::PluginRegistrar::instance().setMethodHandler(
        QString::fromLatin1(kMethodChannel), [this](const belmiq::engine::MethodCall& call, belmiq::engine::MethodResult result) {
            if (call.method == QLatin1String("initialize"))
                ++initializeCount;
            else
                calls.append(call);
            const auto it = _answers.constFind(call.method);
            if (it != _answers.constEnd())
                (*it)(call.arguments.toMap(), result);
            else if (call.method == QLatin1String("initialize"))
                result.success();
            else
                result.notImplemented();
        });
    // The process channel is listened to once per process, so its sink outlives each fake.
    static bool processChannelOpen = false;
    if (!processChannelOpen) {
        processChannelOpen = true;
        belmiq::engine::StreamHandler handler;
        handler.onListen = [](const QVariant&, belmiq::engine::EventSink sink) { processSink() = sink; };
        belmiq::engine::PluginRegistrar::instance().setStreamHandler(QString::fromLatin1(kEventChannel), handler);
    }
}

std::optional<belmiq::engine::EventSink>& FakeEngine::processSink() {
    static std::optional<belmiq::engine::EventSink> sink;
    return sink;
}

FakeEngine::~FakeEngine() {
    belmiq::engine::PluginRegistrar::instance().removeChannel(QString::fromLatin1(kMethodChannel));
    for (auto it = _sinks.cbegin(); it != _sinks.cend(); ++it)
        belmiq::engine::PluginRegistrar::instance().removeChannel(it.key());
    WebRTC::resetForTesting();
}

void FakeEngine::reply(const QString& method, const QVariant& value) {
    answer(method, [value](const QVariantMap&, belmiq::engine::MethodResult result) { result.success(value); });
}

void FakeEngine::fail(const QString& method, const QString& code, std::optional<QString> message) {
    answer(method, [code, message](const QVariantMap&, belmiq::engine::MethodResult result) {
        result.error(code, message ? *message : QString());
    });
}

void FakeEngine::answer(const QString& method, Answer answer) {
    _answers.insert(method, std::move(answer));
}

QVariantMap FakeEngine::lastArguments(const QString& method) const {
    for (qsizetype i = calls.size() - 1; i >= 0; --i)
        if (calls[i].method == method)
            return calls[i].arguments.toMap();
    return {};
}

QStringList FakeEngine::methods() const {
    QStringList names;
    for (const auto& call : calls)
        names.append(call.method);
    return names;
}

void FakeEngine::openChannel(const QString& channel) {
    _sinks.insert(channel, std::nullopt);
    belmiq::engine::StreamHandler handler;
    handler.onListen = [this, channel](const QVariant&, belmiq::engine::EventSink sink) { _sinks[channel] = sink; };
    handler.onCancel = [this, channel](const QVariant&) { _sinks[channel].reset(); };
    belmiq::engine::PluginRegistrar::instance().setStreamHandler(channel, handler);
}

void FakeEngine::emitEvent(const QString& channel, const QVariant& event) {
    if (channel == QLatin1String(kEventChannel)) {
        if (processSink())
            processSink()->success(event);
        return;
    }
    if (const auto& sink = _sinks.value(channel))
        sink->success(event);
}

void FakeEngine::emitError(const QString& channel, const QString& code, const QString& message) {
    if (channel == QLatin1String(kEventChannel)) {
        if (processSink())
            processSink()->error(code, message);
        return;
    }
    if (const auto& sink = _sinks.value(channel))
        sink->error(code, message);
}

} // namespace rtcweave::testing
