#pragma once

#include "core/models/server.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace belmiq {

class ServerTile;

// The rail's scrolling column of server tiles in rail order, and the drags between them: a
// tile takes a drop from another tile before or after itself by the pointer's half; the drop
// area (the whole scrolling list) takes every other drop and places it by the tiles' middles.
class ServerTileColumn : public QWidget {
    Q_OBJECT
public:
    // The tile a drag is over and whether the drop lands after it.
    struct DropHint {
        QString serverId;
        bool after = false;
        bool operator==(const DropHint&) const = default;
    };

    explicit ServerTileColumn(QWidget* parent = nullptr);
    ~ServerTileColumn() override;

    // Shows `order`, keeping the tiles (and their eases) of servers it already shows.
    void setServers(const QList<Server>& order);
    const QList<ServerTile*>& tiles() const { return _tiles; }
    ServerTile* tile(const QString& serverId) const;

    // The widget whose area takes the drops that no tile takes.
    void setDropArea(QWidget* area) { _dropArea = area; }

signals:
    void serverActivated(const belmiq::Server& server);
    void serverMenuRequested(const belmiq::Server& server, QPoint globalPos);
    // A server was dropped to `index` of the rail order without it.
    void serverDropped(const QString& serverId, qsizetype index);

private:
    void connectTile(ServerTile* tile);
    void startDrag(ServerTile* tile, QPoint at);
    void moveDrag(QPoint at);
    void endDrag(QPoint at);
    void cancelDrag();
    bool inDropArea(QPoint at) const;
    // The tile under the pointer that takes the dragged server: any other tile.
    ServerTile* dropTileAt(QPoint at) const;
    void setHint(std::optional<DropHint> hint);
    QList<ServerTile*> othersThanDragged() const;

    QVBoxLayout* _layout;
    QList<ServerTile*> _tiles;
    QPointer<QWidget> _dropArea;
    QPointer<ServerTile> _dragged;
    QPointer<QLabel> _ghost;
    std::optional<DropHint> _hint;
};

} // namespace belmiq
