/*
 * Reads direct conversations and their participants from JSON and writes them back under the same
 * keys. Conversation hands each list entry to Participant and the last message to DmMessage, so a
 * change to either of those formats also changes the conversation's own map. Times are kept as the
 * texts that came in; nothing here parses them.
 */
#include "core/models/conversation.h"

#include "core/models/record_reading.h"

namespace belmiq {

Participant Participant::fromJson(const Json& json) {
    const JsonReader r(json);
    Participant participant;
    participant.userId = r.text("user_id");
    participant.username = r.text("username");
    participant.displayName = r.optText("display_name");
    participant.avatarUrl = r.optText("avatar_url");
    participant.lastReadAt = r.optText("last_read_at");
    participant.joinedAt = r.text("joined_at");
    participant.status = r.optText("status");
    participant.lastSeen = r.optText("last_seen");
    return participant;
}

// The first six keys are written whether or not a value is set, while "status" and "last_seen" go
// through putIfSet.
Json Participant::toJson() const {
    Json json = {
        {"user_id", userId},
        {"username", username},
        {"display_name", nullable(displayName)},
        {"avatar_url", nullable(avatarUrl)},
        {"last_read_at", nullable(lastReadAt)},
        {"joined_at", joinedAt},
    };
    putIfSet(json, "status", status);
    putIfSet(json, "last_seen", lastSeen);
    return json;
}

QString Participant::toString() const {
    // Passing both values to one arg call fills the places in a single pass, so a "%2" inside an
    // id is not taken for a place.
    return QStringLiteral("Participant(userId: %1, username: %2)").arg(userId, username);
}

Conversation Conversation::fromJson(const Json& json) {
    const JsonReader r(json);
    Conversation conversation;
    conversation.id = r.text("id");
    conversation.isGroup = r.boolean("is_group");
    conversation.isSelf = r.boolean("is_self");
    conversation.name = r.optText("name");
    conversation.createdBy = r.text("created_by");
    conversation.createdAt = r.text("created_at");
    conversation.updatedAt = r.text("updated_at");
    conversation.participants = r.list<Participant>("participants", &Participant::fromJson);
    // lastMessage stays none when the reader yields no object, as for a conversation without
    // messages.
    if (const auto last = r.looseObject("last_message"))
        conversation.lastMessage = DmMessage::fromJson(last->json());
    conversation.unreadCount = r.integer("unread_count");
    conversation.e2eeSince = r.optText("e2ee_since");
    return conversation;
}

// "is_group" is written for both values but "is_self" only when true, so a round trip relies on
// fromJson reading the absent key as false.
Json Conversation::toJson() const {
    Json json = {{"id", id}, {"is_group", isGroup}};
    if (isSelf)
        json["is_self"] = true;
    json["name"] = nullable(name);
    json["created_by"] = createdBy;
    json["created_at"] = createdAt;
    json["updated_at"] = updatedAt;
    json["participants"] = jsonList(participants);
    if (lastMessage)
        json["last_message"] = lastMessage->toJson();
    json["unread_count"] = unreadCount;
    putIfSet(json, "e2ee_since", e2eeSince);
    return json;
}

// Only the last message changes. unreadCount and updatedAt keep their old values, so a caller for
// whom the new message counts as unread has to update them itself.
Conversation Conversation::copyWith(const DmMessage& newLastMessage) const {
    Conversation copy = *this;
    copy.lastMessage = newLastMessage;
    return copy;
}

QString Conversation::toString() const {
    return QStringLiteral("Conversation(id: %1, participants: %2)").arg(id, QString::number(participants.size()));
}

} // namespace belmiq
