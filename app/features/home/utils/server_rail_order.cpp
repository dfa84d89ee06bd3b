/*
 * Orders the rail's servers and works out where a dragged one lands. A drop becomes an index
 * through tileDropIndex or gapDropIndex, both counted without the dragged server, which is how
 * moveServer reads its index. The functions return new values and leave the caller's lists as they
 * were.
 */
#include "features/home/utils/server_rail_order.h"

#include <algorithm>

namespace belmiq {

QList<Server> railOrder(QList<Server> servers) {
    std::stable_sort(servers.begin(), servers.end(), [](const Server& a, const Server& b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.id < b.id;
    });
    return servers;
}

bool sameServerOrder(const QList<Server>& a, const QList<Server>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id)
            return false;
    return true;
}

QList<Server> moveServer(const QList<Server>& servers, const QString& serverId, qsizetype index) {
    const auto found = std::find_if(servers.begin(), servers.end(), [&](const Server& s) { return s.id == serverId; });
    if (found == servers.end())
        return servers;
    QList<Server> moved = servers;
    const Server dragged = *found;
    moved.removeAt(found - servers.begin());
    // Moving A to 1 in [A, B, C] first leaves [B, C], then gives [B, A, C] with positions 0, 1, 2.
    moved.insert(std::clamp<qsizetype>(index, 0, moved.size()), dragged);
    for (qsizetype i = 0; i < moved.size(); ++i)
        moved[i] = moved[i].copyWith({.position = qint64(i)});
    return moved;
}

std::optional<Server> movedOpenServer(const std::optional<Server>& open, const QList<Server>& servers) {
    if (!open)
        return std::nullopt;
    for (const Server& server : servers) {
        if (server.id != open->id)
            continue;
        // The first server with the open id settles the answer; later duplicates are not looked
        // at.
        if (server.apiUrl == open->apiUrl)
            return std::nullopt;
        return server;
    }
    return std::nullopt;
}

qsizetype tileDropIndex(const QList<Server>& others, const QString& targetId, bool after) {
    const auto target = std::find_if(others.begin(), others.end(), [&](const Server& s) { return s.id == targetId; });
    // An unknown target counts as the end of the list, and one past it with `after`; the clamp in
    // moveServer brings that back to the end.
    return (target - others.begin()) + (after ? 1 : 0);
}

qsizetype gapDropIndex(const QList<std::optional<qreal>>& middles, qreal dropY) {
    for (qsizetype i = 0; i < middles.size(); ++i)
        if (middles[i] && dropY <= *middles[i])
            return i;
    return middles.size();
}

} // namespace belmiq
