#include "features/chat/services/new_message_sound_rule.h"

namespace belmiq {

bool NewMessageSoundRule::shouldRing(const QString& authorId, bool hasAttachment, qint64 nowMs) {
    const bool held = _lastAt && _lastAuthorId == authorId && nowMs - *_lastAt < kHoldMs;
    if (held) {
        if (hasAttachment)
            _lastAt = nowMs;
        return false;
    }
    if (hasAttachment) {
        _lastAuthorId = authorId;
        _lastAt = nowMs;
    } else {
        _lastAuthorId.clear();
        _lastAt.reset();
    }
    return true;
}

} // namespace belmiq
