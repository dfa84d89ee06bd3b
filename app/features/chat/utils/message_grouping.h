#pragma once

#include "core/models/chat_message.h"

#include <QList>

namespace belmiq {

// Whether the message draws the author line (avatar and name): tip-hat rows and welcome or
// attachment system messages do not.
bool drawsAuthorHeader(const ChatMessage& message);

// Whether `message` opens a new author block after `previous` (the message just before it in
// time): no previous one, a reply, a previous row without header, another author, or more than
// five whole minutes between the two.
bool startsAuthorBlock(const ChatMessage& message, const ChatMessage* previous);

// An attachment of a later message drawn inside an earlier message's bubble.
struct GroupedAttachment {
    QString url;
    std::optional<QString> attachmentKey;
    std::optional<AttachmentRef> sealedAttachment; // see ChatMessage

    bool operator==(const GroupedAttachment&) const = default;
};

// How consecutive media-only messages of one author sent within 30 s of the run's first
// message (the leader) merge into the leader's bubble, for `messages` oldest first.
struct AttachmentGroups {
    QList<QList<GroupedAttachment>> grouped; // per message: what its bubble shows besides its own
    QList<bool> hiddenInGroup;               // per message: collected by an earlier leader
};
// Messages [first, last] of a list, by index.
struct MessageSpan {
    qsizetype first = 0;
    qsizetype last = -1;
};

AttachmentGroups groupAttachments(const QList<ChatMessage>& messages);
// The same for the messages of a span only, indexed from its first message.
AttachmentGroups groupAttachments(const QList<ChatMessage>& messages, MessageSpan span);

// The smallest span around [from, to] that no attachment group crosses, so that grouping it
// alone gives what grouping the whole list gives for its messages.
MessageSpan attachmentGroupBounds(const QList<ChatMessage>& messages, qsizetype from, qsizetype to);

} // namespace belmiq
