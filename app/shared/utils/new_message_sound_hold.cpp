/*
 * Decides for each message whether it sounds, from the author and time of the last attachment.
 */
#include "shared/utils/new_message_sound_hold.h"

namespace belmiq {

bool NewMessageSoundHold::admit(const QString& authorId, bool hasAttachment, qint64 nowMs) {
    const bool held = _authorId == authorId && _atMs && nowMs - *_atMs < kHoldMs;
    if (held) {
        // Only an attachment renews the hold: after attachments at 0 and 5000 ms, a text at 12000
        // ms is silent and one at 13000 ms sounds.
        if (hasAttachment)
            _atMs = nowMs;
        return false;
    }
    if (hasAttachment) {
        _authorId = authorId;
        _atMs = nowMs;
    } else {
        _authorId.reset();
        _atMs.reset();
    }
    return true;
}

} // namespace belmiq
