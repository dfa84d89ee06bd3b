#pragma once

#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

// Bots. As the core server: the developer's own bots (at most five), the public catalogue,
// secrets, hand-overs and the clans bots wear. As a community server: installing (with the
// manage-server right; the bot joins as a member, "member_updated"), uninstalling ("member_removed"),
// both with "bot_commands_updated", the installed bots' permissions and commands, an installed
// bot's "bot_presence" while its socket is up, and the interactions members start. One path
// serves both where they share it: DELETE "/bots/<id>" uninstalls a bot installed here and
// deletes the developer's bot otherwise; PATCH with only "permissions" is the community's.
void addBotRoutes(const RouteContext& context);

} // namespace belmiq::devserver
