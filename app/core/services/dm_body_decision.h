#pragma once

#include "core/crypto/conversation_key_store.h"

#include <QString>

#include <optional>

namespace belmiq {

// What an outgoing direct message may carry besides its text.
enum class DmAttachmentKind { none, sealed, unsealed };

// Whether a message goes out sealed, plain or not at all. At most one field is set; none
// set means plain.
struct DmBodyDecision {
    std::optional<QString> blockedReason;
    std::optional<QString> changedPeerId;
    std::optional<ConvKeyReady> seal; // the key the body is sealed under

    bool isPlain() const { return !blockedReason && !changedPeerId && !seal; }
    static DmBodyDecision plain() { return {}; }
    static DmBodyDecision block(QString reason) { return {std::move(reason), std::nullopt, std::nullopt}; }
};

// The decision for a conversation's key state. `canBind` says whether both the sender's id
// and a client message id are known, without which a body cannot be sealed. A conversation
// known to be encrypted never gets a plain body: that becomes a block.
DmBodyDecision decideDmBody(const ConvKeyState& state, DmAttachmentKind attachment, bool knownEncrypted,
                            bool canBind);

} // namespace belmiq
