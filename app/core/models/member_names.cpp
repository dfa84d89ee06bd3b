/*
 * Picks a name from the global profile alone, whereas Member::effectiveName puts the server
 * nickname first.
 */
#include "core/models/member_names.h"

namespace belmiq {

QString memberProfileName(const Member& member) {
    if (member.profile) {
        if (member.profile->displayName && !member.profile->displayName->isEmpty())
            return *member.profile->displayName;
        if (!member.profile->username.isEmpty())
            return member.profile->username;
    }
    return QStringLiteral("User");
}

} // namespace belmiq
