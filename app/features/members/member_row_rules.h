#pragma once

#include "core/utils/json.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

namespace belmiq {

// A member map's text at `key`, empty for anything else; whether its `key` is exactly true.
QString memberText(const Json& object, const char* key);
bool memberFlag(const Json& object, const char* key);

// What the signed-in user may do to members, from their permission bits: Administrator gives
// everything.
struct MemberRights {
    bool manageMembers = false;
    bool manageRoles = false;
    bool timeout = false;
    bool manageServer = false;

    bool operator==(const MemberRights&) const = default;
};
MemberRights memberRightsOf(qint64 permissions);

// Who a member row is, seen by the signed-in user.
struct MemberRowFacts {
    bool owner = false;
    bool self = false;
    bool bot = false;
};
MemberRowFacts memberRowFactsOf(const Json& member, const QString& signedInUserId);

bool canModerateRow(const MemberRowFacts& row, const MemberRights& rights);
bool canEditRolesOnRow(const MemberRowFacts& row, const MemberRights& rights);
bool canRemoveBotRow(const MemberRowFacts& row, const MemberRights& rights);
bool rowHasAMenu(const MemberRowFacts& row, const MemberRights& rights);

// The menu's entries by value ("profile", "nickname", "roles", "timeout", "kick", "ban",
// "remove_bot"), in order; empty when the row has no menu.
QStringList memberMenuEntries(const MemberRowFacts& row, const MemberRights& rights);

// The colour text of the member's highest coloured role (first listed among equals); none without.
std::optional<QString> highestRoleColorText(const Json& roles);
// The colour of the member's highest coloured role, made readable on the theme; none without.
std::optional<QColor> memberNameColor(const Json& roles);

} // namespace belmiq
