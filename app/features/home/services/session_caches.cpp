/*
 * Connects the token manager's state changes to the clearing of the in-memory caches, for every
 * status other than authenticated.
 */
#include "features/home/services/session_caches.h"

#include "core/api/token_manager.h"
#include "core/cache/cache_manager.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/services/member_tables.h"

namespace belmiq {

void forgetSessionCachesOnSignOut(TokenManager& tokens, QObject* context) {
    QObject::connect(&tokens, &TokenManager::authStateChanged, context, [&tokens](AuthStatus status) {
        if (status == AuthStatus::authenticated)
            return;
        // An expired session skips only this reset; the two calls below run either way.
        if (!tokens.sessionExpired())
            ChannelMessagesCache::instance().reset();
        CacheManager::instance().clearAll();
        ChatMemberTables::forgetAll();
    });
}

} // namespace belmiq
