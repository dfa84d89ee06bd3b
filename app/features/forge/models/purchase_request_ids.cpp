/*
 * Looks up the request id pending for an item and makes one if there is none yet.
 */
#include "features/forge/models/purchase_request_ids.h"

#include "core/services/reward_service.h"

namespace belmiq {

QString PurchaseRequestIds::idFor(const QString& itemId) {
    auto pending = _pending.find(itemId);
    if (pending == _pending.end())
        pending = _pending.insert(itemId, newRequestId());
    return *pending;
}

} // namespace belmiq
