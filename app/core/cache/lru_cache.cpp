/*
 * Feeds LruCache its entry ages from Clock's monotonic time.
 */
#include "core/cache/lru_cache.h"

#include "core/utils/clock.h"

namespace belmiq {

qint64 cacheClockMs() {
    return Clock::instance().monotonicMs();
}

} // namespace belmiq
