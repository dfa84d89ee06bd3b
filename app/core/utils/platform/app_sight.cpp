/*
 * Holds one process-wide visibility flag and emits inSightChanged only when a call actually
 * changes it.
 */
#include "core/utils/platform/app_sight.h"

#include <utility>

namespace belmiq {

AppSight& AppSight::instance() {
    static AppSight sight;
    return sight;
}

void AppSight::setInSight(bool inSight) {
    if (std::exchange(_inSight, inSight) != inSight)
        emit inSightChanged(inSight);
}

} // namespace belmiq
