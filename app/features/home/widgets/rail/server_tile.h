#pragma once

#include "core/models/server.h"
#include "features/home/utils/rail_badges.h"
#include "features/home/widgets/rail/rail_item.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>

#include <optional>

namespace belmiq {

// How a tile looks apart from its server.
struct ServerTileState {
    bool selected = false;
    bool hasUnread = false; // unmuted unread activity
    TileBadge badge;
    std::optional<OwnVoiceBadge> ownVoice; // on the server the user's voice is connected to

    bool operator==(const ServerTileState&) const = default;
};

// One server of the rail: a row 56 tall holding the 48 square tile (icon or initial), the
// selection pill, the corner badges and the drop hint of a drag. A click opens the server, a
// right click or a long press asks for its menu, a vertical press-and-move drags it.
class ServerTile : public RailItem {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kTileSide = 48;
    static constexpr int kLongPressMs = 500;

    explicit ServerTile(Server server, QWidget* parent = nullptr);

    const Server& server() const { return _server; }
    void setServer(const Server& server);
    void setState(const ServerTileState& state);
    const ServerTileState& state() const { return _state; }
    int pillTarget() const { return int(_pill.target()); }

    // The top end corner's widget (the voice activity chip); the tile owns it, null removes it.
    void setCornerWidget(QWidget* widget);
    QWidget* cornerWidget() const { return _corner; }

    // While this tile is dragged it stays behind faded.
    void setDragged(bool dragged);
    // The line of a drag over this tile: on the top edge, on the bottom edge (`after`), or none.
    void setDropHint(std::optional<bool> after);
    std::optional<bool> dropHint() const { return _dropHint; }

    QRectF tileRect() const;
    // The tile as the pointer carries it during a drag.
    QPixmap dragImage();

signals:
    void menuRequested(QPoint globalPos);
    void dragStarted(QPoint globalPos);
    void dragMoved(QPoint globalPos);
    void dragEnded(QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintFace(QPainter& painter, const QRectF& box);
    void paintBadges(QPainter& painter, const QRectF& box);
    void placeCorner();
    void cancelLongPress();

    Server _server;
    ServerTileState _state;
    RailTween _pill;
    RailTween _fill; // 0: resting, 1: selected
    QPointer<QWidget> _corner;
    std::optional<bool> _dropHint;
    bool _dragged = false;
    bool _dragging = false;
    std::optional<QPoint> _pressAt; // global, of a left press that may become a drag
    int _longPress = 0;
};

} // namespace belmiq
