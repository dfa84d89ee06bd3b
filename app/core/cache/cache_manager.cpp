/*
 * Builds the shared caches on first use and empties them together; a cache added to the class
 * needs its own line in clearAll.
 */
#include "core/cache/cache_manager.h"

namespace belmiq {

CacheManager& CacheManager::instance() {
    static CacheManager manager;
    return manager;
}

void CacheManager::clearAll() {
    users.clear();
    memberOverlays.clear();
    roleColorsByUserId.clear();
    roleIcons.clear();
    roleColorsByName.clear();
    polls.clear();
    linkPreviews.clear();
    failedImageUrls.clear();
    failedAvatarUrls.clear();
}

} // namespace belmiq
