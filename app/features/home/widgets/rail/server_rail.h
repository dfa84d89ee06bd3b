#pragma once

#include "core/models/server.h"
#include "features/home/models/home_state.h"
#include "features/home/utils/rail_badges.h"
#include "features/home/utils/tile_voice_activity.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace belmiq {

class AppModeToggleBar;
class HomeButton;
class RailButton;
class RailItem;
class ReadStateService;
class ServerTile;
class ServerTileColumn;

// What the rail shows, as the home shell holds it.
struct ServerRailInputs {
    QList<Server> servers; // any order: the rail sorts them itself
    std::optional<QString> selectedServerId;
    bool showHome = true;
    bool showDiscover = false;
    qint64 dmUnreadTotal = 0;
    QHash<QString, RemovalRecord> kickedBanned;
    bool selfHosted = false;

    // Voice: the user's own connection, and who is in the voice channels of each server.
    std::optional<QString> currentUserId;
    bool voiceConnected = false;
    std::optional<QString> voiceServerId;
    OwnVoiceFlags ownVoice;
    QHash<QString, VoicePresenceMap> voicePresenceByServer;
    QHash<QString, TextMap> voiceChannelNamesByServer;
};

// The fields of the home state the rail shows; voice stays at its defaults for the caller.
ServerRailInputs railInputsOf(const HomeStateData& data, bool selfHosted);

// The narrow column at the start of the signed-in window: the mode switch, the home button
// (core mode), the user's servers in rail order, the add-server and discover (core mode)
// buttons. Every user action is a signal; a drop of a dragged tile shows the new order at
// once and reports it for storing. Unread marks follow the read-state service.
class ServerRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 72;

    // Builds the chip of a tile's top end corner for the server's voice activity; called only
    // when that activity changes, with the chip the tile shows (or none). It may change that chip
    // in place and give it back; any other widget it gives replaces it.
    using VoiceChipFactory = std::function<QWidget*(const TileVoiceActivity& activity, QWidget* shown)>;

    explicit ServerRail(ReadStateService& readState, QWidget* parent = nullptr);
    ~ServerRail() override;

    void setInputs(const ServerRailInputs& inputs);
    // The window's top system inset, kept free above everything.
    void setTopInset(int inset);
    void setVoiceChipFactory(VoiceChipFactory factory);

    // The servers as shown, in rail order.
    const QList<Server>& order() const { return _order; }
    ServerTile* tile(const QString& serverId) const;
    HomeButton* homeButton() const { return _home; }
    RailButton* addServerButton() const { return _add; }
    RailButton* discoverButton() const { return _discover; }
    std::optional<TileVoiceActivity> voiceActivity(const QString& serverId) const;
    // The stop the keyboard ring is on, or null.
    RailItem* focusedItem() const;

signals:
    void homeRequested();
    void discoverRequested();
    void addServerRequested();
    void serverActivated(const belmiq::Server& server);
    void serverMenuRequested(const belmiq::Server& server, QPoint globalPos);
    // A drop changed the order: every position renumbered, shown already; the shell stores it.
    void serversReordered(const QList<belmiq::Server>& order);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refreshTiles();
    void refreshVoiceChip(ServerTile* tile);
    void onServerDropped(const QString& serverId, qsizetype index);
    QList<RailItem*> focusStops() const;
    void moveRing(int step);
    void showRing(RailItem* item);

    ReadStateService& _readState;
    ServerRailInputs _inputs;
    QList<Server> _order;
    VoiceChipFactory _voiceChipFactory;
    QHash<QString, std::optional<TileVoiceActivity>> _chipActivity;

    QWidget* _inset;
    AppModeToggleBar* _modeBar;
    HomeButton* _home;
    ServerTileColumn* _column;
    QScrollArea* _scroll;
    RailButton* _add;
    RailButton* _discover;
    QPointer<RailItem> _ring;
};

} // namespace belmiq
