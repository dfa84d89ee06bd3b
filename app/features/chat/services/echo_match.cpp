#include "features/chat/services/echo_match.h"

namespace belmiq {

bool isTemporaryMessageId(const QString& id) {
    return id.startsWith(QLatin1String("temp_"));
}

int findEchoOf(const QList<ChatMessage>& messages, const ChatMessage& incoming, const QDateTime& now,
               const SendStartLookup& sendStartedAt) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& candidate = messages[i];
        if (!isTemporaryMessageId(candidate.id) || candidate.authorId != incoming.authorId ||
            candidate.content != incoming.content)
            continue;
        if (candidate.hasAttachment() && incoming.hasAttachment() && *candidate.attachmentUrl != *incoming.attachmentUrl)
            continue;
        const std::optional<QDateTime> created = candidate.createdAtDt();
        if (!created)
            continue;
        QDateTime since = *created;
        if (sendStartedAt)
            if (const std::optional<QDateTime> started = sendStartedAt(candidate.id); started && *started > since)
                since = *started;
        if (since.msecsTo(now) < kEchoWindowMs)
            return int(i);
    }
    return -1;
}

} // namespace belmiq
