#pragma once

#include "core/models/replace.h"
#include "core/utils/json.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace belmiq {

// A community server with its discovery listing, counters and the user's membership data.
struct Server {
    QString id;
    QString ownerId;
    QString name;
    QString slug; // used by join links
    std::optional<QString> description;
    std::optional<QString> iconUrl;
    std::optional<QString> bannerUrl;
    QString apiUrl; // base URL of the community server's API
    bool isPublic = false;
    bool publicListingBanned = false;
    std::optional<bool> isPublicEffective;
    QStringList tags;
    std::optional<QString> category;
    std::optional<qint64> joinMemberCap;
    qint64 memberCount = 0;
    bool online = false;
    std::optional<qint64> onlineCount;
    std::optional<qint64> voiceCount;
    std::optional<QString> createdAt;
    bool isOfficial = false;
    std::optional<QString> tier;
    bool supercharged = false;
    std::optional<QString> clanTag;
    // Membership: only the user's own server list carries these.
    qint64 position = 0;
    std::optional<QString> lastChannelId;
    std::optional<QString> joinedAt;

    struct Changes {
        Replace<QString> clanTag = {};
        Replace<QString> joinedAt = {};
        Replace<QString> lastChannelId = {};
        std::optional<qint64> position = {};
        std::optional<bool> supercharged = {};
    };

    static Server fromJson(const Json& json);
    Json toJson() const;
    Server copyWith(const Changes& changes) const;
    // A copy with the membership data of `other` (the same server from the user's list).
    Server withMembershipOf(const Server& other) const;
    QString toString() const;

    bool operator==(const Server& other) const { return id == other.id; }
};

// A channel category of a community server.
struct Category {
    QString id;
    QString name;
    qint64 position = 0;
    std::optional<QString> createdAt;

    static Category fromJson(const Json& json);
    Json toJson() const;
    Category copyWith(qint64 newPosition) const;
    QString toString() const;

    bool operator==(const Category& other) const { return id == other.id; }
};

struct Invite {
    QString id;
    QString code; // used in invite links
    QString createdBy;
    std::optional<qint64> maxUses; // none: unlimited
    qint64 uses = 0;
    std::optional<QString> expiresAt; // none: never expires
    QString createdAt;

    static Invite fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Invite& other) const { return id == other.id; }
};

struct Ban {
    QString id;
    QString userId;
    std::optional<QString> reason;
    QString bannedBy;
    QString createdAt;

    static Ban fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Ban& other) const { return id == other.id; }
};

inline size_t qHash(const Server& server, size_t seed = 0) {
    return qHash(server.id, seed);
}
inline size_t qHash(const Category& category, size_t seed = 0) {
    return qHash(category.id, seed);
}
inline size_t qHash(const Invite& invite, size_t seed = 0) {
    return qHash(invite.id, seed);
}
inline size_t qHash(const Ban& ban, size_t seed = 0) {
    return qHash(ban.id, seed);
}

} // namespace belmiq
