/*
 * Holds one share for the process and emits changed() after the value has been updated, so
 * listeners reading current() see the new state.
 */
#include "core/services/pending_share_inbox.h"

namespace belmiq {

PendingShareInbox& PendingShareInbox::instance() {
    static PendingShareInbox process;
    return process;
}

void PendingShareInbox::set(PendingShare share) {
    if (share.isEmpty())
        return;
    _current = std::move(share);
    emit changed();
}

void PendingShareInbox::clear() {
    if (!_current)
        return;
    _current.reset();
    emit changed();
}

} // namespace belmiq
