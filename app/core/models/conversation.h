#pragma once

#include "core/models/dm_message.h"
#include "core/utils/json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// One member of a direct conversation.
struct Participant {
    QString userId;
    QString username;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    std::optional<QString> lastReadAt;
    QString joinedAt;
    std::optional<QString> status;
    std::optional<QString> lastSeen;

    static Participant fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Participant& other) const { return userId == other.userId; }
};

// A one-to-one, group (isGroup) or notes-to-self (isSelf) conversation. Its map form is also
// how the home shell hands a conversation to the direct-message view.
struct Conversation {
    QString id;
    bool isGroup = false;
    bool isSelf = false;
    std::optional<QString> name; // a group's name
    QString createdBy;
    QString createdAt;
    QString updatedAt;
    QList<Participant> participants;
    std::optional<DmMessage> lastMessage;
    qint64 unreadCount = 0;
    std::optional<QString> e2eeSince; // set: known to be end-to-end encrypted since then

    static Conversation fromJson(const Json& json);
    Json toJson() const;
    Conversation copyWith(const DmMessage& newLastMessage) const;
    QString toString() const;

    bool operator==(const Conversation& other) const { return id == other.id; }
};

inline size_t qHash(const Participant& participant, size_t seed = 0) {
    return qHash(participant.userId, seed);
}
inline size_t qHash(const Conversation& conversation, size_t seed = 0) {
    return qHash(conversation.id, seed);
}

} // namespace belmiq
