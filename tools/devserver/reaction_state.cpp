/*
 * Holds reactions, tips, polls and votes in memory, keyed by message or poll id, and turns them
 * into the JSON that is sent out. Counts, voters and the effective end of a poll are worked out at
 * each read instead of being stored, so they cannot drift from the votes.
 */
#include "tools/devserver/reaction_state.h"

#include "tools/devserver/http_helpers.h"

#include <QDateTime>

namespace belmiq::devserver {

void ReactionState::toggleReaction(const QString& messageId, const QString& emoji, const QString& userId) {
    QList<EmojiReactions>& list = reactions[messageId];
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].emoji != emoji)
            continue;
        // removeAll both tests and removes: 0 means the user was not listed and is added. An emoji
        // that loses its last user is dropped, so no entry has a count of 0.
        if (list[i].userIds.removeAll(userId) == 0)
            list[i].userIds.append(userId);
        else if (list[i].userIds.isEmpty())
            list.removeAt(i);
        return;
    }
    list.append({emoji, {userId}});
}

// A user has at most one tip per message. A second call takes it back whatever hat it names, so
// changing hats takes two calls.
bool ReactionState::toggleTip(const QString& messageId, const QString& userId, const std::optional<QString>& hatId) {
    QList<Tip>& list = tips[messageId];
    const qsizetype removed = list.removeIf([&](const Tip& tip) { return tip.userId == userId; });
    if (removed == 0)
        list.append({userId, hatId});
    return removed == 0;
}

Json ReactionState::reactionsOf(const QString& messageId) const {
    Json list = Json::array();
    for (const EmojiReactions& reaction : reactions.value(messageId))
        list.push_back({{"emoji", reaction.emoji}, {"count", reaction.userIds.size()}, {"user_ids", reaction.userIds}});
    return list;
}

Json ReactionState::tippersOf(const QString& messageId) const {
    Json list = Json::array();
    for (const Tip& tip : tips.value(messageId))
        list.push_back({{"user_id", tip.userId}, {"hat_id", tip.hatId ? Json(*tip.hatId) : Json()}});
    return list;
}

// Points into the polls array: do not keep it across adding or erasing a poll.
Json* ReactionState::poll(const QString& pollId) {
    for (Json& poll : polls)
        if (textMember(poll, "id") == pollId)
            return &poll;
    return nullptr;
}

Json* ReactionState::pollOfMessage(const QString& messageId) {
    for (Json& poll : polls)
        if (textMember(poll, "message_id") == messageId)
            return &poll;
    return nullptr;
}

QStringList ReactionState::votesOf(const QString& pollId, const QString& userId) const {
    return votes.value(pollId).value(userId);
}

// Ended by the flag or by time, the end moment included. Without a readable ends_at, only the flag
// ends a poll.
bool ReactionState::hasEnded(const Json& poll) const {
    if (poll.value("ended", false))
        return true;
    const QDateTime end = QDateTime::fromString(textMember(poll, "ends_at"), Qt::ISODateWithMs);
    return end.isValid() && end <= QDateTime::currentDateTimeUtc();
}

// Fills in a copy, leaving the stored poll as it is. With ballots a: [x] and b: [x, y], option x
// gets a count of 2 and y a count of 1.
Json ReactionState::pollJson(const Json& poll) const {
    Json result = poll;
    const QHash<QString, QStringList> ballots = votes.value(textMember(poll, "id"));
    for (Json& option : result["options"]) {
        QStringList voters;
        for (auto it = ballots.cbegin(); it != ballots.cend(); ++it)
            if (it->contains(textMember(option, "id")))
                voters << it.key();
        // QHash has no fixed iteration order; sorting keeps the answer stable.
        voters.sort();
        option["count"] = voters.size();
        option["voters"] = voters;
    }
    result["ended"] = hasEnded(poll);
    return result;
}

void ReactionState::forgetMessage(const QString& messageId) {
    reactions.remove(messageId);
    tips.remove(messageId);
    // The votes go first, because they are found through the poll's id and the erase invalidates
    // this pointer.
    if (const Json* poll = pollOfMessage(messageId)) {
        votes.remove(textMember(*poll, "id"));
        polls.erase(std::remove_if(polls.begin(), polls.end(),
                                   [&](const Json& each) { return textMember(each, "message_id") == messageId; }),
                    polls.end());
    }
}

} // namespace belmiq::devserver
