/*
 * Provides a coroutine that finishes at once; the co_return is what makes it one.
 */
#include "core/utils/platform/share_intake.h"

namespace belmiq::ShareIntake {

QCoro::Task<> captureColdStart() {
    co_return;
}

} // namespace belmiq::ShareIntake
