/*
 * Shows the running world game in two forms: on a wide area a map with a column beside it, on a
 * narrow one a map with floating panels. The controller holds the game; its changed signal leads
 * to onWorld(), which syncs the order picker, starts animations, rebuilds the panels and then
 * places them. Between changes a one-second clock rewrites the countdown texts, a fast ticker
 * repaints while something flashes, and a one-shot timer repaints marches at a pace that fits the
 * zoom. Orders travel back from the picker and the buttons to the controller as spawned tasks.
 * Both forms are kept filled, so a resize only has to place them anew.
 */
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"

#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/follow_palette.h"
#include "core/theme/theme_provider.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/servers/providers/server_providers.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/games/marble_world/client/world_texts.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_actions.h"
#include "features/voice/widgets/marble_world/marble_hud.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/marble_world_clan_ways.h"
#include "features/voice/widgets/marble_world/marble_world_ranking_sheet.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/marble_world/world_map_view.h"
#include "shared/hats/hat_bonus.h"
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/weapons/weapon_catalog.h"
#include "shared/widgets/confirm_dialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace belmiq {

using namespace marble_world_widgets;
using std::chrono::milliseconds;

namespace {

// About 62 repaints a second, used only while flashing() holds.
constexpr qint64 kFrameMs = 16;

// A label in the theme colour `color` gives, restyled when the theme changes.
QLabel* text(const QString& value, QColor (*color)(), QWidget* parent, const QString& key = {},
             int weight = 400) {
    // `color` is a function and not a colour, so the palette is asked again at each restyle; a
    // colour passed by value would stay with the old theme.
    auto* label = new QLabel(value, parent);
    if (!key.isEmpty())
        label->setObjectName(key);
    followPalette(label, [label, color, weight] {
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(css(color())).arg(weight));
    });
    return label;
}

QSet<qint64> toSet(const std::vector<qint64>& cities) {
    return QSet<qint64>(cities.begin(), cities.end());
}

milliseconds until(const QDateTime& at, const QDateTime& now) {
    // Goes negative once `at` has passed: ten seconds before gives 10000 ms, two seconds after
    // gives -2000 ms.
    return milliseconds(now.msecsTo(at));
}

// Replaces every child of a container's layout.
void clearLayout(QLayout* layout) {
    // Taking an item out does not remove its widget from the screen, so widgets are deleted as
    // well. deleteLater() is used because a rebuild can start from a signal of one of these very
    // widgets, which must survive until its handler returns.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is the layout itself, so this frees it. It has to be
        // emptied first, since deleting a layout leaves its widgets behind.
        delete item;
    }
}

} // namespace

// Pointers to the widgets of both forms, owned by their Qt parents and not by this struct. The
// plain pointers are set once in the constructor and stay valid as long as the view; what
// refreshPanels() builds and throws away is held in QPointer, which turns null when the widget
// goes.
struct VoiceMarbleWorldView::Parts {
    // Wide form.
    QScrollArea* side = nullptr;
    // The content of `side`, which scrolls when the panels are taller than the view.
    QWidget* column = nullptr;
    QLabel* gameLine = nullptr;
    QWidget* mePanel = nullptr;
    QVBoxLayout* meLayout = nullptr;
    QWidget* standings = nullptr;
    QVBoxLayout* standingsLayout = nullptr;
    QWidget* top = nullptr;
    QVBoxLayout* topLayout = nullptr;
    QWidget* wideBar = nullptr;
    MarbleActionBar* wideActions = nullptr;
    // A child of the map like wideBar, so its position counts from the map's corner.
    WorldZoomButtons* zoom = nullptr;
    // Phone form.
    MarbleHudPanel* topBar = nullptr;
    QLabel* phoneClock = nullptr;
    QWidget* phoneChipHolder = nullptr;
    QHBoxLayout* phoneChipLayout = nullptr;
    MarbleHudLentSlot* trailing = nullptr;
    QToolButton* more = nullptr;
    MarbleFitButton* fit = nullptr;
    MarbleHudPanel* badge = nullptr;
    MarbleRollingNumber* badgeNumber = nullptr;
    // The bare countdown, shown while the badge is closed; badgeLong, the full sentence, replaces
    // it when the badge is open.
    QLabel* badgeShort = nullptr;
    QLabel* badgeLong = nullptr;
    MarbleBoardView* badgeBoard = nullptr;
    MarbleHudPanel* bottom = nullptr;
    MarbleActionBar* thumbActions = nullptr;
    // Takes the place of thumbActions in the bottom panel while a game runs that the player has
    // not joined.
    QWidget* joinHolder = nullptr;
    QVBoxLayout* joinLayout = nullptr;
    // Both forms.
    MarbleWorldBattleWindow* battle = nullptr;
    MarbleErrorBanner* error = nullptr;
    // What follows the one-second clock.
    QList<QPointer<QLabel>> nextMarble;
    QPointer<QLabel> reason;
    QList<QPointer<MarbleRollingNumber>> numbers;
    QList<QPointer<MarbleBoardView>> boards;
};

bool VoiceMarbleWorldView::phoneLayout(QSizeF size) {
    // A width of 719 gets the phone form, 720 the wide one; height plays no part.
    return size.width() < 720;
}

VoiceMarbleWorldView::VoiceMarbleWorldView(MarbleWorldRoom room, std::unique_ptr<MarbleWorldController> world,
                                           Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_room(std::move(room))
    , m_world(world ? std::move(world) : std::make_unique<MarbleWorldController>())
    , m_clock(clock ? *clock : Clock::instance())
    , m_parts(std::make_unique<Parts>()) {
    // A null `world` or `clock` is allowed: the view then makes its own controller or uses the
    // shared clock. From here on the order counts: the picker needs its rules, the map needs the
    // picker, and the controller is started only when all the panels exist.
    setObjectName("marble_world_view");
    MarbleActionRules rules;
    MarbleWorldController* w = m_world.get();
    // The rules ask the controller each time they are called, so the picker works with the routes
    // of the moment and not with those at construction. The raw pointer is enough because the view
    // owns the controller as well as the picker.
    rules.moveSources = [w] { return toSet(w->routes().moveSources()); };
    rules.moveTargets = [w](qint64 from) { return toSet(w->routes().moveTargets(from)); };
    rules.movePath = [w](qint64 from, qint64 to) { return w->routes().movePath(from, to); };
    rules.attackSources = [w] { return toSet(w->routes().attackSources()); };
    rules.attackTargets = [w](qint64 from) { return toSet(w->routes().attackTargets(from)); };
    rules.attackPath = [w](qint64 from, qint64 to) { return w->routes().attackPath(from, to); };
    rules.musterCities = [w] { return toSet(w->routes().musterCities()); };
    rules.garrisonOf = [w](qint64 city) { return w->routes().garrisonOf(city); };
    rules.cityName = [w](qint64 city) {
        // The id is checked against the map before it is used as an index; without a map, or with
        // an id the map does not have, the name is empty.
        const auto map = w->map();
        return map && map->hasCity(city) ? QString::fromStdString(map->cities()[std::size_t(city)].name)
                                         : QString();
    };
    // One always stays behind: a number of 8 allows 7 to be mustered, while 1 or 0 allows none.
    rules.musterMax = [w] { return std::max<qint64>(w->me().number - 1, 0); };
    rules.onMove = [this, w](qint64 from, qint64 to, auto count) {
        spawn(w->move(from, to, count), this, "world move");
    };
    rules.onAttack = [this, w](qint64 from, qint64 to, auto count) {
        spawn(w->attack(from, to, count), this, "world attack");
    };
    rules.onMuster = [this, w](qint64 city, auto count) {
        spawn(w->muster(city, count), this, "world muster");
    };
    // The rules are moved away here, so each one has to be set above this line.
    m_picker =
        std::make_unique<MarbleActionPicker>(std::move(rules), QStringLiteral("marble_world_pick_move_to"));

    Parts& p = *m_parts;
    // The map refers to the controller and the picker, so both must exist by now. It asks for the
    // form through a function, because m_wide changes with every resize across the limit.
    m_map = new WorldMapView(
        *m_world, *m_picker, m_clock, [this] { return m_wide; }, this);
    // The pace of marches depends on the scale the map has settled on; animate() only starts
    // timers that are not running, so an extra call does no harm.
    connect(m_map, &WorldMapView::settled, this, [this] { animate(); });

    // Wide: the column beside the map.
    p.side = new QScrollArea(this);
    p.side->setObjectName("marble_world_side");
    p.side->setWidgetResizable(true);
    p.side->setFrameShape(QFrame::NoFrame);
    // The column has to fit the width, so long lines wrap instead of scrolling sideways.
    p.side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.column = new QWidget(p.side);
    auto* column = new QVBoxLayout(p.column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    auto* globe = new QLabel(p.column);
    followPalette(globe, [globe] {
        globe->setPixmap(marbleGlyphIcon(MarbleGlyph::globe, AppColors::goldText(), 20).pixmap(20, 20));
    });
    header->addWidget(globe);
    auto* title =
        text(l10n::tr("marble_world_view"), &AppColors::onSurface, p.column, "marble_world_title", 700);
    header->addWidget(title, 1);
    header->addWidget(marbleHudIconButton(p.column, "marble_world_ranking", MarbleGlyph::leaderboard,
                                          l10n::tr("marble_world_ranking"), &AppColors::goldText,
                                          [this] { showRanking(); }));
    header->addWidget(marbleHudIconButton(p.column, "marble_world_rules", MarbleGlyph::help,
                                          l10n::tr("marble_rules_title"), &AppColors::textSecondary,
                                          [this] { showRules(); }));
    column->addLayout(header);
    column->addSpacing(4);
    p.gameLine = text({}, &AppColors::textSecondary, p.column, "marble_world_game_line");
    p.gameLine->setWordWrap(true);
    column->addWidget(p.gameLine);
    column->addSpacing(10);
    p.mePanel = new QWidget(p.column);
    p.mePanel->setObjectName("marble_world_me");
    // Lets a plain QWidget paint the border and the rounded background from its style sheet. The
    // selector in that sheet keeps both off the labels inside.
    p.mePanel->setAttribute(Qt::WA_StyledBackground);
    followPalette(p.mePanel, [panel = p.mePanel] {
        QColor meBorder = QColor::fromRgba(0xFF8A7A55);
        meBorder.setAlphaF(0.45f);
        panel->setStyleSheet(QStringLiteral("#marble_world_me { background: %1; border: 1px solid %2; "
                                            "border-radius: 10px; }")
                                 .arg(css(AppColors::cardBackground()), css(meBorder)));
    });
    p.meLayout = new QVBoxLayout(p.mePanel);
    p.meLayout->setContentsMargins(10, 10, 10, 10);
    column->addWidget(p.mePanel);
    column->addSpacing(12);
    p.standings = new QWidget(p.column);
    p.standingsLayout = new QVBoxLayout(p.standings);
    p.standingsLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(p.standings);
    column->addSpacing(12);
    p.top = new QWidget(p.column);
    p.topLayout = new QVBoxLayout(p.top);
    p.topLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(p.top);
    // Takes up the spare height, so the panels stay at the top when there are few of them.
    column->addStretch(1);
    // The scroll area takes ownership. Qt wants the widget's layout in place before this call, or
    // the widget would not show, which is why it comes after the column is set up.
    p.side->setWidget(p.column);

    // Wide: the overlays on the map.
    p.wideBar = new QWidget(m_map);
    // The bar is a child of the map, not of the view, so it moves with the map and layoutForms()
    // gives it map coordinates.
    p.wideBar->setObjectName("marble_world_action_panel");
    p.wideBar->setAttribute(Qt::WA_StyledBackground);
    followPalette(p.wideBar, [bar = p.wideBar] {
        QColor barFill = AppColors::background();
        barFill.setAlphaF(0.78f);
        bar->setStyleSheet(
            QStringLiteral("#marble_world_action_panel { background: %1; border-radius: 11px; }")
                .arg(css(barFill)));
    });
    auto* barLayout = new QVBoxLayout(p.wideBar);
    barLayout->setContentsMargins(6, 6, 6, 6);
    p.wideActions = new MarbleActionBar(*m_picker, false, p.wideBar);
    barLayout->addWidget(p.wideActions);
    // The two factors cancel out: 1.5 * 2/3 = 1, so one step in and one step out return to the
    // same scale unless a limit stops one of them.
    p.zoom = new WorldZoomButtons(
        "marble_world", [this] { m_map->zoom(1.5); }, [this] { m_map->zoom(2.0 / 3.0); },
        [this] { m_map->fitPressed(); }, std::nullopt, m_map);

    // Phone: the floating panels.
    p.topBar = new MarbleHudPanel(this, QMargins(10, 0, 2, 0));
    p.topBar->setObjectName("marble_world_top_bar");
    p.topBar->setFixedHeight(42);
    auto* topRow = new QHBoxLayout(p.topBar);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(4);
    p.phoneClock = text({}, &AppColors::onSurface, p.topBar, "marble_world_game_clock", 700);
    topRow->addWidget(p.phoneClock, 1);
    // An empty holder keeps the chip's place in the row; refreshPanels() swaps the chip inside it
    // without touching its neighbours.
    p.phoneChipHolder = new QWidget(p.topBar);
    p.phoneChipLayout = new QHBoxLayout(p.phoneChipHolder);
    p.phoneChipLayout->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(p.phoneChipHolder);
    topRow->addWidget(marbleHudIconButton(p.topBar, "marble_world_info", MarbleGlyph::leaderboard,
                                          l10n::tr("marble_world_game_info"), &AppColors::goldText,
                                          [this] { showGameInfo(); }));
    topRow->addWidget(marbleHudIconButton(p.topBar, "marble_world_rules", MarbleGlyph::help,
                                          l10n::tr("marble_rules_title"), &AppColors::textSecondary,
                                          [this] { showRules(); }));
    p.trailing = new MarbleHudLentSlot(p.topBar);
    topRow->addWidget(p.trailing);
    p.more = marbleHudIconButton(p.topBar, "marble_world_more", MarbleGlyph::more, l10n::tr("more_options"),
                                 &AppColors::onSurface, [this] {
                                     // Built at each opening, so the leave entry reflects whether
                                     // another action is under way right now.
                                     QMenu menu(this);
                                     menu.setObjectName("marble_world_more_menu");
                                     menu.setMinimumWidth(160);
                                     QAction* leave = menu.addAction(
                                         marbleGlyphIcon(MarbleGlyph::close, AppColors::danger(), 18),
                                         l10n::tr("marble_world_leave"));
                                     leave->setObjectName("marble_world_leave");
                                     leave->setEnabled(!m_world->acting());
                                     // exec() waits until the menu closes and returns null if
                                     // nothing was picked, which does not match `leave`. The menu
                                     // opens 36 px below the button's top edge.
                                     if (menu.exec(m_parts->more->mapToGlobal(QPoint(0, 36))) == leave)
                                         spawn(confirmLeave(), this, "world leave");
                                 });
    topRow->addWidget(p.more);
    p.fit = new MarbleFitButton(
        "marble_world_zoom_fit", [this] { m_map->fitPressed(); }, this);
    p.badge = new MarbleHudPanel(this, QMargins(10, 7, 10, 7));
    p.badge->setObjectName("marble_world_number_badge");
    p.badge->setCursor(Qt::PointingHandCursor);
    p.badgeNumber = new MarbleRollingNumber(*m_world, 26, p.badge);
    p.badgeShort = text({}, &AppColors::onSurface, p.badge, "marble_world_next_marble_short", 700);
    p.badgeLong = text({}, &AppColors::textSecondary, p.badge, "marble_world_next_marble");
    p.badgeBoard = new MarbleBoardView(*m_world, p.badge);
    auto* badgeLayout = new QVBoxLayout(p.badge);
    badgeLayout->setContentsMargins(10, 7, 10, 7);
    auto* badgeRow = new QHBoxLayout;
    auto* numberColumn = new QVBoxLayout;
    numberColumn->addWidget(p.badgeNumber);
    numberColumn->addWidget(p.badgeShort);
    numberColumn->addWidget(p.badgeLong);
    badgeRow->addLayout(numberColumn);
    badgeRow->addWidget(p.badgeBoard, 1);
    badgeLayout->addLayout(badgeRow);
    // The badge opens and closes by a click handled in eventFilter(). Its labels, number and board
    // do not handle the mouse, so a click on them passes up to the badge.
    p.badge->installEventFilter(this);
    // The badge's number, board and text are permanent, unlike those of the wide panel;
    // refreshPanels() puts them back into these lists after clearing them.
    p.numbers << p.badgeNumber;
    p.boards << p.badgeBoard;
    p.nextMarble << p.badgeLong;
    p.bottom = new MarbleHudPanel(this, QMargins(6, 6, 6, 6));
    p.bottom->setObjectName("marble_world_me");
    p.bottom->installEventFilter(this);
    auto* bottomLayout = new QVBoxLayout(p.bottom);
    bottomLayout->setContentsMargins(6, 6, 6, 6);
    p.thumbActions = new MarbleActionBar(*m_picker, true, p.bottom);
    bottomLayout->addWidget(p.thumbActions);
    p.joinHolder = new QWidget(p.bottom);
    p.joinLayout = new QVBoxLayout(p.joinHolder);
    p.joinLayout->setContentsMargins(6, 6, 6, 6);
    bottomLayout->addWidget(p.joinHolder);

    p.battle = new MarbleWorldBattleWindow(*m_world, this);
    p.error = new MarbleErrorBanner([this] { m_world->dismissError(); }, this);

    // Connected before start(), so that no change the start brings about is missed.
    connect(m_world.get(), &MarbleWorldController::changed, this, &VoiceMarbleWorldView::onWorld);
    // A hidden or suspended application stops watching the game; inactive keeps watching.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        setApplicationVisible(state != Qt::ApplicationHidden && state != Qt::ApplicationSuspended);
    });
    m_world->start();
    m_clockTimer = m_clock.periodic(1000, this, [this] { clockStep(); });
    // Builds the panels for the first time, without waiting for a change from the controller.
    onWorld();
    // The panels are built in the theme's colours, so a new theme builds them again.
    connect(&ThemeProvider::instance(), &ThemeProvider::paletteChanged, this,
            &VoiceMarbleWorldView::refreshPanels);
    // The give-a-clan-tag button follows the servers the user owns.
    connect(&ServerProviders::instance().servers(), &ProviderBase::changed, this,
            &VoiceMarbleWorldView::refreshPanels);
    // Asked for after connecting, so a list that arrives from this call reaches refreshPanels().
    ServerProviders::instance().servers().ensure();
}

VoiceMarbleWorldView::~VoiceMarbleWorldView() {
    // The timer callbacks use this view, so none may be left to fire once it is gone.
    for (int* timer : {&m_clockTimer, &m_marchTimer, &m_ticker})
        if (*timer) {
            m_clock.cancel(*timer);
            *timer = 0;
        }
    // Cut off before dispose(): a changed signal sent while the controller shuts down would
    // otherwise run onWorld() on a view that is being destroyed.
    disconnect(m_world.get(), nullptr, this, nullptr);
    m_world->dispose();
}

void VoiceMarbleWorldView::setRoom(MarbleWorldRoom room) {
    m_room = std::move(room);
    // The clicks on the faces are bound to the call's participants when the faces are built, so a
    // new room means new faces.
    refreshPanels();
}

void VoiceMarbleWorldView::setTrailing(QWidget* control) {
    m_parts->trailing->hold(control);
}

QWidget* VoiceMarbleWorldView::trailing() const {
    return m_parts->trailing->held();
}

void VoiceMarbleWorldView::setApplicationVisible(bool visible) {
    m_world->setVisible(visible);
}

void VoiceMarbleWorldView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutForms();
}

void VoiceMarbleWorldView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutForms();
}

std::optional<milliseconds> VoiceMarbleWorldView::rejoinIn() {
    // No value means there is no waiting time at all. The time left is measured against the
    // controller's server time, not the device's clock, and can be negative when the moment has
    // just passed.
    const auto& at = m_world->me().rejoinAt;
    if (!at)
        return std::nullopt;
    return until(*at, m_world->serverNow());
}

// The wrapper that topPlayers() and clanFaces() receive. It links a player to a participant of the
// call by user id and gives the face the gestures of that participant. A player who is not in the
// call, or a widget that is not a MarbleFace, comes back unchanged.
QWidget* VoiceMarbleWorldView::inCall(const WorldPlayer& player, QWidget* face) const {
    const MarbleWorldParticipant* match = nullptr;
    for (const MarbleWorldParticipant& participant : m_room.participants)
        if (participant.identity == player.userId)
            match = &participant;
    auto* marbleFace = qobject_cast<MarbleFace*>(face);
    if (!match || !marbleFace)
        return face;
    face->setObjectName("global_" + match->identity);
    // A copy for the click handlers, because `match` points into m_room, which setRoom() replaces.
    const MarbleWorldParticipant who = *match;
    std::function<void()> watch;
    std::function<void()> menu;
    // Watching needs a participant who shares, and the menu is for everyone but the user. So
    // someone else who shares gets both, someone else who does not gets the menu alone, and the
    // user's own face gets at most the watch action.
    if (m_room.sharing.contains(who.identity) && m_room.onWatch) {
        watch = [this, who] { m_room.onWatch(who); };
        face->setToolTip(l10n::tr("watch_stream"));
    }
    if (!who.local && m_room.onMenu)
        menu = [this, who] { m_room.onMenu(who); };
    marbleFace->setActions(watch, menu);
    return face;
}

// Decides whether the fast ticker runs. An event on a city counts for 2200 ms: at 2199 ms it still
// keeps the ticker going, at 2200 ms it no longer does. Event ages use the controller's local
// time, unlike the countdowns, which use the server's.
bool VoiceMarbleWorldView::flashing() const {
    if (m_world->shownBattle() || m_world->dropShowing() || m_world->volleyShowing())
        return true;
    const QDateTime now = m_world->localNow();
    return std::any_of(m_world->events().begin(), m_world->events().end(),
                       [&](const WorldCityEvent& event) { return event.at.msecsTo(now) < 2200; });
}

qint64 VoiceMarbleWorldView::marchStepMicros() const {
    // The further the map is zoomed in, and the denser the screen, the sooner a march has moved
    // far enough to be drawn again. Scale 1 on a normal screen gives 250 / 0.5 = 500 ms; scale 4
    // at a pixel ratio of 2 gives 250 / 4 = 62.5 ms. The clamp keeps the step between one sixtieth
    // of a second and a full second.
    const double ms =
        std::clamp(250 / (m_map->settledScale() * 0.5 * devicePixelRatioF()), 16.666666666666668, 1000.0);
    return qint64(std::llround(ms * 1000));
}

// The order matters: the picker learns first whether orders are possible, and the panels are
// rebuilt before layoutForms(), which measures their new content to place them.
void VoiceMarbleWorldView::onWorld() {
    m_picker->sync(m_world->canAct());
    animate();
    refreshPanels();
    layoutForms();
}

void VoiceMarbleWorldView::frame() {
    // Battles are advanced before anything is repainted, so that the map, the number and the
    // battle window all show the same moment.
    m_world->stepBattles();
    ++m_tick;
    m_map->update();
    // An entry can be null when a rebuild has deleted its widget.
    for (auto& number : m_parts->numbers)
        if (number)
            number->update();
    for (auto& board : m_parts->boards)
        if (board)
            board->update();
    m_parts->battle->tick();
    // Checked last, so the frame in which the final flash ends is still painted and nothing stays
    // on screen half faded. animate() starts the ticker again when needed.
    if (!flashing() && m_ticker) {
        m_clock.cancel(m_ticker);
        m_ticker = 0;
    }
}

// Starts whatever should be running and is not yet, so it can be called from anywhere and as often
// as needed. The ticker repeats until frame() stops it; the march timer fires once and is set anew
// here for as long as something marches.
void VoiceMarbleWorldView::animate() {
    if (flashing() && !m_ticker)
        m_ticker = m_clock.periodic(kFrameMs, this, [this] { frame(); });
    if (m_world->marching() && !m_marchTimer) {
        // Rounded to the nearest millisecond: 62500 µs gives 63000 / 1000 = 63 ms. Since the delay
        // is worked out for each step, a new zoom takes effect with the next one.
        const qint64 ms = std::max<qint64>(1, (marchStepMicros() + 500) / 1000);
        m_marchTimer = m_clock.singleShot(ms, this, [this] {
            // Cleared before animate() below, which would otherwise take the timer for a running
            // one and end the chain.
            m_marchTimer = 0;
            // While the user drags or zooms, or the map has yet to settle, this step is not drawn,
            // but the chain goes on, so marches resume by themselves afterwards.
            if (!m_map->gesturing() && !m_map->settlePending()) {
                ++m_march;
                m_map->update();
            }
            animate();
        });
    }
}

void VoiceMarbleWorldView::clockStep() {
    // An error older than its 5 s goes at the next second even when nothing else changes.
    if (!m_world->shownError() && m_parts->error->isVisible()) {
        // The controller has stopped showing the error by age, but nothing has signalled it;
        // layoutForms() is what hides the banner.
        m_world->dismissError();
        layoutForms();
    }
    refreshClockTexts();
    // Also gives anything that has begun to flash or march without a changed signal its timer
    // within a second.
    animate();
}

// Rewrites the texts that depend on the time without building any widget, so it can run every
// second while buttons keep their focus and their state.
void VoiceMarbleWorldView::refreshClockTexts() {
    Parts& p = *m_parts;
    const auto& game = m_world->game();
    const QDateTime now = m_world->serverNow();
    QString line;
    QColor lineColor = AppColors::textSecondary();
    if (!m_world->loaded()) {
        line.clear();
    } else if (!game) {
        line = l10n::tr("marble_world_first_game");
    } else if (game->running()) {
        line = l10n::trArgs("marble_world_time_left", {{"time", worldDuration(until(game->endsAt, now))}});
    } else {
        lineColor = AppColors::goldText();
        const auto state = m_world->state();
        // The winner can be missing in two ways, no winner id or an id the current state has no
        // clan for, and both give the text without a winner. A prize below 1 is not mentioned.
        const WorldClan* winner =
            game->winnerServerId && state ? state->clan(*game->winnerServerId) : nullptr;
        if (!winner)
            line = l10n::tr("marble_world_no_winner");
        else if (game->prize < 1)
            line = l10n::trArgs("marble_world_winner", {{"tag", winner->tag}});
        else
            line = l10n::trArgs("marble_world_winner_prize",
                                {{"tag", winner->tag}, {"n", QString::number(game->prize)}});
        if (game->nextStartAt)
            line += QStringLiteral(" · ") +
                    l10n::trArgs("marble_world_next_game",
                                 {{"time", worldDuration(until(*game->nextStartAt, now))}});
    }
    p.gameLine->setText(line);
    // Set along with the text on each pass because the colour depends on the game: secondary while
    // it runs, gold once it is over.
    p.gameLine->setStyleSheet(QStringLiteral("color: %1;").arg(css(lineColor)));
    // One label serves two purposes on the phone. During a game it shows the bare time left, with
    // the sentence as its tooltip; otherwise it shows the whole line, shortened to fit, and its
    // object name changes to match.
    if (game && game->running() && m_world->loaded()) {
        const QString left = worldDuration(until(game->endsAt, now));
        p.phoneClock->setText(QStringLiteral("⌛ ") + left);
        p.phoneClock->setToolTip(l10n::trArgs("marble_world_time_left", {{"time", left}}));
        p.phoneClock->setObjectName("marble_world_game_clock");
    } else {
        // The width is taken as at least 40 px, because before the first layout the label may be
        // too narrow for any text to remain.
        p.phoneClock->setText(p.phoneClock->fontMetrics().elidedText(line, Qt::ElideRight,
                                                                     std::max(40, p.phoneClock->width())));
        p.phoneClock->setObjectName("marble_world_game_line");
        p.phoneClock->setToolTip({});
    }
    const WorldMe& me = m_world->me();
    const QString next = me.nextDropAt ? l10n::trArgs("marble_world_next_marble",
                                                      {{"time", worldDuration(until(*me.nextDropAt, now))}})
                                       : QString();
    // Covers the permanent label in the badge and, when the player has joined, the one in the wide
    // panel.
    for (auto& label : p.nextMarble)
        if (label)
            label->setText(next);
    const milliseconds remaining = me.nextDropAt ? until(*me.nextDropAt, now) : milliseconds(0);
    p.badgeShort->setText(me.nextDropAt ? worldDuration(remaining) : QString());
    p.badgeShort->setToolTip(next);
    if (p.reason)
        p.reason->setText(worldJoinReason(me.reason, rejoinIn()));
}

// Throws away the contents of the changing panels and builds them from the controller's present
// state, for both forms at once, whichever is visible. That way a resize across the limit needs no
// rebuild. It leaves positions to layoutForms().
void VoiceMarbleWorldView::refreshPanels() {
    Parts& p = *m_parts;
    const auto& game = m_world->game();
    const bool running = m_world->loaded() && game && game->running();
    const WorldMe& me = m_world->me();
    const auto state = m_world->state();
    // The lists are emptied by hand, because clearLayout() only schedules the deletion: for now
    // the old widgets are alive and their QPointers are not null, so they would go on being
    // updated.
    p.nextMarble.clear();
    p.nextMarble << p.badgeLong;
    p.numbers.clear();
    p.numbers << p.badgeNumber;
    p.boards.clear();
    p.boards << p.badgeBoard;
    p.reason.clear();

    // Shared by the wide panel and the phone's bottom panel; parent and layout say which one is
    // filled. It shows a hint when joining is possible, otherwise the reason why not, and the
    // buttons below.
    auto joinChildren = [&](QWidget* parent, QVBoxLayout* layout) {
        if (me.canJoin) {
            auto* hint = text(l10n::tr("marble_world_join_hint"), &AppColors::textSecondary, parent,
                              "marble_world_join_hint");
            hint->setWordWrap(true);
            layout->addWidget(hint);
        } else {
            auto* reason = text(worldJoinReason(me.reason, rejoinIn()), &AppColors::textSecondary, parent,
                                "marble_world_reason");
            reason->setWordWrap(true);
            layout->addWidget(reason);
            p.reason = reason;
        }
        // A player without a clan also gets an explanation and a way out: to wear a tag, and, if
        // serversWantingClanTag() names any server, to give one a tag.
        const bool noClan = me.reason == QLatin1String("no_clan");
        if (noClan) {
            layout->addSpacing(6);
            auto* explain = text(l10n::tr("marble_world_clans_explain"), &AppColors::textSecondary, parent,
                                 "marble_world_clans_explain");
            explain->setWordWrap(true);
            layout->addWidget(explain);
        }
        layout->addSpacing(8);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* join = new QPushButton(marbleGlyphIcon(MarbleGlyph::flag, Qt::white, 16),
                                     l10n::tr("marble_world_join"), parent);
        join->setObjectName("marble_world_join");
        // Also disabled while another action is under way, so a second click cannot send the
        // request twice.
        join->setEnabled(me.canJoin && !m_world->acting());
        connect(join, &QPushButton::clicked, this, [this] { spawn(m_world->join(), this, "world join"); });
        row->addWidget(join);
        if (noClan) {
            auto* wear = new QPushButton(l10n::tr("marble_world_wear_clan"), parent);
            wear->setObjectName("marble_world_wear_clan");
            wear->setProperty("variant", QStringLiteral("text"));
            connect(wear, &QPushButton::clicked, this,
                    [this] { spawn(wearClan(), this, "world wear clan"); });
            row->addWidget(wear);
            if (!serversWantingClanTag().isEmpty()) {
                auto* give = new QPushButton(l10n::tr("marble_world_give_clan_tag"), parent);
                give->setObjectName("marble_world_give_clan_tag");
                give->setProperty("variant", QStringLiteral("text"));
                connect(give, &QPushButton::clicked, this,
                        [this] { spawn(giveClanTag(), this, "world give clan tag"); });
                row->addWidget(give);
            }
        }
        row->addStretch(1);
        layout->addLayout(row);
    };

    // Wide: the player panel.
    clearLayout(p.meLayout);
    // Three cases for the panel: a running game the player has joined shows number, board and
    // leave button; a running game not joined shows the join part; without a running game, or
    // before loading, the panel is hidden.
    bool meShown = m_world->loaded();
    if (meShown && me.joined && running) {
        auto* top = new QHBoxLayout;
        auto* numberColumn = new QVBoxLayout;
        numberColumn->addWidget(
            text(l10n::tr("marble_world_your_number"), &AppColors::textSecondary, p.mePanel));
        auto* number = new MarbleRollingNumber(*m_world, 30, p.mePanel);
        numberColumn->addWidget(number);
        p.numbers << number;
        top->addLayout(numberColumn);
        top->addStretch(1);
        // Created empty; refreshClockTexts() at the end of this method fills it in, so the wording
        // lives in one place.
        auto* next = text({}, &AppColors::textSecondary, p.mePanel, "marble_world_next_marble");
        p.nextMarble << next;
        top->addWidget(next, 0, Qt::AlignBottom);
        p.meLayout->addLayout(top);
        p.meLayout->addSpacing(6);
        auto* board = new MarbleBoardView(*m_world, p.mePanel);
        p.boards << board;
        p.meLayout->addWidget(board);
        p.meLayout->addSpacing(6);
        auto* row = new QHBoxLayout;
        // The state may be absent or not know the clan; then the chip is left out and the rest of
        // the row stays.
        const WorldClan* clan = state ? state->clan(me.clanServerId.value_or(QString())) : nullptr;
        if (clan)
            row->addWidget(
                clanChip(*clan, l10n::trArgs("marble_world_fighting_for", {{"tag", clan->tag}}), p.mePanel));
        row->addStretch(1);
        auto* leave = new QPushButton(l10n::tr("marble_world_leave"), p.mePanel);
        leave->setObjectName("marble_world_leave");
        leave->setProperty("variant", QStringLiteral("text"));
        leave->setEnabled(!m_world->acting());
        connect(leave, &QPushButton::clicked, this, [this] { spawn(confirmLeave(), this, "world leave"); });
        row->addWidget(leave);
        p.meLayout->addLayout(row);
        const WorldPlayer* mine = state ? state->player(me.index) : nullptr;
        if (mine && (mine->hat || mine->weapon)) {
            p.meLayout->addSpacing(4);
            p.meLayout->addWidget(gearLine(*mine, p.mePanel));
        }
    } else if (meShown && running) {
        joinChildren(p.mePanel, p.meLayout);
    } else {
        meShown = false;
    }
    p.mePanel->setVisible(meShown);

    // Wide: standings and top players.
    clearLayout(p.standingsLayout);
    p.standings->setObjectName("marble_world_standings");
    // The heading is part of what fillStandings() adds, so without clans the whole block is hidden
    // and leaves no gap.
    p.standings->setVisible(fillStandings(p.standings, p.standingsLayout));
    clearLayout(p.topLayout);
    // The viewer's index is passed as -1 when the player has not joined, so no row is highlighted
    // by an index left from elsewhere.
    p.topLayout->addWidget(topPlayers(
        state ? state->players : std::vector<WorldPlayer>{}, me.joined ? me.index : -1, m_world->usurper(),
        [this](const WorldPlayer& pl, QWidget* f) { return inCall(pl, f); }, p.top));

    // Phone: top bar chip, more menu, bottom bar.
    clearLayout(p.phoneChipLayout);
    const WorldClan* myClan = me.joined && state ? state->clan(me.clanServerId.value_or(QString())) : nullptr;
    if (myClan) {
        QWidget* chip = phoneClanChip(*myClan, p.phoneChipHolder);
        p.phoneChipLayout->addWidget(chip);
    }
    p.more->setVisible(me.joined && running);
    clearLayout(p.joinLayout);
    const bool joined = me.joined && running;
    p.thumbActions->setVisible(joined);
    p.joinHolder->setVisible(running && !me.joined);
    if (running && !me.joined)
        joinChildren(p.joinHolder, p.joinLayout);
    // Set on both action bars, as the hidden one may appear at the next resize without another
    // refresh.
    p.wideActions->setOrdersEnabled(m_world->canAct());
    p.thumbActions->setOrdersEnabled(m_world->canAct());

    // Both: the error banner and the battle window.
    const auto shown = m_world->shownError();
    // Only the text is set here. Showing the banner and fitting its height to the text is up to
    // layoutForms(), so it has to follow when the error changes.
    if (shown)
        p.error->setMessage(worldActionError(*shown, rejoinIn()));
    p.battle->refresh();
    // Comes last, because the labels it fills have only just been created and entered in the
    // lists.
    refreshClockTexts();
}

// One centred row with the hat, its bonuses and the weapon's picture, while the names and figures
// go into the tooltip. An id the catalogue does not know gives null, and that item is left out.
QWidget* VoiceMarbleWorldView::gearLine(const WorldPlayer& player, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName("marble_world_gear");
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(text(l10n::tr("marble_world_your_gear"), &AppColors::textSecondary, line));
    QStringList parts;
    if (const Hat* hat = hatById(player.hat)) {
        row->addWidget(new HatGlyph(hat->id, 18, false, line));
        row->addWidget(new HatBonusChips(hat->id, 11, line));
        QString part = hatDisplayName(*hat);
        if (const auto bonus = hatBonusText(hat->id))
            part += "\n" + *bonus;
        parts << part;
    }
    if (const Weapon* weapon = weaponById(player.weapon)) {
        auto* art = new QLabel(line);
        art->setFixedSize(18, 18);
        // Drawn for the screen's pixel ratio, so the 18 px picture stays sharp on dense displays.
        art->setPixmap(QPixmap::fromImage(weaponArt(*weapon, 18, devicePixelRatioF())));
        row->addWidget(art);
        parts << weaponDisplayName(*weapon) + "\n" + weaponStatsText(weapon->stats);
    }
    row->addStretch(1);
    // A blank line separates hat and weapon; within each, the name comes first and its figures
    // below it.
    line->setToolTip(parts.join("\n\n"));
    return line;
}

// Adds the heading and up to eight clans to the layout and returns true. Without any clan it adds
// nothing and returns false, so that the caller can hide or drop the container. The wide column
// and the phone's info sheet both use it.
bool VoiceMarbleWorldView::fillStandings(QWidget* parent, QVBoxLayout* layout) {
    const WorldMe& me = m_world->me();
    const auto state = m_world->state();
    std::vector<WorldClan> clans = state ? state->clans : std::vector<WorldClan>{};
    // Sorts a copy, leaving the controller's state alone. The stable sort keeps clans with equally
    // many cities in the order the state lists them: with cities 3, 5, 3 the second clan leads,
    // then the first, then the third.
    std::stable_sort(clans.begin(), clans.end(),
                     [](const WorldClan& a, const WorldClan& b) { return a.cities > b.cities; });
    if (clans.empty())
        return false;
    {
        layout->addWidget(text(l10n::tr("marble_world_standings"), &AppColors::textSecondary, parent));
        layout->addSpacing(6);
        const QString mine = me.joined ? me.clanServerId.value_or(QString()) : QString();
        for (std::size_t r = 0; r < clans.size() && r < 8; ++r) {
            const WorldClan& clan = clans[r];
            auto* row = new QHBoxLayout;
            auto* rank = text(QString::number(r + 1), &AppColors::textSecondary, parent);
            rank->setFixedWidth(20);
            row->addWidget(rank);
            auto* dot = new QLabel(parent);
            dot->setFixedSize(10, 10);
            dot->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 5px;").arg(css(QColor::fromRgba(clan.color))));
            row->addWidget(dot);
            // Tag and name go into rich text and are escaped for that reason; a clan without a
            // name shows its tag alone.
            QString name =
                QStringLiteral("<span style=\"font-weight:900\">[%1]</span>").arg(clan.tag.toHtmlEscaped());
            if (!clan.name.isEmpty())
                name += QStringLiteral(" <span style=\"color:%1\">%2</span>")
                            .arg(css(AppColors::textSecondary()), clan.name.toHtmlEscaped());
            auto* nameLabel = text(name, &AppColors::onSurface, parent, "marble_world_clan_" + clan.serverId,
                                   clan.serverId == mine ? 800 : 500);
            nameLabel->setTextFormat(Qt::RichText);
            row->addWidget(nameLabel, 1);
            std::vector<const WorldPlayer*> playing;
            // `state` needs no check here, since `clans` is non-empty only if there is one. Only
            // players with the status "playing" get a face, and the pointers are used no longer
            // than the call below.
            for (const WorldPlayer& player : state->players)
                if (player.clanServerId == clan.serverId && player.status == QLatin1String("playing"))
                    playing.push_back(&player);
            QWidget* faces = clanFaces(
                playing, [this](const WorldPlayer& pl, QWidget* f) { return inCall(pl, f); }, parent);
            faces->setObjectName("marble_world_clan_faces_" + clan.serverId);
            row->addWidget(faces);
            row->addWidget(text(l10n::trArgs("marble_game_cities", {{"count", QString::number(clan.cities)}}),
                                &AppColors::goldText, parent));
            layout->addLayout(row);
            layout->addSpacing(4);
        }
    }
    return true;
}

// Decides the form from the current size, then sets which panels are visible and where they stand.
// It builds nothing, so it is cheap enough for each resize, but it measures content and must
// therefore run after refreshPanels() when that has changed.
void VoiceMarbleWorldView::layoutForms() {
    Parts& p = *m_parts;
    const QSize area = size();
    m_wide = !phoneLayout(QSizeF(area));
    const auto& game = m_world->game();
    const bool running = m_world->loaded() && game && game->running();
    const bool joined = m_world->me().joined && running;
    const bool hasMap = bool(m_world->map());

    p.side->setVisible(m_wide);
    p.zoom->setVisible(m_wide && hasMap);
    p.wideBar->setVisible(m_wide && joined);
    for (QWidget* phone : std::initializer_list<QWidget*>{p.topBar, p.bottom})
        phone->setVisible(!m_wide);
    p.fit->setVisible(!m_wide && hasMap);
    p.badge->setVisible(!m_wide && joined);
    // Replaces the visibility set in the loop above: the bottom panel has content only while a
    // game runs.
    p.bottom->setVisible(!m_wide && running);

    if (m_wide) {
        // Margins of 12 on the left, between map and column and on the right, plus the 300 px
        // column. An area of 1280 x 800 gives a map of 944 x 782 at (12, 6) and a column from x =
        // 968 to 1268. The maximum keeps tiny areas from giving negative sizes.
        const QRect mapRect(12, 6, std::max(0, area.width() - 12 - 12 - 12 - 300),
                            std::max(0, area.height() - 18));
        m_map->setGeometry(mapRect);
        // QRect::right() is the last column inside the rectangle, so 1 is added to reach its edge
        // before the gap of 12.
        p.side->setGeometry(mapRect.right() + 1 + 12, 6, 300, mapRect.height());
        // Leaves 8 px on the left and 64 px on the right, where the zoom buttons stand. A map 944
        // px wide gives the full 560; one of 384 px gives 312.
        const int barWidth = std::min(560, std::max(0, mapRect.width() - 8 - 64));
        p.wideBar->setFixedWidth(barWidth);
        // The height follows from the width just fixed, and the position below from the height, so
        // these three steps cannot change places.
        p.wideBar->adjustSize();
        p.wideBar->move(8, mapRect.height() - 8 - p.wideBar->height());
        p.zoom->move(mapRect.width() - 6 - p.zoom->width(), mapRect.height() - 6 - p.zoom->height());
        p.zoom->raise();
    } else {
        m_map->setGeometry(rect());
        p.topBar->setGeometry(8, 8, area.width() - 16, 42);
        p.fit->move(area.width() - 8 - p.fit->width(), 60);
        // The badge: closed, a number beside a small board; open, a wide board under the number.
        const int openWidth = std::min(area.width() - 16, 380) - 20;
        p.badgeNumber->setFontSize(m_boardOpen ? 34 : 26);
        p.badgeShort->setVisible(!m_boardOpen);
        p.badgeLong->setVisible(m_boardOpen);
        if (m_boardOpen) {
            // The board takes the full width unless its height would pass 34% of the area, or 90
            // px if that is more. At 390 x 844 it becomes 354 x 242. At 700 x 360 the height is
            // held at 122 and the width shrinks with it to 179.
            const double boardHeight =
                std::min(openWidth * 438.0 / 640.0, std::max(0.34 * area.height(), 90.0));
            p.badgeBoard->setFixedSize(int(std::round(640 * boardHeight / 438)),
                                       int(std::round(boardHeight)));
        } else {
            // The same proportions in small: 96 * 438 / 640 = 65.7, rounded to 66.
            p.badgeBoard->setFixedSize(96, 66);
        }
        p.badge->setAccessibleName(l10n::tr(m_boardOpen ? "marble_hud_board_hide" : "marble_hud_board_show"));
        // Font size, visible texts and board size are all set above, since they determine what is
        // measured here.
        p.badge->adjustSize();
        p.badge->move(8, 60);
        // The bottom panel may cover up to 45% of the window's height, but 140 px are granted even
        // in a low one. In a window 844 px high the limit is 379, so a panel that wants 420 gets
        // 379.
        const int maxBottom = int(std::max(0.45 * (window() ? window()->height() : area.height()), 140.0));
        // The width is fixed before measuring, because the height of wrapped text depends on it.
        p.bottom->setFixedWidth(area.width() - 16);
        p.bottom->adjustSize();
        const int bottomHeight = std::min(p.bottom->sizeHint().height(), maxBottom);
        p.bottom->setGeometry(8, area.height() - 8 - bottomHeight, area.width() - 16, bottomHeight);
        // The map fills the whole view on the phone, so the panels must be lifted above it; where
        // two overlap, the one raised later wins.
        p.topBar->raise();
        p.fit->raise();
        p.badge->raise();
        p.bottom->raise();
    }
    // The battle window floats over the map in both forms; the error banner over the rest.
    const QRect battleArea = m_wide ? m_map->geometry() : rect();
    // On the phone the battle window gets its own limits: at 844 px height it has the strip from y
    // = 52 to 740. The floor of 53 keeps that strip from turning upside down in a very low area.
    const std::optional<QRectF> bounds =
        m_wide
            ? std::nullopt
            : std::optional(QRectF(QPointF(0, 52), QPointF(area.width(), std::max(area.height() - 104, 53))));
    p.battle->place(battleArea, bounds);
    p.battle->raise();
    const bool error = m_world->shownError().has_value();
    p.error->setVisible(error);
    if (error) {
        // The height of 0 is a placeholder: only the corner and the width are used, and
        // adjustSize() finds the height once the width is fixed. The banner is a child of the
        // view, so the map's own position is added in the wide form.
        const QRect over = m_wide ? QRect(m_map->x() + 8, m_map->y() + 8, m_map->width() - 16, 0)
                                  : QRect(8, 60, area.width() - 16, 0);
        p.error->setFixedWidth(over.width());
        p.error->adjustSize();
        p.error->move(over.topLeft());
        p.error->raise();
    }
}

bool VoiceMarbleWorldView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_parts->badge && event->type() == QEvent::MouseButtonRelease) {
        // Returning true ends the event here, so the click that toggles the board does nothing
        // else.
        m_boardOpen = !m_boardOpen;
        layoutForms();
        return true;
    }
    // The phone's bottom panel is placed by hand: when its content settles on a new size (a
    // rebuilt join panel measures itself a turn later), it is placed again, or what outgrew it
    // would be cut off.
    if (watched == m_parts->bottom && event->type() == QEvent::LayoutRequest && !m_wide)
        layoutForms();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> VoiceMarbleWorldView::wearClan() {
    // The view may be closed while the dialog is open. The coroutine then resumes with `this`
    // gone, so nothing of the view is touched until the guard has been checked.
    QPointer<VoiceMarbleWorldView> self(this);
    co_await showWearClanTagDialog(this);
    if (self)
        co_await m_world->refetch(); // the server judges the player's clan again
}

QCoro::Task<> VoiceMarbleWorldView::giveClanTag() {
    QPointer<VoiceMarbleWorldView> self(this);
    const std::optional<Server> server = co_await chooseServerForClanTag(this, serversWantingClanTag());
    // No server means the choice was called off; a null guard means the view is gone. Either way
    // there is nothing left to do.
    if (!server || !self)
        co_return;
    // Waits until the settings are closed, because the tag can be given there; only then is it
    // worth asking the server again.
    co_await openServerSettingsAndWait(this, *server);
    if (self)
        co_await m_world->refetch();
}

// Both the wide form's button and the phone's menu come here, so leaving always asks first.
// Nothing is sent if the question is declined or the view has gone in the meantime.
QCoro::Task<> VoiceMarbleWorldView::confirmLeave() {
    QPointer<VoiceMarbleWorldView> self(this);
    ConfirmQuestion question{
        "marble_world_leave", l10n::tr("marble_world_leave_title"), l10n::tr("marble_world_leave_body"),
        l10n::tr("cancel"),   l10n::tr("marble_world_leave"),       true};
    const bool leave = co_await ConfirmDialog::ask(this, std::move(question));
    if (!self || !leave)
        co_return;
    co_await m_world->leave();
}

void VoiceMarbleWorldView::showRules() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName("marble_world_rules_dialog");
    // open() returns at once, so nobody is left to delete the dialog; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr("marble_world_view"));
    dialog->setMaximumWidth(420);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(text(l10n::tr("marble_world_view"), &AppColors::onSurface, dialog, {}, 700));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body =
        text(l10n::tr("marble_world_rules"), &AppColors::onSurface, scroll, "marble_world_rules_text");
    body->setWordWrap(true);
    // The scroll area takes over the text, which wraps to its width, so that long rules scroll
    // downwards while the button below stays in view.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    auto* ok = new QPushButton(l10n::tr("ok"), dialog);
    ok->setObjectName("marble_world_rules_ok");
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->resize(420, 480);
    dialog->open();
}

void VoiceMarbleWorldView::showRanking() {
    // The season comes from the server's time, so a wrong device clock does not open the wrong
    // one.
    MarbleWorldRankingSheet::show(this, MarbleWorldRankingSheet::seasonOf(m_world->serverNow()));
}

// Brings what the wide column shows to the phone as a sheet. It is a snapshot: refreshPanels() and
// the clock do not know its widgets, so its texts and faces stay as they were at opening.
void VoiceMarbleWorldView::showGameInfo() {
    auto* sheet = new QDialog(this);
    sheet->setObjectName("marble_world_info_sheet");
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(l10n::tr("marble_world_game_info"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 12, 16, 20);
    auto* row = new QHBoxLayout;
    row->addWidget(text(l10n::tr("marble_world_game_info"), &AppColors::onSurface, sheet, {}, 700), 1);
    auto* ranking = new QPushButton(marbleGlyphIcon(MarbleGlyph::trophy, AppColors::goldText(), 16),
                                    l10n::tr("marble_world_ranking"), sheet);
    ranking->setObjectName("marble_world_ranking");
    ranking->setProperty("variant", QStringLiteral("text"));
    connect(ranking, &QPushButton::clicked, this, [this] { showRanking(); });
    row->addWidget(ranking);
    column->addLayout(row);
    // The wide column's line serves as the source even on the phone, because refreshClockTexts()
    // keeps it up to date in both forms.
    auto* line = text(m_parts->gameLine->text(), &AppColors::textSecondary, sheet, "marble_world_game_line");
    line->setWordWrap(true);
    column->addWidget(line);
    // The standings and top players as the wide column shows them, current at opening.
    const auto state = m_world->state();
    column->addSpacing(16);
    auto* standings = new QWidget(sheet);
    standings->setObjectName("marble_world_standings");
    auto* standingsLayout = new QVBoxLayout(standings);
    standingsLayout->setContentsMargins(0, 0, 0, 0);
    // Filled before it is added. An unused container is deleted, as it would otherwise remain a
    // child of the sheet outside any layout.
    if (fillStandings(standings, standingsLayout))
        column->addWidget(standings);
    else
        delete standings;
    column->addSpacing(16);
    column->addWidget(topPlayers(
        state ? state->players : std::vector<WorldPlayer>{}, m_world->me().joined ? m_world->me().index : -1,
        m_world->usurper(), [this](const WorldPlayer& pl, QWidget* f) { return inCall(pl, f); }, sheet));
    column->addStretch(1);
    // No larger than 420 x 520 and no taller than three quarters of the view: in a view of 390 x
    // 844 it is 390 x 520, since 633 exceeds the limit.
    sheet->resize(std::min(width(), 420), std::min(int(height() * 0.75), 520));
    sheet->open();
}

} // namespace belmiq
