/*
 * Keeps a vertical list of server tiles in step with the given order and runs the drag that
 * reorders them. Signals of the tiles lead to startDrag, moveDrag and endDrag, which share
 * _dragged, the floating _ghost picture and the current _hint. A drop only reports an index
 * through serverDropped; the column does not move the tile itself, so the new order has to come
 * back through setServers.
 */
#include "features/home/widgets/rail/server_tile_column.h"

#include "core/utils/platform/haptics.h"
#include "features/home/utils/server_rail_order.h"
#include "features/home/widgets/rail/server_tile.h"

#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace belmiq {

ServerTileColumn::ServerTileColumn(QWidget* parent) : QWidget(parent), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("rail_server_list"));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addStretch();
}

ServerTileColumn::~ServerTileColumn() {
    delete _ghost; // lives on the window, not here
}

void ServerTileColumn::setServers(const QList<Server>& order) {
    QHash<QString, ServerTile*> kept;
    for (ServerTile* tile : std::as_const(_tiles)) {
        // Every tile leaves the layout first, so that the insert position below equals the number
        // of tiles already placed and the trailing stretch stays last. removeWidget neither hides
        // nor deletes a tile.
        _layout->removeWidget(tile);
        kept.insert(tile->server().id, tile);
    }
    _tiles.clear();
    for (const Server& server : order) {
        // take() removes the tile from the map, so what is left after the loop belongs to servers
        // no longer in the order.
        ServerTile* tile = kept.take(server.id);
        if (tile) {
            tile->setServer(server);
        } else {
            tile = new ServerTile(server, this);
            connectTile(tile);
        }
        _layout->insertWidget(int(_tiles.size()), tile);
        tile->show();
        _tiles << tile;
    }
    for (ServerTile* gone : std::as_const(kept)) {
        if (gone == _dragged)
            cancelDrag(); // the dragged server left the list: nothing to drop
        delete gone;
    }
}

ServerTile* ServerTileColumn::tile(const QString& serverId) const {
    for (ServerTile* tile : _tiles)
        if (tile->server().id == serverId)
            return tile;
    return nullptr;
}

void ServerTileColumn::connectTile(ServerTile* tile) {
    connect(tile, &ServerTile::activated, this, [this, tile] { emit serverActivated(tile->server()); });
    connect(tile, &ServerTile::menuRequested, this,
            [this, tile](QPoint at) { emit serverMenuRequested(tile->server(), at); });
    connect(tile, &ServerTile::dragStarted, this, [this, tile](QPoint at) { startDrag(tile, at); });
    // Move and end carry no tile, as startDrag has stored it in _dragged.
    connect(tile, &ServerTile::dragMoved, this, &ServerTileColumn::moveDrag);
    connect(tile, &ServerTile::dragEnded, this, &ServerTileColumn::endDrag);
}

void ServerTileColumn::startDrag(ServerTile* tile, QPoint at) {
    _dragged = tile;
    Haptics::dragStarted();
    auto* ghost = new QLabel(window());
    ghost->setObjectName(QStringLiteral("rail_drag_ghost"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setAttribute(Qt::WA_TranslucentBackground);
    ghost->setPixmap(tile->dragImage());
    ghost->resize(tile->size());
    _ghost = ghost;
    // Places the ghost before it is shown. moveDrag needs both _dragged and _ghost, so they are
    // set above.
    moveDrag(at);
    ghost->show();
    ghost->raise();
    tile->setDragged(true);
}

void ServerTileColumn::moveDrag(QPoint at) {
    if (!_dragged)
        return;
    if (_ghost)
        _ghost->move(_ghost->parentWidget()->mapFromGlobal(at)); // top-left corner at the pointer
    ServerTile* target = dropTileAt(at);
    if (!target) {
        // Leaving a tile clears its hint; the gaps show none.
        setHint(std::nullopt);
        return;
    }
    // In a tile 56 tall, y 28 still means before and y 29 after.
    const bool after = target->mapFromGlobal(at).y() > target->height() / 2.0;
    setHint(DropHint{target->server().id, after});
}

void ServerTileColumn::endDrag(QPoint at) {
    if (!_dragged)
        return;
    const QString draggedId = _dragged->server().id;
    const QList<ServerTile*> others = othersThanDragged();
    QList<Server> otherServers;
    for (const ServerTile* other : others)
        otherServers << other->server();
    // Brings the hint up to the release point, since the last move may have been elsewhere; the
    // before or after choice below reads it.
    moveDrag(at);
    std::optional<qsizetype> index;
    if (ServerTile* target = dropTileAt(at)) {
        const bool after = _hint && _hint->serverId == target->server().id && _hint->after;
        index = tileDropIndex(otherServers, target->server().id, after);
    } else if (inDropArea(at)) {
        // The middles are global y values like at.y(), taken without the dragged tile so that they
        // match an index in the order without it.
        QList<std::optional<qreal>> middles;
        for (const ServerTile* other : others)
            middles << std::optional<qreal>(other->mapToGlobal(QPointF(0, other->height() / 2.0)).y());
        index = gapDropIndex(middles, at.y());
    }
    // Ends the drag only once the id and index are known, as it clears _dragged and _hint. The
    // signal follows last, so a receiver may call setServers at once.
    cancelDrag();
    if (index)
        emit serverDropped(draggedId, *index);
}

void ServerTileColumn::cancelDrag() {
    setHint(std::nullopt);
    delete _ghost;
    if (_dragged)
        _dragged->setDragged(false);
    _dragged = nullptr;
}

bool ServerTileColumn::inDropArea(QPoint at) const {
    return _dropArea && _dropArea->rect().contains(_dropArea->mapFromGlobal(at));
}

ServerTile* ServerTileColumn::dropTileAt(QPoint at) const {
    // Without a drop area this is false everywhere, and no drop is accepted.
    if (!inDropArea(at)) // a tile scrolled out of sight takes nothing
        return nullptr;
    for (ServerTile* tile : _tiles)
        if (tile != _dragged && tile->isVisible() && tile->rect().contains(tile->mapFromGlobal(at)))
            return tile;
    return nullptr;
}

void ServerTileColumn::setHint(std::optional<DropHint> hint) {
    if (hint == _hint)
        return;
    // Tiles are looked up by id because the hinted one may have left the list; a missing tile is
    // skipped.
    if (_hint)
        if (ServerTile* old = tile(_hint->serverId))
            old->setDropHint(std::nullopt);
    _hint = hint;
    if (_hint)
        if (ServerTile* now = tile(_hint->serverId))
            now->setDropHint(_hint->after);
}

QList<ServerTile*> ServerTileColumn::othersThanDragged() const {
    QList<ServerTile*> others = _tiles;
    others.removeAll(_dragged.data());
    return others;
}

} // namespace belmiq
