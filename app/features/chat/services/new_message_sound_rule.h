#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// Whether a live message from someone else rings. After a message with an attachment, further
// messages of the same author stay silent until kHoldMs pass without another attachment
// message from them, so an album arriving as several messages rings once.
class NewMessageSoundRule {
public:
    static constexpr qint64 kHoldMs = 8000;

    // Decides for one message at monotonic time `nowMs` and remembers what the next one needs.
    bool shouldRing(const QString& authorId, bool hasAttachment, qint64 nowMs);

private:
    QString _lastAuthorId;
    std::optional<qint64> _lastAt;
};

} // namespace belmiq
