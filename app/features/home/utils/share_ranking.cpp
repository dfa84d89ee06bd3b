/*
 * Ranks share targets by how recently they were used. Both public functions first reduce the
 * recents to one newest time for each conversation, then let conversationTime choose between that
 * and the conversation's own dates. They differ in what becomes of a conversation without a time:
 * one drops it, the other sorts it as the epoch.
 */
#include "features/home/utils/share_ranking.h"

#include <QHash>
#include <algorithm>

namespace belmiq {

namespace {

using SentTo = QHash<QString, QDateTime>;

SentTo sentToConversations(const QList<RecentDestination>& recents) {
    SentTo sent;
    for (const RecentDestination& recent : recents) {
        if (recent.kind != RecentDestination::Kind::conversation)
            continue;
        // The lookup inserts an invalid time for a new id, which the validity test below then
        // replaces. Repeated shares to one conversation keep the latest time, whatever order the
        // recents come in.
        QDateTime& newest = sent[recent.id];
        if (!newest.isValid() || recent.at > newest)
            newest = recent.at;
    }
    return sent;
}

std::optional<QDateTime> conversationTime(const Conversation& conversation, const SentTo& sent) {
    // A recorded share wins even if the last message is newer.
    if (const auto found = sent.constFind(conversation.id); found != sent.constEnd())
        return *found;
    QString text;
    if (conversation.lastMessage && !conversation.lastMessage->createdAt.isEmpty())
        text = conversation.lastMessage->createdAt;
    else
        text = conversation.updatedAt;
    // Text that is empty or not an ISO date gives an invalid time, returned as none so that
    // callers can tell it from a real one.
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

} // namespace

QList<RankedShareTarget> rankShareDestinations(const QList<Conversation>& conversations,
                                               const QList<RecentDestination>& recents) {
    const SentTo sent = sentToConversations(recents);
    QList<RankedShareTarget> candidates;
    // Channel recents are added one by one without merging, so a channel listed twice appears
    // twice.
    for (const RecentDestination& recent : recents)
        if (recent.kind == RecentDestination::Kind::channel)
            candidates.append({std::nullopt, recent.serverId, recent.id, recent.at});
    for (const Conversation& conversation : conversations) {
        if (conversation.isSelf)
            continue;
        if (const std::optional<QDateTime> at = conversationTime(conversation, sent))
            candidates.append({conversation, QString(), QString(), *at});
    }
    // The stable sort keeps channels ahead of conversations when their times are equal, since they
    // were appended first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RankedShareTarget& a, const RankedShareTarget& b) { return a.at > b.at; });
    return candidates;
}

QList<Conversation> sortShareDms(const QList<Conversation>& conversations,
                                 const QList<RecentDestination>& recents) {
    const SentTo sent = sentToConversations(recents);
    QList<std::pair<QDateTime, Conversation>> timed;
    // The time is worked out once for each conversation and kept beside it, so the sort does not
    // parse dates in its comparisons.
    for (const Conversation& conversation : conversations)
        if (!conversation.isSelf)
            timed.append(
                {conversationTime(conversation, sent).value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)),
                 conversation});
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Conversation> sorted;
    for (const auto& [at, conversation] : timed)
        sorted.append(conversation);
    return sorted;
}

} // namespace belmiq
