#pragma once

#include "engine/method_channel.h"

#include <QVariant>

namespace belmiq::testing {

// Calls a registered native channel the way the app does and waits for its reply.
engine::MethodReply callChannel(const QString& channel, const QString& method, const QVariant& arguments = {});

} // namespace belmiq::testing
