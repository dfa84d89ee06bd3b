#pragma once

#include "core/cache/lru_cache.h"
#include "core/models/member.h"
#include "core/models/poll.h"
#include "core/models/role.h"
#include "core/models/user.h"
#include "core/utils/json.h"

#include <QColor>
#include <QString>

namespace belmiq {

// The app's in-memory caches of things that are expensive to fetch or should not be retried
// at once, in one place so that a server switch or a sign-out can clear them together.
class CacheManager {
public:
    static CacheManager& instance();

    // Forgets every entry of every cache.
    void clearAll();

    LruCache<QString, User> users{200, std::chrono::minutes(10)};
    // Keyed by communityMemberOverlayKey; cleared on every community switch.
    LruCache<QString, CommunityMemberOverlay> memberOverlays{10000};
    LruCache<QString, QColor> roleColorsByUserId{200};
    LruCache<QString, RoleIcon> roleIcons{200};
    // Keyed by the member's lower-case name, for mentions.
    LruCache<QString, QColor> roleColorsByName{200};
    // Keyed by the poll's message.
    LruCache<QString, Poll> polls{100};
    // Keyed by LinkPreviewService ("og:", "yt:" or the link); {} is a remembered summary miss.
    LruCache<QString, Json> linkPreviews{200, std::chrono::hours(1)};
    LruCache<QString, bool> failedImageUrls{500, std::chrono::minutes(30)};
    LruCache<QString, bool> failedAvatarUrls{500, std::chrono::minutes(30)};

private:
    CacheManager() = default;
};

} // namespace belmiq
