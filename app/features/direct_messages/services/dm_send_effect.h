#pragma once

#include "core/services/dm_service.h"

#include <QString>

namespace belmiq {

// What a send's outcome does to the conversation view.
struct DmSendEffect {
    enum class Kind {
        stored,      // the server's copy replaces the optimistic one
        blockCode,   // a user block: the composer turns into the blocked state
        peerChanged, // the peer's identity changed: the key-change banner
        keyBlocked,  // this client refused: the blocked-encryption banner with the reason
        failed,      // refused for good (the server required encryption)
        retryable,   // a transport or server failure: offered for retry
    };
    Kind kind = Kind::failed;
    QString detail; // the block code, the changed peer, the reason or the error
    bool offersRetry() const { return kind == Kind::retryable; }
};

DmSendEffect dmSendEffectOf(const SendOutcome& outcome);

} // namespace belmiq
