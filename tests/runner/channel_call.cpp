#include "tests/runner/channel_call.h"

#include "tests/support/wait.h"

#include <optional>

namespace belmiq::testing {

engine::MethodReply callChannel(const QString& channel, const QString& method, const QVariant& arguments) {
    std::optional<engine::MethodReply> reply;
    engine::MethodChannel(channel).invokeMethod(method, arguments, nullptr,
                                                [&reply](const engine::MethodReply& answer) { reply = answer; });
    if (!waitUntil([&] { return reply.has_value(); }))
        return engine::MethodReply::error(QStringLiteral("test_timeout"), QStringLiteral("no reply"));
    return *reply;
}

} // namespace belmiq::testing
