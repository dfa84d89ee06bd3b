/*
 * Passes the unread state on to the one installed overlay. Without one the state is dropped, not
 * kept for an overlay installed later.
 */
#include "core/utils/platform/taskbar_badge.h"

namespace belmiq {

namespace {
TaskbarOverlay* installedOverlay = nullptr;
}

void setTaskbarOverlay(TaskbarOverlay* overlay) {
    installedOverlay = overlay;
}

void updateTaskbarBadge(bool show) {
    if (installedOverlay)
        installedOverlay->setOverlayShown(show);
}

void resetTaskbarBadge() {
    updateTaskbarBadge(false);
}

} // namespace belmiq
