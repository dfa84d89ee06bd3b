#pragma once

#include "core/models/server.h"

#include <QList>
#include <QString>

#include <optional>

namespace belmiq {

// The rail shows the servers by `position`, ties by id (plain text comparison).
QList<Server> railOrder(QList<Server> servers);

// Same length and the same server id at every place.
bool sameServerOrder(const QList<Server>& a, const QList<Server>& b);

// The list with the server of `serverId` moved to `index` (clamped to the list without it) and
// every position renumbered 0, 1, 2, ...; an unknown id gives the list untouched.
QList<Server> moveServer(const QList<Server>& servers, const QString& serverId, qsizetype index);

// The first server of the list with the open server's id when it is now reached at another
// address; none when there is no open server, it is gone, or its address is the same.
std::optional<Server> movedOpenServer(const std::optional<Server>& open, const QList<Server>& servers);

// Where a server dropped on the tile of `targetId` lands in `others` (the rail order without
// the dragged server): before that tile, or after it when `after`.
qsizetype tileDropIndex(const QList<Server>& others, const QString& targetId, bool after);

// Where a server dropped between tiles lands: the first tile whose middle is known and not
// above the drop (dropY <= middle), else the end. `middles` follows the rail order without the
// dragged server; a tile that is not laid out has none.
qsizetype gapDropIndex(const QList<std::optional<qreal>>& middles, qreal dropY);

} // namespace belmiq
