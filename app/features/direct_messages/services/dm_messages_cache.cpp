/*
 * Answers lookups in one process-wide table of message lists; nullopt means nothing is stored,
 * which differs from a stored empty list.
 */
#include "features/direct_messages/services/dm_messages_cache.h"

namespace belmiq {

DmMessagesCache& DmMessagesCache::instance() {
    static DmMessagesCache cache;
    return cache;
}

std::optional<QList<DmMessage>> DmMessagesCache::get(const QString& conversationId) const {
    const auto found = _lists.constFind(conversationId);
    if (found == _lists.cend())
        return std::nullopt;
    return *found;
}

} // namespace belmiq
