/*
 * Decides per server whether a hosting check may start, from three records: answered, in flight
 * and retry time. mayAsk only reads them; the caller sets the in-flight mark, reports failed or
 * answered, and clears the mark itself, since neither report touches it.
 */
#include "features/home/services/hosting_check_gate.h"

namespace belmiq {

bool HostingCheckGate::mayAsk(const QString& serverId, qint64 nowMs) const {
    if (_answered.contains(serverId) || _inFlight.contains(serverId))
        return false;
    const auto retryAt = _retryAtMs.constFind(serverId);
    // The limit is exclusive: after a failure at 1000 ms, 31000 is still refused and 31001 is
    // allowed.
    return retryAt == _retryAtMs.constEnd() || nowMs > *retryAt;
}

void HostingCheckGate::setInFlight(const QString& serverId, bool inFlight) {
    if (inFlight)
        _inFlight.insert(serverId);
    else
        _inFlight.remove(serverId);
}

void HostingCheckGate::failed(const QString& serverId, qint64 nowMs, bool notFound) {
    if (notFound)
        answered(serverId);
    else
        _retryAtMs.insert(serverId, nowMs + kRetryAfterMs);
}

void HostingCheckGate::answered(const QString& serverId) {
    _answered.insert(serverId);
    _retryAtMs.remove(serverId);
}

void HostingCheckGate::reset() {
    _answered.clear();
    _retryAtMs.clear();
}

} // namespace belmiq
