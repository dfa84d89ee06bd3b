/*
 * Limits the attempt before shifting, so the shift count stays within 0 to 3.
 */
#include "core/utils/retry_delay.h"

#include <algorithm>

namespace belmiq {

std::chrono::milliseconds retryDelay(int attempt) {
    attempt = std::max(attempt, 0);
    if (attempt >= 4)
        return std::chrono::seconds(60);
    return std::chrono::seconds(5) * (1 << attempt);
}

} // namespace belmiq
