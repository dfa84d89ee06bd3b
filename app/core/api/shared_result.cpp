#include "core/api/shared_result.h"

namespace belmiq {

bool SharedResultSignal::markDone() {
    if (_done)
        return false;
    _done = true;
    emit done();
    return true;
}

} // namespace belmiq
