#pragma once

#include "tools/devserver/demo_state.h"

#include <QString>

namespace belmiq::devserver {

// Where a member stands among the community's roles. The owner stands above every role and
// member; anyone else manages only roles below their highest one and moderates only members
// whose highest role is below it, so a right cannot be turned against those who rank higher.
bool ownsCommunity(const DemoState& demo, const QString& userId);
// The highest position among the member's ranked roles; -1 for a member who holds none.
qint64 highestRolePosition(const DemoState& demo, const QString& userId);
bool outranksRole(const DemoState& demo, const QString& actorId, const Json& role);
bool outranksMember(const DemoState& demo, const QString& actorId, const QString& targetId);

} // namespace belmiq::devserver
