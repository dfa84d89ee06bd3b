#pragma once

#include "core/utils/json.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace belmiq {

// The short profile of the other person that a friend row embeds.
struct FriendProfile {
    QString id;
    QString username;
    std::optional<QString> tag;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    QString status = QStringLiteral("offline");
    QString lastSeen; // empty when the server did not send it, which shows the friend offline
    std::optional<QString> statusMessage;

    static FriendProfile fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const FriendProfile& other) const { return id == other.id; }
};

// A row of the friend lists: friends, requests either way, blocked people.
struct Friend {
    QString id;
    QString userId;
    QString friendId;
    QString status; // the row's state as the core server names it
    QString createdAt;
    std::optional<FriendProfile> friendProfile; // "friend"

    static Friend fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    // The other person of the row as seen by `currentUserId`: the embedded profile's id when
    // set, else whichever side of the row is not the current user.
    QString otherPartyId(const QString& currentUserId) const;

    bool operator==(const Friend& other) const { return id == other.id; }
};

inline size_t qHash(const FriendProfile& profile, size_t seed = 0) {
    return qHash(profile.id, seed);
}
inline size_t qHash(const Friend& row, size_t seed = 0) {
    return qHash(row.id, seed);
}

} // namespace belmiq
