#include "runner/capture_priority_channel.h"

namespace belmiq::runner {

CapturePriorityChannel::CapturePriorityChannel(std::unique_ptr<SchedulingPriority> priority)
    : _priority(std::move(priority))
    , _registration(QString::fromLatin1(kName),
                    [this](const engine::MethodCall& call, engine::MethodResult result) { handle(call, result); }) {}

void CapturePriorityChannel::handle(const engine::MethodCall& call, const engine::MethodResult& result) {
    if (call.method != QLatin1String("setPriorityHigh")) {
        result.notImplemented();
        return;
    }
    const bool raise = call.arguments.typeId() == QMetaType::Bool && call.arguments.toBool();
    if (!raise) {
        if (_saved)
            _priority->restore(*std::exchange(_saved, std::nullopt));
        result.success();
        return;
    }
    const bool alreadyRaised = _saved.has_value();
    const PrioritySnapshot before = alreadyRaised ? *_saved : _priority->capture();
    if (!_priority->raise()) {
        result.error(QStringLiteral("set_priority_failed"), QStringLiteral("SetPriorityClass failed"));
        return;
    }
    _saved = before;
    result.success();
}

} // namespace belmiq::runner
