#pragma once

#include "engine/method_channel.h"

#include <QCoro/QCoroTask>

namespace belmiq {

// Calls a method of a runner channel and waits for its reply; a channel without a handler
// answers "not implemented".
QCoro::Task<engine::MethodReply> callNativeMethod(QString channel, QString method, QVariant arguments = {});

} // namespace belmiq
