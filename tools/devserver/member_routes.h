#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// The community's members: the list, joining (by invite code, or with an empty code by link or
// from the directory), leaving, and the user's own nickname, server avatar and hat. Every member
// change, a join too, goes to all sockets as "member_updated"; a leave goes to the
// others as "member_removed" with the reason "leave".
void addMemberRoutes(const RouteContext& context);

// A member as the list answers it: the membership with its user id, member id and roles.
Json listedMember(const std::string& userId, const Json& membership);

} // namespace belmiq::devserver
