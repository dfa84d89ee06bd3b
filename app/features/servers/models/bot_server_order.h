#pragma once

#include "core/models/server.h"

#include <QHash>
#include <QList>
#include <QString>

namespace belmiq {

// The install check's answers by server id; a server without one is still being asked.
using BotInstallChecks = QHash<QString, bool>;

// 2 when the user may install bots there, 1 while asking, 0 when refused.
int botServerRank(const Server& server, const BotInstallChecks& checks);
// Allowed servers first, then pending, then refused; by lower-cased name within each.
QList<Server> orderBotServers(QList<Server> servers, const BotInstallChecks& checks);

} // namespace belmiq
