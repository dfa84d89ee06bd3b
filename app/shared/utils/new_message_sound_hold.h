#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// Keeps a burst of attachments quiet: after a message with an attachment, further messages of
// the same author stay silent until 8 s have passed since that author's last attachment. A
// message of anyone else sounds and, without an attachment, ends the hold.
class NewMessageSoundHold {
public:
    static constexpr qint64 kHoldMs = 8000;

    // Whether the message sounds; moves the hold on.
    bool admit(const QString& authorId, bool hasAttachment, qint64 nowMs);

private:
    std::optional<QString> _authorId;
    std::optional<qint64> _atMs;
};

} // namespace belmiq
