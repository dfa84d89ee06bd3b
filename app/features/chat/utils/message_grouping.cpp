/*
 * Decides which messages share an author header and which media-only messages are drawn together.
 * Grouping walks forward from a leader, which collects the attachments of the messages behind it
 * while those are marked hidden. attachmentGroupBounds widens a range until no group crosses its
 * edges, which a caller needs before grouping only part of the list.
 */
#include "features/chat/utils/message_grouping.h"

#include "core/utils/text/attachment_kind.h"

#include <algorithm>
#include <cstdlib>

namespace belmiq {

namespace {

constexpr qint64 kGroupingBlockGapSeconds = 5 * 60;
constexpr qint64 kGroupingAttachmentGroupSeconds = 30;

// The time has to be readable, because groupAttachments takes the value of createdAtDt without
// testing it again.
bool qualifiesForAttachmentGroup(const ChatMessage& message) {
    return message.hasAttachment() && isMediaOnlyContent(message.content) && message.createdAtDt().has_value();
}

} // namespace

bool drawsAuthorHeader(const ChatMessage& message) {
    if (message.content.startsWith(u"[tiphat"))
        return false;
    if (!message.isSystem)
        return true;
    return !message.hasAttachment() && !message.welcomeUserId;
}

bool startsAuthorBlock(const ChatMessage& message, const ChatMessage* previous) {
    if (!previous)
        return true;
    if (message.replyToId && !message.replyToId->isEmpty())
        return true;
    // A message after a tip or a welcome starts a block even for the same author, as the row above
    // shows no header to belong to.
    if (!drawsAuthorHeader(*previous))
        return true;
    if (message.authorId != previous->authorId)
        return true;
    if (message.createdAt.isEmpty() || previous->createdAt.isEmpty())
        return false;
    const std::optional<QDateTime> at = message.createdAtDt();
    const std::optional<QDateTime> before = previous->createdAtDt();
    // Times that are missing or cannot be read do not split a block; the author is the same by
    // now.
    if (!at || !before)
        return false;
    // Whole minutes: 5 min 59 s still counts as five.
    return before->secsTo(*at) / 60 > kGroupingBlockGapSeconds / 60;
}

AttachmentGroups groupAttachments(const QList<ChatMessage>& messages) {
    // An empty list gives the span 0 to -1, which counts as no messages.
    return groupAttachments(messages, MessageSpan{0, messages.size() - 1});
}

AttachmentGroups groupAttachments(const QList<ChatMessage>& messages, MessageSpan span) {
    const qsizetype count = std::max<qsizetype>(0, span.last - span.first + 1);
    AttachmentGroups groups;
    groups.grouped.resize(count);
    groups.hiddenInGroup.fill(false, count);
    for (qsizetype leader = 0; leader < count; ++leader) {
        const ChatMessage& first = messages[span.first + leader];
        if (groups.hiddenInGroup[leader] || !qualifiesForAttachmentGroup(first))
            continue;
        // Time is measured from the leader, not from the message before: with sends at 0, 20 and
        // 40 seconds, the second joins the first and the third leads a new group.
        const QDateTime leaderTime = *first.createdAtDt();
        for (qsizetype next = leader + 1; next < count; ++next) {
            const ChatMessage& candidate = messages[span.first + next];
            // Stops at the first message that does not fit instead of skipping it, so a group is
            // an unbroken run.
            if (candidate.authorId != first.authorId || !qualifiesForAttachmentGroup(candidate))
                break;
            // Cut to whole seconds toward zero before comparing.
            if (std::llabs(leaderTime.msecsTo(*candidate.createdAtDt()) / 1000) > kGroupingAttachmentGroupSeconds)
                break;
            // The leader's list holds only the attachments of the others; its own stays on its
            // message.
            groups.grouped[leader].append({candidate.attachmentUrl.value_or(QString()),
                                           candidate.attachmentKey, candidate.sealedAttachment});
            groups.hiddenInGroup[next] = true;
        }
    }
    return groups;
}

MessageSpan attachmentGroupBounds(const QList<ChatMessage>& messages, qsizetype from, qsizetype to) {
    // A group is a run of qualifying messages of one author; a span that starts and ends
    // outside such a run holds every group that touches it.
    const auto joined = [&](qsizetype earlier) {
        const ChatMessage& a = messages[earlier];
        const ChatMessage& b = messages[earlier + 1];
        // Time is left out on purpose of the range, since one change can shift all later groups of
        // a run. Sends at 0, 20, 40 and 60 seconds pair up as 0 with 20 and 40 with 60; without
        // the first, 20 pairs with 40 and 60 stands alone.
        return qualifiesForAttachmentGroup(a) && qualifiesForAttachmentGroup(b) && a.authorId == b.authorId;
    };
    // Cut to the list first, so a caller may pass one index beyond either end.
    MessageSpan span{std::max<qsizetype>(0, from), std::min(to, messages.size() - 1)};
    while (span.first > 0 && joined(span.first - 1))
        --span.first;
    while (span.last + 1 < messages.size() && joined(span.last))
        ++span.last;
    return span;
}

} // namespace belmiq
