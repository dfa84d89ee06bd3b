/*
 * Shows the home state as a column of stops and turns clicks, keys and drops into signals. Inputs
 * come in through setInputs, which sorts the servers, fills the tile column, sets the buttons and
 * ends in refreshTiles, where the tile states are derived. A change in the read-state service runs
 * refreshTiles alone, against the stored inputs. The rail holds the keyboard focus for its items
 * and marks the current one through _ring, a guarded pointer that turns null if the item is
 * destroyed.
 */
#include "features/home/widgets/rail/server_rail.h"

#include "core/constants/app_colors.h"
#include "core/services/read_state_service.h"
#include "core/theme/color_math.h"
#include "core/theme/theme_provider.h"
#include "core/utils/platform/haptics.h"
#include "features/home/utils/server_rail_order.h"
#include "features/home/widgets/rail/home_button.h"
#include "features/home/widgets/rail/rail_button.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/home/widgets/rail/server_tile_column.h"
#include "shared/widgets/app_mode_toggle.h"
#include "shared/widgets/plain_scroll_area.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace belmiq {

namespace {
constexpr int kModeBarHeight = 52;
constexpr int kAmberEdge = 3;
constexpr double kSelfHostedTint = 0.06;
} // namespace

ServerRailInputs railInputsOf(const HomeStateData& data, bool selfHosted) {
    ServerRailInputs inputs;
    inputs.servers = data.servers;
    // A server that is already selected wins over one being restored; with neither, the id stays
    // empty and no tile is marked.
    if (data.selectedServer)
        inputs.selectedServerId = data.selectedServer->id;
    else if (data.restoringServer && data.serverBeingRestored)
        inputs.selectedServerId = data.serverBeingRestored->id;
    // While a saved server is restored the state keeps home up behind the skeleton; the rail
    // already marks the server being opened.
    inputs.showHome = data.showHome && !data.restoringServer;
    inputs.showDiscover = data.showDiscover;
    inputs.dmUnreadTotal = data.dmUnreadTotal;
    inputs.kickedBanned = data.kickedBanned;
    inputs.selfHosted = selfHosted;
    return inputs;
}

// Members are built in the order the header declares them, and _scroll wraps _column, so _column
// must stay declared before it. The widgets made without a parent get the rail as theirs when the
// layout takes them.
ServerRail::ServerRail(ReadStateService& readState, QWidget* parent)
    : QWidget(parent),
      _readState(readState),
      _inset(new QWidget),
      _modeBar(new AppModeToggleBar(this)),
      _home(new HomeButton),
      _column(new ServerTileColumn),
      _scroll(plainScrollArea(_column)),
      _add(new RailButton(RailButton::Look::addServer)),
      _discover(new RailButton(RailButton::Look::discover)) {
    setObjectName(QStringLiteral("server_rail"));
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("server_rail"));

    auto* layout = new QVBoxLayout(this);
    // The amber edge line (transparent in core mode) and the divider take their own room.
    layout->setContentsMargins(kAmberEdge, 0, 1, 0);
    layout->setSpacing(0);
    _inset->setFixedHeight(0);
    _modeBar->setFixedHeight(kModeBarHeight);
    layout->addWidget(_inset);
    layout->addWidget(_modeBar);
    layout->addWidget(_home);
    // The stretch gives the list all the spare height, so a long list scrolls while the buttons
    // below stay in view.
    layout->addWidget(_scroll, 1);
    layout->addWidget(_add);
    layout->addWidget(_discover);

    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the column fills its background, so the ground painted by
    // paintEvent, with its self-hosted tint, shows between the tiles.
    _scroll->viewport()->setAutoFillBackground(false);
    _column->setAutoFillBackground(false);
    _column->setDropArea(_scroll->viewport());

    connect(_home, &RailItem::activated, this, &ServerRail::homeRequested);
    connect(_add, &RailItem::activated, this, &ServerRail::addServerRequested);
    connect(_discover, &RailItem::activated, this, &ServerRail::discoverRequested);
    connect(_column, &ServerTileColumn::serverActivated, this, &ServerRail::serverActivated);
    connect(_column, &ServerTileColumn::serverMenuRequested, this, &ServerRail::serverMenuRequested);
    connect(_column, &ServerTileColumn::serverDropped, this, &ServerRail::onServerDropped);
    connect(&_readState, &ReadStateService::changed, this, &ServerRail::refreshTiles);
    // The items are painted from palette colours too, so each stop needs its own repaint. Hidden
    // buttons are left out, as they paint when shown again.
    connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, this, [this] {
        update();
        for (RailItem* item : focusStops())
            item->update();
    });
    // Applies the default inputs, so the buttons and tiles have a defined state before the first
    // real call.
    setInputs(_inputs);
}

ServerRail::~ServerRail() = default;

void ServerRail::setInputs(const ServerRailInputs& inputs) {
    _inputs = inputs;
    _order = railOrder(inputs.servers);
    _column->setServers(_order);
    const bool core = !inputs.selfHosted;
    _home->setVisible(core);
    _discover->setVisible(core);
    // With showHome and showDiscover both true, the first argument is false while the second stays
    // true, and the discover button takes the selection.
    _home->setState(inputs.showHome && !inputs.showDiscover, inputs.showHome, inputs.dmUnreadTotal);
    _discover->setSelected(inputs.showDiscover);
    // Must follow the column and visibility changes, since focusStops reads both. A ring on the
    // home button, for example, is dropped when the rail turns self-hosted and that button is
    // hidden.
    if (_ring && !focusStops().contains(_ring.data()))
        showRing(nullptr);
    refreshTiles();
    update();
}

void ServerRail::setTopInset(int inset) {
    // A negative inset counts as none.
    _inset->setFixedHeight(std::max(0, inset));
}

void ServerRail::setVoiceChipFactory(VoiceChipFactory factory) {
    _voiceChipFactory = std::move(factory);
    // Forgetting the recorded activity and emptying the corners removes what the former factory
    // made, so the refresh asks the new one for every tile with activity. With an empty factory
    // the corners stay bare.
    _chipActivity.clear();
    for (ServerTile* tile : _column->tiles())
        tile->setCornerWidget(nullptr);
    refreshTiles();
}

ServerTile* ServerRail::tile(const QString& serverId) const {
    return _column->tile(serverId);
}

std::optional<TileVoiceActivity> ServerRail::voiceActivity(const QString& serverId) const {
    const auto presence = _inputs.voicePresenceByServer.constFind(serverId);
    // An unset voice server id compares unequal to any string, so it never counts as connected
    // here.
    const bool connectedHere = _inputs.voiceConnected && _inputs.voiceServerId == serverId;
    // A server without a presence entry passes no map at all, which keeps it distinct from one
    // whose map is empty. Missing channel names fall back to an empty map.
    return tileVoiceActivity(presence == _inputs.voicePresenceByServer.cend()
                                 ? std::nullopt
                                 : std::optional<VoicePresenceMap>(*presence),
                             _inputs.voiceChannelNamesByServer.value(serverId), _inputs.currentUserId, connectedHere);
}

void ServerRail::refreshTiles() {
    for (ServerTile* tile : _column->tiles()) {
        const Server& server = tile->server();
        // Built afresh for each tile, so a mark that no longer applies, such as the own-voice
        // badge after leaving a server, falls back to its default.
        ServerTileState state;
        // A server can stay selected in the inputs while home is open; its tile is then not
        // marked.
        state.selected = _inputs.selectedServerId == server.id && !_inputs.showHome;
        state.hasUnread = _readState.hasUnmutedUnreadForServer(server.apiUrl);
        const auto removal = _inputs.kickedBanned.constFind(server.id);
        // The pointer leads into the stored inputs and is valid only while that hash is unchanged;
        // a server without a removal record passes null.
        state.badge = tileBadge(removal == _inputs.kickedBanned.cend() ? nullptr : &*removal,
                                _readState.getTotalMentionsForServer(server.apiUrl), state.hasUnread);
        if (_inputs.voiceConnected && _inputs.voiceServerId == server.id)
            state.ownVoice = ownVoiceBadge(_inputs.ownVoice);
        tile->setState(state);
        refreshVoiceChip(tile);
    }
}

void ServerRail::refreshVoiceChip(ServerTile* tile) {
    if (!_voiceChipFactory)
        return;
    const QString& id = tile->server().id;
    const std::optional<TileVoiceActivity> activity = voiceActivity(id);
    const auto known = _chipActivity.constFind(id);
    // Equal activity is not enough to skip: the tile must also have a chip exactly when there is
    // activity. A tile whose corner is empty although its recorded activity is unchanged still
    // gets its chip.
    if (known != _chipActivity.cend() && *known == activity && (tile->cornerWidget() != nullptr) == activity.has_value())
        return;
    _chipActivity.insert(id, activity);
    // The chip now shown goes to the factory, which may reuse it; without activity the corner is
    // cleared and the factory is not called.
    tile->setCornerWidget(activity ? _voiceChipFactory(*activity, tile->cornerWidget()) : nullptr);
}

void ServerRail::onServerDropped(const QString& serverId, qsizetype index) {
    const QList<Server> reordered = moveServer(_order, serverId, index);
    // Dropping a tile back in its own place ends here, with no haptic and no signal, so nothing is
    // stored.
    if (sameServerOrder(reordered, _order))
        return;
    Haptics::dropped();
    _order = reordered;
    // The stored inputs take the new order as well, so they agree with what the column shows.
    _inputs.servers = reordered;
    _column->setServers(_order);
    refreshTiles();
    // Sent last, so a listener that answers with setInputs finds the rail already settled.
    emit serversReordered(reordered);
}

void ServerRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor amber = rivovurAmber();
    const QColor ground = _inputs.selfHosted ? blendOver(withAlpha(amber, kSelfHostedTint), AppColors::deepBackground())
                                             : AppColors::deepBackground();
    painter.fillRect(rect(), ground);
    const bool rtl = isRightToLeft();
    // At a width of 72 the amber edge covers x 0 to 2 and the divider x 71; right-to-left swaps
    // them to 69 to 71 and 0.
    if (_inputs.selfHosted)
        painter.fillRect(QRect(rtl ? width() - kAmberEdge : 0, 0, kAmberEdge, height()), amber);
    painter.fillRect(QRect(rtl ? 0 : width() - 1, 0, 1, height()), AppColors::dividerLight());
}

QList<RailItem*> ServerRail::focusStops() const {
    QList<RailItem*> stops;
    // isHidden is true only for a button that was itself hidden. isVisible would also be false
    // while the rail or its window is not shown, and the button would drop out of the list. The
    // stops are listed from top to bottom, the order moveRing steps through.
    if (!_home->isHidden())
        stops << _home;
    for (ServerTile* tile : _column->tiles())
        stops << tile;
    stops << _add;
    if (!_discover->isHidden())
        stops << _discover;
    return stops;
}

RailItem* ServerRail::focusedItem() const {
    return _ring.data();
}

void ServerRail::showRing(RailItem* item) {
    // The old ring is cleared first, so at most one item shows it.
    if (_ring)
        _ring->setFocusRing(false);
    _ring = item;
    if (!item)
        return;
    item->setFocusRing(true);
    // Only tiles lie inside the scroll area; the buttons are laid out beside it and need no
    // scrolling.
    if (auto* tile = qobject_cast<ServerTile*>(item))
        _scroll->ensureWidgetVisible(tile, 0, 0);
}

void ServerRail::moveRing(int step) {
    const QList<RailItem*> stops = focusStops();
    if (stops.isEmpty())
        return;
    const qsizetype at = _ring ? stops.indexOf(_ring.data()) : -1;
    // Without a ring, or with one no longer among the stops, Down starts at the first stop and Up
    // at the last. Otherwise the move stops at the ends without wrapping: with five stops, Down at
    // index 4 stays at 4.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : stops.size() - 1) : std::clamp<qsizetype>(at + step, 0, stops.size() - 1);
    showRing(stops[next]);
}

void ServerRail::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        moveRing(1);
        return;
    case Qt::Key_Up:
        moveRing(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Emitting the item's own signal sends the key along the same connections as a click.
        if (_ring)
            emit _ring->activated();
        return;
    case Qt::Key_Menu:
        // The cast gives null for a button or for no ring, so only server tiles open a menu. There
        // is no pointer position to use, so the tile's centre serves as the anchor.
        if (auto* tile = qobject_cast<ServerTile*>(_ring.data()))
            emit serverMenuRequested(tile->server(), tile->mapToGlobal(tile->tileRect().center().toPoint()));
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ServerRail::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A click focuses the rail too; only keyboard focus shows the ring at once.
    if (event->reason() == Qt::MouseFocusReason || _ring)
        return;
    // The ring starts on the selected server if it has a tile, otherwise on the first stop.
    RailItem* start = _inputs.selectedServerId ? tile(*_inputs.selectedServerId) : nullptr;
    if (!start && !focusStops().isEmpty())
        start = focusStops().first();
    showRing(start);
}

void ServerRail::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The ring goes with the focus, so the next keyboard entry starts again from the selected
    // server.
    showRing(nullptr);
}

} // namespace belmiq
