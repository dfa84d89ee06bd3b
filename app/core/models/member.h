#pragma once

#include "core/models/role.h"
#include "core/models/user.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace belmiq {

// A member's timeout: no posting or reacting until `until`.
struct MemberTimeout {
    QDateTime until; // UTC
    QString reason;

    // From the member object's own "until" and "reason"; none for anything that is not a readable time.
    static std::optional<MemberTimeout> tryParse(const Json& json);

    // Zero once the end has passed.
    std::chrono::milliseconds remaining() const;
    bool hasExpired() const { return remaining() == std::chrono::milliseconds::zero(); }
    // Set by the server's automatic spam guard.
    bool isAutomatic() const { return reason == u"spam"; }
};

// A member of a community server with its roles and global profile.
struct Member {
    QString id;
    QString userId;
    std::optional<QString> nickname;
    std::optional<QString> avatarUrl; // the server avatar, possibly relative to the server
    QString joinedAt;
    QList<Role> roles;
    std::optional<QString> wornHatId; // the older per-server hat
    std::optional<User> profile;
    bool isOwner = false;
    bool isBot = false;
    bool botOnline = false;
    std::optional<MemberTimeout> timeout;

    static Member fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    // The nickname, else the profile's display name or username, else "User".
    QString effectiveName() const;
    // The server avatar resolved against the current community, else the profile's avatar.
    std::optional<QString> effectiveAvatarUrl() const;
    // The globally worn hat when the catalogue knows it, else the per-server hat of the roles.
    std::optional<QString> wornHat() const;

    bool operator==(const Member& other) const { return userId == other.userId; }
};

inline size_t qHash(const Member& member, size_t seed = 0) {
    return qHash(member.userId, seed);
}

// What a community server says about one member, merged into the member's profile.
struct CommunityMemberOverlay {
    std::optional<QString> nickname;
    std::optional<QString> avatarUrl; // possibly relative to the server
    bool isBot = false;
    bool botOnline = false;
};

// The per-server hat worn with `roles`: the roles' hats ordered by position, highest first;
// an empty `wornHatId` wears none, an offered one is worn, otherwise the first offered hat.
// The hat ids that the roles with a non-empty hat id grant, from the highest position down;
// ids are not checked against the catalogue and duplicates stay.
QStringList availableHats(const QList<Role>& roles);
std::optional<QString> legacyResolveWornHat(const QList<Role>& roles, const std::optional<QString>& wornHatId);

// The lower-case texts that mention `member`: nickname, the signed-in user's username, role names.
QStringList buildMentionPatterns(const Member& member, const std::optional<QString>& username);

} // namespace belmiq
