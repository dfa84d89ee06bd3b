#include "core/cache/link_preview_opt_ins.h"

namespace belmiq {

LinkPreviewOptIns& LinkPreviewOptIns::instance() {
    static LinkPreviewOptIns process;
    return process;
}

void clearLinkPreviewOptIns() {
    LinkPreviewOptIns::instance().clear();
}

} // namespace belmiq
