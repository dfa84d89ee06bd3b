/*
 * Maps a send's outcome to one view effect by testing its fields in a fixed order, where the first
 * match wins.
 */
#include "features/direct_messages/services/dm_send_effect.h"

namespace belmiq {

DmSendEffect dmSendEffectOf(const SendOutcome& outcome) {
    using Kind = DmSendEffect::Kind;
    if (std::optional<QString> code = blockCodeOf(outcome.error.value_or(QString())))
        return {Kind::blockCode, *code};
    if (outcome.blocked && outcome.changedPeerId)
        return {Kind::peerChanged, *outcome.changedPeerId};
    // Reached only without a changed peer id, so the more specific banner above takes precedence.
    if (outcome.blocked)
        return {Kind::keyBlocked, outcome.error.value_or(QString())};
    if (outcome.message)
        return {Kind::stored, outcome.message->id};
    if (outcome.e2eeRequired)
        return {Kind::failed, QString()};
    return {Kind::retryable, outcome.error.value_or(QString())};
}

} // namespace belmiq
