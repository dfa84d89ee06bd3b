/*
 * Empties the opted-in set before emitting cleared, so a directly connected slot that calls
 * contains gets false.
 */
#include "core/cache/link_preview_opt_ins.h"

namespace belmiq {

LinkPreviewOptIns& LinkPreviewOptIns::instance() {
    static LinkPreviewOptIns process;
    return process;
}

void LinkPreviewOptIns::clear() {
    _messageIds.clear();
    emit cleared();
}

void clearLinkPreviewOptIns() {
    LinkPreviewOptIns::instance().clear();
}

} // namespace belmiq
