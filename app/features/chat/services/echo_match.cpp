/*
 * Pairs a message from the server with the optimistic row it replaces. OptimisticMessageIndex
 * keeps the temporary ids and turns them into sorted row indexes, which findEchoOf() walks from
 * the oldest row, returning the first that fits. Two equal texts sent in a row are thus settled in
 * list order.
 */
#include "features/chat/services/echo_match.h"

#include <algorithm>

namespace belmiq {

bool isTemporaryMessageId(const QString& id) {
    return id.startsWith(QLatin1String("temp_"));
}

int findEchoOf(const QList<ChatMessage>& messages, const QList<qsizetype>& candidates,
               const ChatMessage& incoming, const QDateTime& now, const SendStartLookup& sendStartedAt) {
    for (const qsizetype i : candidates) {
        const ChatMessage& candidate = messages[i];
        if (!isTemporaryMessageId(candidate.id) || candidate.authorId != incoming.authorId ||
            candidate.content != incoming.content)
            continue;
        // Addresses are compared only when both sides have one; an attachment on one side alone
        // does not rule out the match.
        if (candidate.hasAttachment() && incoming.hasAttachment() &&
            *candidate.attachmentUrl != *incoming.attachmentUrl)
            continue;
        const std::optional<QDateTime> created = candidate.createdAtDt();
        if (!created)
            continue;
        QDateTime since = *created;
        if (sendStartedAt)
            if (const std::optional<QDateTime> started = sendStartedAt(candidate.id);
                started && *started > since)
                since = *started;
        // Created at 12:00:00, started at 12:00:20, echoed at 12:00:55: 35 s since the start is
        // within the 40 s window, though 55 s since creation is not.
        if (since.msecsTo(now) < kEchoWindowMs)
            return int(i);
    }
    return -1;
}

void OptimisticMessageIndex::reset(const QList<ChatMessage>& messages) {
    _ids.clear();
    for (const ChatMessage& message : messages)
        if (isTemporaryMessageId(message.id))
            _ids.append(message.id);
}

QList<qsizetype> OptimisticMessageIndex::indexes(const std::function<qsizetype(const QString&)>& indexOf) {
    QList<qsizetype> held;
    _ids.removeIf([&](const QString& id) {
        const qsizetype index = indexOf(id);
        if (index >= 0)
            held.append(index);
        return index < 0;
    });
    std::sort(held.begin(), held.end());
    return held;
}

} // namespace belmiq
