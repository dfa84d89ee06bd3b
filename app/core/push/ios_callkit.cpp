/*
 * Hands out the one call-screen bridge, created on first use.
 */
#include "core/push/ios_callkit.h"

namespace belmiq {

IosCallKit& IosCallKit::instance() {
    static IosCallKit callKit;
    return callKit;
}

} // namespace belmiq
