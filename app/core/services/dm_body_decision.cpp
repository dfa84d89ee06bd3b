/*
 * Settles in two steps how a direct message may go out: the key state and the attachment give a
 * first answer, then a final check turns plain into a block where the conversation is known to be
 * encrypted.
 */
#include "core/services/dm_body_decision.h"

namespace belmiq {

namespace {

DmBodyDecision decideByKeyState(const ConvKeyState& state, DmAttachmentKind attachment, bool knownEncrypted,
                                bool canBind) {
    if (std::holds_alternative<ConvKeyNoPeer>(state))
        return DmBodyDecision::block(QStringLiteral("no one else is in this conversation"));
    if (std::holds_alternative<ConvKeyNotApplicable>(state) || std::holds_alternative<ConvKeyPeerNotReady>(state)) {
        if (attachment == DmAttachmentKind::sealed)
            return DmBodyDecision::block(QStringLiteral("sealed attachment, no conversation key"));
        return DmBodyDecision::plain();
    }
    if (const auto* changed = std::get_if<ConvKeyPeerChanged>(&state))
        return {std::nullopt, changed->peerId, std::nullopt};
    if (const auto* blocked = std::get_if<ConvKeyBlocked>(&state))
        return DmBodyDecision::block(blocked->reason);
    // The other states must have returned by now, because std::get throws on any but the ready
    // one. A state added to the variant needs its own branch above.
    const auto& ready = std::get<ConvKeyReady>(state);
    if (attachment == DmAttachmentKind::unsealed)
        return DmBodyDecision::block(QStringLiteral("plaintext attachment into an encrypted conversation"));
    if (!canBind)
        return knownEncrypted ? DmBodyDecision::block(QStringLiteral("no client_msg_id to bind"))
                              : DmBodyDecision::plain();
    return {std::nullopt, std::nullopt, ready};
}

} // namespace

DmBodyDecision decideDmBody(const ConvKeyState& state, DmAttachmentKind attachment, bool knownEncrypted,
                            bool canBind) {
    DmBodyDecision decision = decideByKeyState(state, attachment, knownEncrypted, canBind);
    // Catches the plain answers given for a peer that is not ready or a conversation where keys do
    // not apply, whatever the attachment.
    if (knownEncrypted && decision.isPlain())
        return DmBodyDecision::block(QStringLiteral("plaintext into an encrypted conversation"));
    return decision;
}

} // namespace belmiq
