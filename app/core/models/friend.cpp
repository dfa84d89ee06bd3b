/*
 * Reads and writes friend rows and the profile nested in them. A row links two users by id, and
 * either of them may be the one signed in, so otherPartyId works out which one to show.
 */
#include "core/models/friend.h"

#include "core/models/record_reading.h"

namespace belmiq {

FriendProfile FriendProfile::fromJson(const Json& json) {
    const JsonReader r(json);
    FriendProfile profile;
    profile.id = r.text("id");
    profile.username = r.text("username");
    profile.tag = r.optText("tag");
    profile.displayName = r.optText("display_name");
    profile.avatarUrl = r.optText("avatar_url");
    // The member's own initial value is passed as the default, so the fallback status is defined
    // in one place, the struct.
    profile.status = r.text("status", profile.status);
    profile.lastSeen = r.text("last_seen");
    profile.statusMessage = r.optText("status_message");
    return profile;
}

Json FriendProfile::toJson() const {
    Json json = {{"id", id}, {"username", username}};
    putIfSet(json, "tag", tag);
    json["display_name"] = nullable(displayName);
    json["avatar_url"] = nullable(avatarUrl);
    json["status"] = status;
    json["last_seen"] = lastSeen;
    putIfSet(json, "status_message", statusMessage);
    return json;
}

QString FriendProfile::toString() const {
    return QStringLiteral("FriendProfile(id: %1, username: %2)").arg(id, username);
}

Friend Friend::fromJson(const Json& json) {
    const JsonReader r(json);
    Friend row;
    row.id = r.text("id");
    row.userId = r.text("user_id");
    row.friendId = r.text("friend_id");
    row.status = r.text("status");
    row.createdAt = r.text("created_at");
    // The profile is optional; without it the row still has both user ids, which otherPartyId can
    // fall back on.
    if (const auto profile = r.looseObject("friend"))
        row.friendProfile = FriendProfile::fromJson(profile->json());
    return row;
}

Json Friend::toJson() const {
    Json json = {
        {"id", id}, {"user_id", userId}, {"friend_id", friendId}, {"status", status}, {"created_at", createdAt},
    };
    // The key is left out when there is no profile, rather than written as null.
    if (friendProfile)
        json["friend"] = friendProfile->toJson();
    return json;
}

QString Friend::toString() const {
    return QStringLiteral("Friend(id: %1, friendId: %2)").arg(id, friendId);
}

// The profile's id is preferred unless empty. Otherwise the row decides: with userId "a" and
// friendId "b", the current user "a" gets "b" and "b" gets "a". An id matching neither side also
// gets userId, so the caller should pass one of the two.
QString Friend::otherPartyId(const QString& currentUserId) const {
    if (friendProfile && !friendProfile->id.isEmpty())
        return friendProfile->id;
    return userId == currentUserId ? friendId : userId;
}

} // namespace belmiq
