/*
 * Sorts servers by their check result and then by name, case aside; the stable sort keeps equal
 * names in the order received.
 */
#include "features/servers/models/bot_server_order.h"

#include <algorithm>

namespace belmiq {

int botServerRank(const Server& server, const BotInstallChecks& checks) {
    const auto found = checks.constFind(server.id);
    // No result yet ranks between true (2) and false (0), and higher ranks come first.
    if (found == checks.constEnd())
        return 1;
    return *found ? 2 : 0;
}

QList<Server> orderBotServers(QList<Server> servers, const BotInstallChecks& checks) {
    std::stable_sort(servers.begin(), servers.end(), [&checks](const Server& a, const Server& b) {
        const int rankA = botServerRank(a, checks);
        const int rankB = botServerRank(b, checks);
        if (rankA != rankB)
            return rankA > rankB;
        return a.name.toLower() < b.name.toLower();
    });
    return servers;
}

} // namespace belmiq
