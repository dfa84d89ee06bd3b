/*
 * Turns the callback of a method channel call into a coroutine that returns the reply.
 */
#include "core/utils/platform/native_method.h"

#include "core/utils/completion.h"

#include <memory>

namespace belmiq {

QCoro::Task<engine::MethodReply> callNativeMethod(QString channel, QString method, QVariant arguments) {
    // The reply is shared with the callback, so its write stays valid even if this coroutine's
    // frame is gone by then.
    auto reply = std::make_shared<engine::MethodReply>();
    Completion answered;
    engine::MethodChannel(channel).invokeMethod(method, arguments, nullptr,
                                                [reply, answered](const engine::MethodReply& answer) mutable {
                                                    *reply = answer;
                                                    answered.complete();
                                                });
    co_await answered.wait();
    co_return *reply;
}

} // namespace belmiq
