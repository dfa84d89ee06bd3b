#pragma once

#include "core/utils/json.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

struct Server;

// A role of a community server: permission bits, a colour, an optional hat and icon.
struct Role {
    QString id;
    QString name;
    QString color;       // "#RRGGBB"; empty for none
    qint64 position = 0; // higher is more important
    qint64 permissions = 0;
    bool isDefault = false; // the role every member has
    std::optional<QString> hatId;
    std::optional<QString> iconUrl;
    std::optional<QString> createdAt;

    static Role fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const Role& other) const { return id == other.id; }
};

// A channel's override of the permission bits for one role or one member.
struct PermissionOverride {
    QString id;
    QString channelId;
    QString targetType; // "role" or "member"
    QString targetId;   // the role id or the member's user id
    qint64 allow = 0;
    qint64 deny = 0;

    static PermissionOverride fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;

    bool operator==(const PermissionOverride& other) const { return id == other.id; }
};

inline size_t qHash(const Role& role, size_t seed = 0) {
    return qHash(role.id, seed);
}
inline size_t qHash(const PermissionOverride& permissionOverride, size_t seed = 0) {
    return qHash(permissionOverride.id, seed);
}

// The icon of a member's highest role that has one.
struct RoleIcon {
    QString url;
    QString roleName;

    bool operator==(const RoleIcon&) const = default;
};

struct RoleColorCandidate {
    QString color;
    qint64 position = 0;
};

struct RoleIconCandidate {
    std::optional<QString> iconUrl;
    QString name;
    qint64 position = 0;
};

// The colour (untrimmed) of the first role with the greatest position among those whose
// colour is not blank; none when there is no such role.
std::optional<QString> highestRoleColorHex(const QList<RoleColorCandidate>& roles);
// The same choice over the trimmed icon URLs.
std::optional<RoleIcon> highestRoleIcon(const QList<RoleIconCandidate>& roles);
// From a JSON list of role objects ("icon_url", "name", "position"); elements of another
// shape and members of another type are passed over, never thrown on.
std::optional<RoleIcon> highestRoleIconOfMaps(const Json& roles);

// A role colour "#rrggbb", "rrggbb" or "aarrggbb"; none for anything else, which a name
// then ignores.
std::optional<QColor> roleColorOf(const QString& text);

// Role icons show on supercharged servers and on every self-hosted server.
bool roleIconsShown(const Server* server);

} // namespace belmiq
