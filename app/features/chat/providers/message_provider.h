#pragma once

#include "core/models/chat_message.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace belmiq {

// One channel's cached message list (oldest first), or none when nothing is cached. A chat
// view that opens the channel shows it at once; entries live until the session ends.
class ChannelMessagesCacheNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QList<ChatMessage>>& value() const { return _messages; }
    void set(std::optional<QList<ChatMessage>> messages);
    void clear() { set(std::nullopt); }

signals:
    void changed();

private:
    std::optional<QList<ChatMessage>> _messages;
};

// The family of channel caches, one notifier per account and channel id, shared by every view
// of that channel and kept across server switches. Each account sees only its own.
class ChannelMessagesCache {
public:
    static ChannelMessagesCache& instance();

    // The signed-in account's cache of the channel.
    ChannelMessagesCacheNotifier& of(const QString& channelId);
    // Forgets every channel of every account (sign-out, tests).
    void reset();

private:
    std::map<QString, std::unique_ptr<ChannelMessagesCacheNotifier>> _entries;
};

} // namespace belmiq
