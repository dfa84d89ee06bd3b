/*
 * Sends are counted in a sliding window; a refused one is not recorded, so repeated tries do not
 * prolong the wait.
 */
#include "features/chat/services/send_rate_limit.h"

#include "core/utils/clock.h"

namespace belmiq {

bool SendRateLimit::admit() {
    const qint64 now = Clock::instance().monotonicMs();
    _recentSends.removeIf([now](qint64 at) { return now - at > kWindowMs; });
    if (_recentSends.size() >= kMaxSends)
        return false;
    _recentSends.append(now);
    return true;
}

} // namespace belmiq
