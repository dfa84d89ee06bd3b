/*
 * Ranks members and roles by the integer in a role's "position", with the owner tested apart from
 * those numbers. A member's rank comes from the role copies in their own record.
 */
#include "tools/devserver/role_rank.h"

#include "tools/devserver/http_helpers.h"

#include <algorithm>

namespace belmiq::devserver {

namespace {

// A role without a position ranks below every ranked one.
qint64 positionOf(const Json& role) {
    // value() throws on anything but an object, hence the test before it.
    const Json position = role.is_object() ? role.value("position", Json()) : Json();
    return position.is_number_integer() ? position.get<qint64>() : -1;
}

} // namespace

bool ownsCommunity(const DemoState& demo, const QString& userId) {
    for (const Json& server : demo.servers)
        if (textMember(server, "id") == demo.communityServerId)
            return textMember(server, "owner_id") == userId;
    return false;
}

qint64 highestRolePosition(const DemoState& demo, const QString& userId) {
    qint64 highest = -1;
    const auto member = demo.members.find(userId.toStdString());
    if (member == demo.members.end() || !member->is_object())
        return highest;
    if (const auto roles = member->find("roles"); roles != member->end() && roles->is_array())
        for (const Json& role : *roles)
            highest = std::max(highest, positionOf(role));
    return highest;
}

// Strictly below: an actor whose highest position is 3 reaches a role at 2 but not one at 3.
bool outranksRole(const DemoState& demo, const QString& actorId, const Json& role) {
    return ownsCommunity(demo, actorId) || positionOf(role) < highestRolePosition(demo, actorId);
}

bool outranksMember(const DemoState& demo, const QString& actorId, const QString& targetId) {
    // Tested first, so nobody outranks the owner, not even the owner.
    if (ownsCommunity(demo, targetId))
        return false;
    if (ownsCommunity(demo, actorId))
        return true;
    const qint64 target = highestRolePosition(demo, targetId);
    // A target at -1 passes even for an actor at -1, while two members at 3 do not outrank each
    // other.
    return target < 0 || highestRolePosition(demo, actorId) > target;
}

} // namespace belmiq::devserver
