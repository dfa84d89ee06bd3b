/*
 * Emits done once, setting the flag first so re-entrant calls return false.
 */
#include "core/api/completion.h"

namespace belmiq {

bool CompletionSignal::markDone() {
    if (_done)
        return false;
    _done = true;
    emit done();
    return true;
}

} // namespace belmiq
