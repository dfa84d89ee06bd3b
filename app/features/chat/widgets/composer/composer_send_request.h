#pragma once

#include <QString>

#include <optional>

namespace belmiq {

// What the composer asks its host to send.
struct ComposerSendRequest {
    // With custom emoji short names already turned into tokens.
    QString text;
    // The message replied to, while the reply bar shows.
    std::optional<QString> replyToMessageId;
    // The user chose to send an over-long text as a text file.
    bool asFile = false;
};

// The host's answer: whether it took the text. Only a taken text leaves the composer; a kept
// one (an upload runs, the session ended, the attachment list is full...) stays for the user.
// `sent` is taken as a message on its way: a command, a poll or a roll is only `taken`, and
// counts as no sent message for the rewards.
enum class ComposerSendVerdict { sent, taken, kept };

// The message a reply refers to, as the reply bar shows it.
struct ComposerReply {
    QString messageId;
    QString authorName;
    QString preview;
};

} // namespace belmiq
