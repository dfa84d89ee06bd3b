#pragma once

#include "core/models/channel.h"
#include "core/models/conversation.h"

#include <QString>
#include <optional>

namespace belmiq::testing {

// A channel named by its id, as the home's state holds it.
inline Channel channelOf(const QString& id, const QString& type = QStringLiteral("text")) {
    Channel channel;
    channel.id = id;
    channel.name = id;
    channel.type = type;
    return channel;
}

inline Conversation conversationOf(const QString& id, std::optional<QString> name = std::nullopt) {
    Conversation conversation;
    conversation.id = id;
    conversation.name = std::move(name);
    return conversation;
}

} // namespace belmiq::testing
