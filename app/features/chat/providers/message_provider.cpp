/*
 * Keeps one notifier per account and channel, made on first request and owned by the map. Setting
 * a value emits changed each time, even for an equal list.
 */
#include "features/chat/providers/message_provider.h"

#include "core/api/token_manager.h"

namespace belmiq {

void ChannelMessagesCacheNotifier::set(std::optional<QList<ChatMessage>> messages) {
    _messages = std::move(messages);
    emit changed();
}

ChannelMessagesCache& ChannelMessagesCache::instance() {
    static ChannelMessagesCache cache;
    return cache;
}

ChannelMessagesCacheNotifier& ChannelMessagesCache::of(const QString& channelId) {
    const QString account = TokenManager::instance().currentUserId().value_or(QString());
    // With nobody signed in the account part is empty, so channel "c1" gets the key "/c1". The
    // notifier sits behind a pointer, so its reference holds while entries are added, until
    // reset() destroys it.
    std::unique_ptr<ChannelMessagesCacheNotifier>& entry = _entries[account + QLatin1Char('/') + channelId];
    if (!entry)
        entry = std::make_unique<ChannelMessagesCacheNotifier>();
    return *entry;
}

void ChannelMessagesCache::reset() {
    _entries.clear();
}

} // namespace belmiq
