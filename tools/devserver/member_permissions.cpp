/*
 * Adds up a user's permission bits afresh from the demo state at each call, so a changed role
 * counts from the next check on.
 */
#include "tools/devserver/member_permissions.h"

#include "tools/devserver/role_rank.h"

namespace belmiq::devserver {

qint64 memberPermissions(const DemoState& demo, const QString& userId) {
    if (ownsCommunity(demo, userId))
        return grant::all;
    qint64 bits = demo.everyonePermissions.value_or(grant::everyone);
    const Json member = demo.members.value(userId.toStdString(), Json::object());
    if (const auto roles = member.find("roles"); roles != member.end() && roles->is_array())
        for (const Json& role : *roles)
            if (role.is_object() && role.value("permissions", Json()).is_number_integer())
                bits |= role["permissions"].get<qint64>();
    return bits & grant::administrator ? grant::all : bits;
}

bool hasPermission(const DemoState& demo, const QString& userId, qint64 bit) {
    // With several bits in `bit`, all must be held: 0x6 against a member's 0x2 leaves 0x2, so the
    // answer is false.
    return (memberPermissions(demo, userId) & bit) == bit;
}

} // namespace belmiq::devserver
