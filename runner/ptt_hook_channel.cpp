#include "runner/ptt_hook_channel.h"

#include "engine/plugin_registrar.h"

namespace belmiq::runner {

namespace {

struct PttBinding {
    int virtualKey;
    QString action;
};

std::optional<PttBinding> readPttBinding(const QVariant& arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = arguments.toMap();
    const QVariant code = map.value(QStringLiteral("vk"));
    if (code.typeId() != QMetaType::Int && code.typeId() != QMetaType::LongLong)
        return std::nullopt;
    // A 64-bit code keeps its low 32 bits; the unsigned test turns away negative ones.
    const auto virtualKey = static_cast<quint32>(static_cast<quint64>(code.toLongLong()));
    if (virtualKey > 255)
        return std::nullopt;
    const QVariant actionValue = map.value(QStringLiteral("action"));
    const QString action =
        actionValue.typeId() == QMetaType::QString ? actionValue.toString() : QStringLiteral("ptt");
    if (action != QLatin1String("ptt") && action != QLatin1String("mute") && action != QLatin1String("deafen"))
        return std::nullopt;
    return PttBinding{static_cast<int>(virtualKey), action};
}

QString pttEventMethod(const QString& action) {
    if (action == QLatin1String("mute"))
        return QStringLiteral("muteEvent");
    if (action == QLatin1String("deafen"))
        return QStringLiteral("deafenEvent");
    return QStringLiteral("keyEvent");
}

} // namespace

PttHookChannel::PttHookChannel(std::unique_ptr<KeyboardHook> hook)
    : _hook(std::move(hook))
    , _registration(QString::fromLatin1(kName),
                    [this](const engine::MethodCall& call, engine::MethodResult result) { handle(call, result); }) {
    engine::PluginRegistrar::instance().setStreamHandler(
        QString::fromLatin1(kName), {[this](const QVariant&, engine::EventSink sink) { _sink = sink; },
                                     [this](const QVariant&) { _sink.reset(); }});
}

void PttHookChannel::handle(const engine::MethodCall& call, const engine::MethodResult& result) {
    if (call.method == QLatin1String("register")) {
        const auto binding = readPttBinding(call.arguments);
        if (!binding) {
            result.error(QStringLiteral("invalid_args"),
                         QStringLiteral("register requires {action: 'ptt'|'mute'|'deafen', vk: 0-255}"));
            return;
        }
        _bindings[binding->virtualKey] = binding->action;
        // A refusal is not the caller's failure: the next register tries again.
        _hook->install([this](int virtualKey, bool down) { onKey(virtualKey, down); });
        result.success();
    } else if (call.method == QLatin1String("unregister")) {
        _hook->uninstall();
        _bindings.clear();
        result.success();
    } else {
        result.notImplemented();
    }
}

void PttHookChannel::onKey(int virtualKey, bool down) const {
    const auto binding = _bindings.find(virtualKey);
    if (binding == _bindings.end() || !_sink)
        return;
    _sink->success(QVariantMap{{QStringLiteral("method"), pttEventMethod(binding->second)},
                               {QStringLiteral("arguments"), QVariantMap{{QStringLiteral("down"), down}}}});
}

} // namespace belmiq::runner
