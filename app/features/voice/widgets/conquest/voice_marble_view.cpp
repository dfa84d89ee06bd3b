/*
 * Shows one kingdom game and turns clicks into orders for it. The view adopts a session, either
 * the active one of the connected room or an offline one of its own, and while visible steps it
 * from a timer. Room data enters through setRoom, which runs sync (colours, presence, gear) and
 * then rebuild (chips and geometry). A frame steps the session first, then updates picker, painted
 * layers and round display, and calls rebuild when rosterSignature has changed. Orders run the
 * other way: the picker asks the session's game what is possible and calls attack, move or muster
 * on the session.
 */
#include "features/voice/widgets/conquest/voice_marble_view.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/services/reward_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/voice/widgets/conquest/kingdom_battle_feed.h"
#include "features/voice/widgets/conquest/kingdom_board_painter.h"
#include "features/voice/widgets/conquest/kingdom_map_view.h"
#include "features/voice/widgets/conquest/kingdom_roster_chip.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_layout.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_actions.h"
#include "features/voice/widgets/marble_world/marble_glyphs.h"
#include "features/voice/widgets/marble_world/marble_hud.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/voice_member_colors.h"
#include "features/voice/widgets/voice_room_looks.h"
#include "shared/hats/hat_tints.h"
#include "shared/weapons/weapon_catalog.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <set>

namespace belmiq {

namespace {

constexpr qint64 kViewFrameMs = 16;
// The span of a round in which canMove allows orders, and the full circle of the round ring.
constexpr double kViewRoundSeconds = 20;
const QColor kKingdomNeutral(0xFFA8A296);
const QColor kKingdomBot(0xFF5B7DB1);

std::optional<QString> viewNonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QSet<qint64> viewCitySet(const std::vector<int>& cities) {
    QSet<qint64> set;
    for (int city : cities)
        set.insert(city);
    return set;
}

MarbleActionRules::Route viewRoute(const std::optional<std::vector<int>>& path) {
    if (!path)
        return std::nullopt;
    return std::vector<qint64>(path->begin(), path->end());
}

// No count stays no count, which leaves the amount to the session. Others are clamped before
// narrowing to int: 3000000000 becomes 2147483647 instead of wrapping.
std::optional<int> viewCountOf(MarbleActionRules::Count count) {
    return count ? std::optional<int>(int(std::clamp<qint64>(*count, 0, std::numeric_limits<int>::max())))
                 : std::nullopt;
}

QString viewCss(const QColor& color) {
    return color.name(QColor::HexArgb);
}

} // namespace

// A layer that only paints: the board under the map, or the victory over everything.
class KingdomPaintLayer : public QWidget {
public:
    KingdomPaintLayer(std::function<void(QPainter&, QSizeF)> paint, QWidget* parent)
        : QWidget(parent)
        , m_paint(std::move(paint)) {
        // Both layers span the whole view, and the victory lies on top of everything. Without this
        // attribute they would swallow the clicks meant for the map, the chips and the bars.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, QSizeF(size()));
    }

private:
    std::function<void(QPainter&, QSizeF)> m_paint;
};

namespace {

// The whole board card is the phone's toggle; its only mark is a small badge in the top corner.
class KingdomBoardToggle : public QAbstractButton {
public:
    explicit KingdomBoardToggle(QWidget* parent)
        : QAbstractButton(parent) {
        setObjectName(QStringLiteral("marble_board_toggle"));
        setCursor(Qt::PointingHandCursor);
    }
    void setExpanded(bool expanded) {
        m_expanded = expanded;
        const QString label =
            l10n::tr(expanded ? QStringLiteral("marble_hud_board_hide") : QStringLiteral("marble_hud_board_show"));
        setAccessibleName(label);
        setToolTip(label);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The badge moves to the left corner in right-to-left layouts.
        const QPointF c(layoutDirection() == Qt::RightToLeft ? 12 : width() - 12, 12);
        QColor badge = AppColors::background();
        badge.setAlphaF(0.85f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badge);
        painter.drawEllipse(c, 9, 9);
        // Two corner arrows: pointing inward to collapse, outward to expand.
        painter.setPen(QPen(AppColors::onSurface(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Distances from the badge centre. Expanded, the upper right arrow runs from (4.5, -4.5)
        // to its tip at (1, -1), and its head opens back outward to (3.6, -1) and (1, -3.6).
        // Collapsed, the two ends swap and the sign of d flips the head.
        const double in = m_expanded ? 1.0 : 4.5;
        const double out = m_expanded ? 4.5 : 1.0;
        for (int sx : {-1, 1}) {
            const QPointF tip = c + QPointF(sx * in, -sx * in);
            const QPointF base = c + QPointF(sx * out, -sx * out);
            painter.drawLine(base, tip);
            const double d = m_expanded ? 2.6 : -2.6;
            painter.drawLine(tip, tip + QPointF(sx * d, 0));
            painter.drawLine(tip, tip + QPointF(0, -sx * d));
        }
    }

private:
    bool m_expanded = false;
};

// The wide bar's ground: a rounded backdrop while an amount is chosen, so it reads over the map.
class KingdomBarBackdrop : public QWidget {
public:
    KingdomBarBackdrop(MarbleActionPicker& picker, QWidget* parent)
        : QWidget(parent)
        , m_picker(picker) {
        setObjectName(QStringLiteral("marble_action_backdrop"));
    }
    bool shown() const { return m_picker.amountStep(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Outside the amount step nothing is painted, so the map shows through around the bar. The
        // repaint on a step change comes from the picker's changed signal, connected in the view's
        // constructor.
        if (!shown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::background();
        fill.setAlphaF(0.9f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    MarbleActionPicker& m_picker;
};

} // namespace

bool VoiceMarbleView::phoneLayout(QSizeF size) {
    return MarbleLayout::phoneLayout(size);
}

// Creates the widgets of both forms, wide and phone, once; rebuild later shows and places one set.
// The picker has to exist before the map and the bars, and the feed before the battle window,
// because those take references to them.
VoiceMarbleView::VoiceMarbleView(VoiceMarbleRoom room, QWidget* parent)
    : QWidget(parent)
    , m_room(std::move(room))
    , m_colors(std::make_unique<MemberColors>()) {
    setObjectName(QStringLiteral("voice_marble_view"));

    // The orders ask the current game for the own identity; without a game there is nothing to pick.
    const auto game = [this]() -> const ConquestGame* { return session() ? session()->game.get() : nullptr; };
    const auto self = [this] { return session() ? session()->selfId() : std::string(); };
    // The rules look the session up on each call instead of capturing it, since adopt can swap the
    // session while the picker lives on.
    MarbleActionRules rules;
    rules.attackPath = [=](qint64 from, qint64 to) {
        return game() ? viewRoute(game()->attackPath(self(), int(from), int(to))) : std::nullopt;
    };
    rules.attackSources = [=] { return game() ? viewCitySet(game()->attackSources(self())) : QSet<qint64>(); };
    rules.attackTargets = [=](qint64 from) {
        return game() ? viewCitySet(game()->attackTargets(self(), int(from))) : QSet<qint64>();
    };
    rules.cityName = [=](qint64 city) {
        // isCity has to pass before the number is used as an index into the cities or the
        // garrisons.
        const ConquestGame* g = game();
        return g && g->isCity(city) ? QString::fromStdString(g->map->world().cities()[std::size_t(city)].name)
                                    : QString();
    };
    rules.garrisonOf = [=](qint64 city) -> qint64 {
        const ConquestGame* g = game();
        return g && g->isCity(city) ? g->garrisons[std::size_t(city)] : 0;
    };
    rules.movePath = [=](qint64 from, qint64 to) {
        return game() ? viewRoute(game()->movePath(self(), int(from), int(to))) : std::nullopt;
    };
    rules.moveSources = [=] { return game() ? viewCitySet(game()->moveSources(self())) : QSet<qint64>(); };
    rules.moveTargets = [=](qint64 from) {
        return game() ? viewCitySet(game()->moveTargets(self(), int(from))) : QSet<qint64>();
    };
    // With an empty marble pool no city is offered, whatever the game would answer, because there
    // is nothing to spend.
    rules.musterCities = [=, this] {
        return game() && number() > 0 ? viewCitySet(game()->musterCities(self())) : QSet<qint64>();
    };
    rules.musterMax = [this] { return qint64(number()); };
    rules.onAttack = [this](qint64 from, qint64 to, MarbleActionRules::Count count) {
        if (session())
            session()->attack(int(from), int(to), viewCountOf(count));
    };
    rules.onMove = [this](qint64 from, qint64 to, MarbleActionRules::Count count) {
        if (session())
            session()->move(int(from), int(to), viewCountOf(count));
    };
    rules.onMuster = [this](qint64 city, MarbleActionRules::Count count) {
        if (session())
            session()->muster(int(city), viewCountOf(count));
    };
    m_picker = std::make_unique<MarbleActionPicker>(std::move(rules));

    const auto sessionOf = [this]() -> const MarbleKingdomSession* { return session(); };
    const auto colorOfId = [this](const std::string& id) { return colorOf(id); };
    const auto nameOfId = [this](const std::string& id) { return nameOf(id); };
    m_feed = std::make_unique<KingdomBattleFeed>(
        sessionOf,
        KingdomSideLook{nameOfId, [this](const std::string& id) { return avatarUrlOf(id); }, colorOfId});

    // A painter is made for each paint from fresh inputs, so the layer keeps no copy of the game
    // that could go stale.
    m_board = new KingdomPaintLayer(
        [this](QPainter& painter, QSizeF size) { KingdomBoardPainter(boardInputs(false)).paintBoard(painter, size); },
        this);
    m_board->setObjectName(QStringLiteral("voice_marble_canvas"));
    m_map = new KingdomMapView(sessionOf, *m_picker, colorOfId, nameOfId, this);

    // Wide: the action bar under the map and the rules button on the board's corner.
    m_wideBar = new KingdomBarBackdrop(*m_picker, this);
    auto* wideLayout = new QVBoxLayout(m_wideBar);
    wideLayout->setContentsMargins(6, 4, 6, 4);
    m_wideActions = new MarbleActionBar(*m_picker, false, m_wideBar);
    m_wideStatus = new MarbleRoundStatus;
    m_wideRing = new MarbleRoundRing;
    m_wideRing->setObjectName(QStringLiteral("marble_round_ring"));
    m_wideActions->setRoundParts(m_wideRing, m_wideStatus);
    wideLayout->addWidget(m_wideActions);
    m_rules = new QToolButton(this);
    m_rules->setObjectName(QStringLiteral("marble_rules"));
    m_rules->setAutoRaise(true);
    m_rules->setIconSize(QSize(18, 18));
    m_rules->setFixedSize(28, 28);
    m_rules->setToolTip(l10n::tr(QStringLiteral("marble_rules_title")));
    connect(m_rules, &QToolButton::clicked, this, &VoiceMarbleView::showRules);

    // Phone: the board's toggle, the roster and rules on top, the orders at the bottom.
    auto* toggle = new KingdomBoardToggle(this);
    m_boardToggle = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this] {
        // Stores the opposite of what is on screen now. From the first click on, this choice
        // replaces the boardFits test in rebuild.
        m_boardChoice = !m_boardShown;
        rebuild();
    });
    m_topBar = new MarbleHudPanel(this, QMargins(8, 0, 2, 0));
    m_topBar->setObjectName(QStringLiteral("marble_top_bar"));
    auto* topRow = new QHBoxLayout(m_topBar);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(4);
    m_roster = new QScrollArea(m_topBar);
    m_roster->setObjectName(QStringLiteral("marble_roster"));
    m_roster->setFrameShape(QFrame::NoFrame);
    m_roster->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_roster->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_roster->setWidgetResizable(true);
    m_roster->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* rosterHolder = new QWidget(m_roster);
    m_rosterRow = new QHBoxLayout(rosterHolder);
    m_rosterRow->setContentsMargins(0, 0, 0, 0);
    m_rosterRow->setSpacing(6);
    // The stretch stays the last item of the row. refreshChips depends on it: it empties the row
    // down to one item and inserts chips in front of that one.
    m_rosterRow->addStretch(1);
    m_roster->setWidget(rosterHolder);
    topRow->addWidget(m_roster, 1);
    topRow->addWidget(marbleHudIconButton(m_topBar, QStringLiteral("marble_rules"), MarbleGlyph::help,
                                          l10n::tr(QStringLiteral("marble_rules_title")),
                                          &AppColors::textSecondary, [this] { showRules(); }));
    m_controls = new MarbleHudLentSlot(m_topBar);
    topRow->addWidget(m_controls);
    m_actionPanel = new MarbleHudPanel(this, QMargins(6, 6, 6, 6));
    m_actionPanel->setObjectName(QStringLiteral("marble_action_panel"));
    auto* panelLayout = new QVBoxLayout(m_actionPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbActions = new MarbleActionBar(*m_picker, true, m_actionPanel);
    auto* thumbStatus = new QWidget;
    auto* thumbStatusLayout = new QVBoxLayout(thumbStatus);
    thumbStatusLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbStatus = new MarbleRoundStatus(thumbStatus);
    thumbStatusLayout->addWidget(m_thumbStatus);
    m_offLine = new QLabel(thumbStatus);
    m_offLine->setObjectName(QStringLiteral("marble_off_line"));
    m_offLine->setWordWrap(true);
    thumbStatusLayout->addWidget(m_offLine);
    m_thumbRing = new MarbleRoundRing;
    m_thumbRing->setObjectName(QStringLiteral("marble_round_ring"));
    m_thumbActions->setRoundParts(m_thumbRing, thumbStatus);
    panelLayout->addWidget(m_thumbActions);

    m_battle = new MarbleWorldBattleWindow(*m_feed, this);
    m_victory = new KingdomPaintLayer(
        [this](QPainter& painter, QSizeF size) {
            KingdomBoardPainter(boardInputs(true)).paintVictory(painter, size);
        },
        this);

    // The amount step changes the height of the wide bar, so the wide form is placed again at
    // once. An empty room has no chips to place and is skipped.
    connect(m_picker.get(), &MarbleActionPicker::changed, this, [this] {
        m_wideBar->update();
        if (!m_phone && !m_room.participants.isEmpty())
            placeWide(MarbleLayout::of(size(), rosterCount(), false, false));
    });
    connect(&MarbleKingdomActive::instance(), &MarbleKingdomActive::changed, this,
            &VoiceMarbleView::onActiveChanged);
    // Runs the theme styling once by hand, so the label and the rules icon have their colours from
    // the start. It ends in refreshRound, so it must come after all bars, rings and labels exist.
    QEvent themed(QEvent::PaletteChange);
    changeEvent(&themed);
    // The offline branch of onActiveChanged neither syncs nor rebuilds, so both follow here. The
    // session comes first because sync writes the gear into it.
    onActiveChanged();
    sync();
    rebuild();
}

VoiceMarbleView::~VoiceMarbleView() {
    // The timer goes first so no further frame can reach the view. An own session is told its
    // viewer left before it is disposed; a room's session just loses a viewer.
    Clock::instance().cancel(m_ticker);
    if (m_session && m_watching)
        session()->viewClosed();
    if (m_own)
        m_own->dispose();
}

MarbleKingdomSession* VoiceMarbleView::session() const {
    // The cast is valid because adopt is what fills m_session, and it takes a
    // MarbleKingdomSession.
    return static_cast<MarbleKingdomSession*>(m_session.data());
}

void VoiceMarbleView::setRoom(VoiceMarbleRoom room) {
    m_room = std::move(room);
    sync();
    rebuild();
}

void VoiceMarbleView::setControls(QWidget* controls) {
    m_controls->hold(controls);
}

QWidget* VoiceMarbleView::controls() const {
    return m_controls->held();
}

double VoiceMarbleView::levelOf(const std::string& identity) const {
    // tick fills m_levels; an identity it has not met yet counts as silent.
    const auto found = m_levels.find(identity);
    return found == m_levels.end() ? 0.0 : found->second;
}

// The local identity counts only while it is among the participants. Otherwise the first
// participant plays, and an empty room gives an empty id, with which the session does not count
// itself as host.
std::string VoiceMarbleView::ownSessionSelf() const {
    for (const RoomParticipant& p : m_room.participants)
        if (p.identity == m_room.localIdentity)
            return p.identity.toStdString();
    return m_room.participants.isEmpty() ? std::string() : m_room.participants.front().identity.toStdString();
}

// Has three outcomes: take over a newly active session, keep the present one when none is active,
// or create an offline session when there is nothing to show at all.
void VoiceMarbleView::onActiveChanged() {
    if (MarbleKingdomSession* active = MarbleKingdomSession::active()) {
        // A signal about the session already on screen must not reach adopt, which would cancel an
        // order being picked.
        if (active != session()) {
            adopt(active, false);
            sync();
            rebuild();
        }
        return;
    }
    // The view keeps showing the session it has after the room's one goes away.
    if (m_session)
        return;
    // No room is connected: play alone on a session of this view's own.
    QPointer<VoiceMarbleView> self(this);
    // The callbacks go through a guarded pointer, so a call after the view is gone gets an empty
    // id, an empty list or level 0. The closing false turns self ticking off: this session
    // advances through the view's own tick.
    auto own = std::make_unique<MarbleKingdomSession>(
        std::make_unique<OfflineMarbleLink>([self] { return self ? self->ownSessionSelf() : std::string(); }),
        [self] {
            std::vector<std::string> ids;
            if (self)
                for (const RoomParticipant& p : self->m_room.participants)
                    ids.push_back(p.identity.toStdString());
            return ids;
        },
        [self](const std::string& identity) { return self ? self->levelOf(identity) : 0.0; }, false);
    MarbleKingdomSession* next = own.get();
    // Ownership is stored before adopt runs. Passing true then tells adopt to leave m_own alone;
    // with false it would dispose the session it is about to show.
    m_own = std::move(own);
    adopt(next, true);
}

void VoiceMarbleView::adopt(MarbleKingdomSession* next, bool owned) {
    // A half-picked order names cities of the old session's game, so it is dropped before the
    // swap.
    m_picker->cancel();
    if (m_session && m_watching)
        session()->viewClosed();
    // The own session has had its viewClosed above, so it can be disposed and, at the end of this
    // block, destroyed. Moving it out first leaves m_own empty while dispose runs.
    if (!owned && m_own) {
        std::unique_ptr<MarbleKingdomSession> previous = std::move(m_own);
        previous->dispose();
    }
    m_session = next;
    // Lets reportEntry fire once more for the new session.
    m_reported = false;
    // Repeats viewOpened on the new session if the view is visible, which keeps the opened and
    // closed calls paired on both.
    if (m_session && m_watching)
        session()->viewOpened();
}

void VoiceMarbleView::sync() {
    QStringList ids;
    std::set<std::string> present;
    for (const RoomParticipant& p : m_room.participants) {
        ids << p.identity;
        present.insert(p.identity.toStdString());
    }
    // Colours are assigned even without a session, as the chips need them.
    m_colors->sync(ids);
    if (!session())
        return;
    session()->retainOnly(present);
    for (const QString& id : ids) {
        const auto text = [](const std::optional<QString>& value) {
            return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
        };
        // Hat first, weapon second, and an empty hat name becomes no hat. The whole pair is
        // replaced, so taking something off also reaches the session.
        session()->gear[id.toStdString()] = {text(viewNonEmpty(m_room.hats.value(id))), text(weaponOf(id))};
    }
}

void VoiceMarbleView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_watching changes together with viewOpened and viewClosed, so a repeated show event does
    // not count the same view twice.
    if (!m_watching && m_session) {
        m_watching = true;
        session()->viewOpened();
    }
    // Zero means no timer, which keeps a second show event from starting another. The time stamp
    // is reset here so that the time spent hidden does not arrive as one huge first step.
    if (!m_ticker) {
        m_lastTickMs = Clock::instance().monotonicMs();
        m_ticker = Clock::instance().periodic(kViewFrameMs, this, [this] {
            const qint64 now = Clock::instance().monotonicMs();
            tick(double(now - m_lastTickMs) / 1000.0);
            m_lastTickMs = now;
        });
    }
    rebuild();
}

void VoiceMarbleView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Without the timer this view sends no more steps, so an offline session stands still while
    // hidden. Setting zero lets showEvent start the timer again.
    Clock::instance().cancel(m_ticker);
    m_ticker = 0;
    if (m_watching && m_session) {
        m_watching = false;
        session()->viewClosed();
    }
}

void VoiceMarbleView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    // A new theme: the styled texts and the icon take its colours.
    m_shownRound.clear();
    m_offLine->setStyleSheet(QStringLiteral("color: %1; font-size: 12.5px; font-weight: 700;")
                                 .arg(viewCss(AppColors::goldText())));
    m_rules->setIcon(marbleGlyphIcon(MarbleGlyph::help, AppColors::textSecondary(), 18));
    // The cleared m_shownRound differs from the text built there, so the status labels are set
    // again even though the second has not changed.
    refreshRound();
}

void VoiceMarbleView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

// ---- what the screen reads ----

QColor VoiceMarbleView::colorOf(const std::string& identity) const {
    // An empty identity stands for a neutral city's owner. The bot has a fixed colour because sync
    // hands participants alone to m_colors.
    if (identity.empty())
        return kKingdomNeutral;
    if (identity == MarbleKingdomSession::kBot)
        return kKingdomBot;
    return m_colors->of(QString::fromStdString(identity));
}

QString VoiceMarbleView::nameOf(const std::string& identity) const {
    if (identity.empty())
        return l10n::tr(QStringLiteral("marble_neutral"));
    if (identity == MarbleKingdomSession::kBot)
        return l10n::tr(QStringLiteral("marble_bot"));
    const QString id = QString::fromStdString(identity);
    // Falls back step by step: the room's display name, then the participant's own name, then the
    // bare identity.
    if (const QString shown = m_room.displayNames.value(id); !shown.isEmpty())
        return shown;
    for (const RoomParticipant& p : m_room.participants)
        if (p.identity == id && !p.name.isEmpty())
            return p.name;
    return id;
}

QString VoiceMarbleView::avatarUrlOf(const std::string& identity) const {
    return m_room.avatarUrls.value(QString::fromStdString(identity));
}

bool VoiceMarbleView::canAct() const {
    return session() && session()->game && session()->game->canAct(session()->selfId());
}

bool VoiceMarbleView::canMove() const {
    // Orders need a living part in the game, no order yet this round, and time left. With
    // roundStart at 100 they are open up to, but not at, clock 120.
    return canAct() && !session()->movedThisRound() &&
           session()->game->clock < session()->game->roundStart + kViewRoundSeconds;
}

bool VoiceMarbleView::botShown() const {
    const MarbleKingdomSession* s = session();
    // Also true once the bot is out, so its chip stays in the roster instead of vanishing and
    // shifting the layout.
    return s && s->game && (s->game->isPlayer(MarbleKingdomSession::kBot) || s->game->isOut(MarbleKingdomSession::kBot));
}

int VoiceMarbleView::number() const {
    // No session, or no entry for the own identity, reads as 1, the starting value in Kingdom. A
    // lookup with find avoids creating an entry; a negative pool reads as 0.
    if (!session())
        return 1;
    const auto found = session()->kingdoms.find(session()->selfId());
    return found == session()->kingdoms.end() ? 1 : std::max(found->second.number, 0);
}

int VoiceMarbleView::rosterCount() const {
    return int(m_room.participants.size()) + (botShown() ? 1 : 0);
}

bool VoiceMarbleView::boardFits(QSizeF size, int count) const {
    const MarbleKingdomSession* s = session();
    // Also keeps the ratio below from dividing by zero.
    if (!s || !s->game || s->game->map->world().w() <= 0)
        return false;
    const WorldMap& world = s->game->map->world();
    // Measures the full board whatever is shown now. In a box 400 wide with a world twice as wide
    // as high, the board ends at 322.8; with 8, a map of 192 and 104 for the orders that makes
    // 626.8, so a height of 800 fits it and 600 does not.
    const MarbleLayout full = MarbleLayout::of(size, count, true, true);
    return full.board.bottom() + 8 + (size.width() - 16) * double(world.h()) / double(world.w()) + 104 <=
           size.height();
}

KingdomBoardInputs VoiceMarbleView::boardInputs(bool victory) const {
    KingdomBoardInputs in;
    in.session = session();
    for (const RoomParticipant& p : m_room.participants)
        in.ids.push_back(p.identity.toStdString());
    // The count includes the bot while ids does not. It has to equal the count rebuild lays out
    // with, or the painted board and the placed widgets drift apart.
    in.count = rosterCount();
    in.selfId = session() ? session()->selfId() : std::string();
    in.colorOf = [this](const std::string& id) { return colorOf(id); };
    in.nameOf = [this](const std::string& id) { return nameOf(id); };
    in.avatarUrlOf = [this](const std::string& id) { return avatarUrlOf(id); };
    in.levelOf = [this](const std::string& id) { return levelOf(id); };
    in.phone = m_phone;
    in.boardShown = victory ? false : m_boardShown;
    return in;
}

QString VoiceMarbleView::rosterSignature() const {
    // Spells out the session state that the chips and the layout depend on, so tick can detect a
    // change with one comparison. Session data newly shown on a chip has to be added here, or the
    // chip goes stale. Room data such as names and hats is absent because setRoom rebuilds anyway.
    const MarbleKingdomSession* s = session();
    const ConquestGame* game = s ? s->game.get() : nullptr;
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    QString sig = game ? QString::number(game->id) : QStringLiteral("null");
    sig += u'|' + (game ? QString::number(game->map->seed()) : QStringLiteral("null"));
    sig += u'|' + (s && s->crown ? QString::fromStdString(*s->crown) : QStringLiteral("null"));
    sig += u'|' + flag(canAct()) + u'|' + flag(canMove()) + u'|' + flag(botShown()) + u'|';
    if (s)
        for (const LocalBattle& battle : s->battles)
            sig += QString::fromStdString(battle.siege.id) + u',';
    sig += u'|';
    std::vector<std::string> ids;
    for (const RoomParticipant& p : m_room.participants)
        ids.push_back(p.identity.toStdString());
    if (botShown())
        ids.push_back(MarbleKingdomSession::kBot);
    // A player u1 with 3 marbles and 2 cities adds "u1:3:2:true;". Without a game the entry reads
    // 0 cities and alive.
    for (const std::string& id : ids) {
        int kingdom = 1;
        if (s)
            if (const auto found = s->kingdoms.find(id); found != s->kingdoms.end())
                kingdom = found->second.number;
        sig += QString::fromStdString(id) + u':' + QString::number(kingdom) + u':' +
               QString::number(game ? game->citiesOf(id) : 0) + u':' + flag(game ? game->isAlive(id) : true) + u';';
    }
    return sig;
}

// ---- the frame ----

void VoiceMarbleView::tick(double dt) {
    // Speech levels are refreshed before the step, since an offline session reads them through
    // levelOf while it runs.
    for (const RoomParticipant& p : m_room.participants) {
        const bool local = p.identity == m_room.localIdentity;
        const bool forced = local ? m_room.localSpeakingForced : m_room.speakingForced.value(p.identity, false);
        m_levels[p.identity.toStdString()] = speechLevel(p, local, forced, false);
    }
    if (!session())
        return;
    session()->step(dt);
    // Comes after the step, which may have ended the round or used up the order, so the picker
    // works with the state about to be painted.
    m_picker->sync(canMove());
    reportEntry();
    ++m_tick;
    m_board->update();
    m_map->frame(m_tick);
    m_victory->update();
    refreshRound();
    m_battle->refresh();
    m_battle->tick();
    // Chips and geometry are costly to redo, so they follow a changed signature and not the frame.
    if (rosterSignature() != m_shownSignature)
        rebuild();
}

void VoiceMarbleView::reportEntry() {
    const MarbleKingdomSession* s = session();
    // Reports nothing for an offline session, which is not the active one, nor before the own
    // identity is a player in the game.
    if (m_reported || !s || s != MarbleKingdomSession::active() || !s->game || !s->game->isPlayer(s->selfId()))
        return;
    // Set before the call starts, so the next frames do not send it again. A failed report is not
    // repeated for this session.
    m_reported = true;
    spawn([]() -> QCoro::Task<> { co_await RewardService::reportMarbleKingdom(); }(), this,
          QStringLiteral("marble kingdom report"));
}

void VoiceMarbleView::refreshRound() {
    const bool can = canAct();
    const ConquestGame* game = session() ? session()->game.get() : nullptr;
    // Past the end of the round this stays at 0. With roundStart 100 and clock 112.5 it is 7.5,
    // which fills the ring to 0.375.
    const double left = game ? std::max(game->roundStart + kViewRoundSeconds - game->clock, 0.0) : 0.0;
    const bool moved = session() && session()->movedThisRound();
    const bool waiting = game && game->roundWaiting();
    // Rounded to whole milliseconds first, then expressed in microseconds: 7.5 gives 7500000.
    const auto micros = std::chrono::microseconds(std::llround(left * 1000) * 1000);
    // The texts change once a second; restyling the labels every frame would cost more than the frame.
    const QString shown = QStringLiteral("%1|%2|%3|%4|%5")
                              .arg(can)
                              .arg(game ? game->round : 1)
                              .arg(MarbleRoundStatus::clockText(micros))
                              .arg(moved)
                              .arg(waiting);
    if (shown != m_shownRound) {
        m_shownRound = shown;
        for (MarbleRoundStatus* status : {m_wideStatus, m_thumbStatus}) {
            status->setVisible(can);
            if (can)
                status->set(game ? game->round : 1, micros, moved, waiting);
        }
    }
    // The ring shrinks smoothly, so unlike the texts it is set on each call.
    for (MarbleRoundRing* ring : {m_wideRing, m_thumbRing}) {
        ring->setVisible(can);
        if (can)
            ring->set(left / kViewRoundSeconds, moved, waiting);
    }
    // Visibility above follows canAct and the buttons follow canMove: after ordering, a player
    // still sees the clock but cannot order again this round.
    for (MarbleActionBar* bar : {m_wideActions, m_thumbActions})
        bar->setOrdersEnabled(canMove());
    const QString offLine =
        can || !session() ? QString() : KingdomBoardPainter::offLine(*session(), session()->selfId(), boardInputs(false).ids);
    // Setting the text of a wrapping label triggers a new layout, so an unchanged line is left
    // alone.
    if (m_offLine->text() != offLine)
        m_offLine->setText(offLine);
    m_offLine->setVisible(!offLine.isEmpty());
}

// ---- the build ----

KingdomChipLook VoiceMarbleView::chipLook(const RoomParticipant* participant) const {
    // A null participant means the bot, which gets name, colour and kingdom state but no avatar,
    // gear or callbacks.
    const MarbleKingdomSession* s = session();
    const std::string id = participant ? participant->identity.toStdString() : std::string(MarbleKingdomSession::kBot);
    KingdomChipLook look;
    look.name = nameOf(id);
    look.color = colorOf(id);
    if (s) {
        const auto found = s->kingdoms.find(id);
        look.number = found == s->kingdoms.end() ? 1 : found->second.number;
        look.dimmed = s->game && !s->game->isAlive(id);
        // An absent crown compares unequal to any id, so nobody is crowned then.
        look.crowned = s->crown == id;
    }
    if (!participant) {
        look.isBot = true;
        return look;
    }
    const QString identity = participant->identity;
    look.avatarUrl = viewNonEmpty(m_room.avatarUrls.value(identity));
    look.hat = viewNonEmpty(m_room.hats.value(identity));
    look.hatTint = hatTintOf(identity);
    look.weapon = weaponOf(identity);
    // The callbacks keep a copy of the participant, because setRoom replaces the list the pointer
    // points into while the chip lives on.
    const RoomParticipant who = *participant;
    if (m_room.watchable.contains(identity) && m_room.onWatch)
        look.onWatch = [this, who] { m_room.onWatch(who); };
    // The own chip gets no menu.
    if (identity != m_room.localIdentity && m_room.onMenu)
        look.onMenu = [this, who] { m_room.onMenu(who); };
    return look;
}

void VoiceMarbleView::refreshChips() {
    // The pointers refer to m_room.participants and hold for this call alone; nothing below stores
    // them.
    std::vector<std::pair<std::string, const RoomParticipant*>> roster;
    for (const RoomParticipant& p : m_room.participants)
        roster.emplace_back(p.identity.toStdString(), &p);
    if (botShown())
        roster.emplace_back(MarbleKingdomSession::kBot, nullptr);
    // Chips of those who left are deleted, the rest are reused with a new look, so a rebuild does
    // not recreate the roster widgets.
    for (auto it = m_chips.begin(); it != m_chips.end();) {
        const bool kept = std::any_of(roster.begin(), roster.end(), [&](const auto& entry) { return entry.first == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_chips.erase(it);
    }
    const bool narrow = width() < 720;
    for (const auto& [id, participant] : roster) {
        // A reference to the map's slot: an unknown id creates a null entry, and the new chip is
        // stored through it.
        KingdomRosterChip*& chip = m_chips[id];
        if (!chip) {
            chip = new KingdomRosterChip(chipLook(participant), narrow, this);
            chip->setObjectName(QStringLiteral("marble_") + QString::fromStdString(id));
        } else {
            chip->setLook(chipLook(participant), narrow);
        }
    }
    // The phone's roster row holds the chips in roster order; the wide form places them itself.
    while (m_rosterRow->count() > 1)
        delete m_rosterRow->takeAt(0);
    // Emptying the row removed its layout items but not the chips. Inserting in front of the
    // stretch moves a chip into the roster's holder; going back to wide makes it a child of the
    // view again.
    for (const auto& [id, participant] : roster) {
        KingdomRosterChip* chip = m_chips[id];
        if (m_phone) {
            m_rosterRow->insertWidget(m_rosterRow->count() - 1, chip);
        } else if (chip->parentWidget() != this) {
            chip->setParent(this);
        }
        // Changing a widget's parent hides it, so it has to be shown again.
        chip->show();
    }
}

void VoiceMarbleView::rebuild() {
    const bool empty = m_room.participants.isEmpty();
    // Shows the parts of both forms; placeWide or placePhone then hides what its form does not
    // use.
    for (QWidget* part : std::initializer_list<QWidget*>{m_board, m_map, m_wideBar, m_rules, m_topBar, m_actionPanel,
                                                          m_boardToggle, m_victory})
        part->setVisible(!empty);
    if (empty) {
        for (auto& [id, chip] : m_chips)
            delete chip;
        m_chips.clear();
        m_battle->hide();
        // Stored here as well, or tick would find a difference and rebuild an empty room on each
        // frame.
        m_shownSignature = rosterSignature();
        return;
    }
    const QSizeF box = size();
    const int count = rosterCount();
    // m_phone has to be settled first: the board choice, the layout and refreshChips all depend on
    // it. The user's own choice beats the fit test, and the wide form leaves m_boardShown false.
    m_phone = phoneLayout(box);
    m_boardShown = m_phone && m_boardChoice.value_or(boardFits(box, count));
    const MarbleLayout layout = MarbleLayout::of(box, count, m_boardShown, m_phone);
    refreshChips();
    if (m_phone)
        placePhone(layout);
    else
        placeWide(layout);
    // Battle and victory are raised after the form is placed, because placing raises its own
    // parts. The victory comes last and so ends up on top.
    m_battle->place(layout.battleArea(box).toAlignedRect(), std::nullopt);
    m_battle->raise();
    m_victory->setGeometry(rect());
    m_victory->raise();
    refreshRound();
    m_shownSignature = rosterSignature();
}

void VoiceMarbleView::placeWide(const MarbleLayout& layout) {
    for (QWidget* phone : std::initializer_list<QWidget*>{m_topBar, m_actionPanel, m_boardToggle})
        phone->hide();
    // The layer spans the whole view because the painter works out the board's place from the full
    // size itself.
    m_board->setGeometry(rect());
    m_board->lower();
    const QVector<QPointF> corners = layout.rosterSlots(int(m_chips.size()));
    int i = 0;
    // Counts through the participants in roster order, so i ends at the slot after them, which is
    // the bot's.
    for (const RoomParticipant& p : m_room.participants)
        if (KingdomRosterChip* chip = m_chips[p.identity.toStdString()])
            chip->move(QPointF(corners.value(i++)).toPoint() - chip->slotOffset());
    if (botShown()) {
        KingdomRosterChip* bot = m_chips[MarbleKingdomSession::kBot];
        bot->move(corners.value(i).toPoint() - bot->slotOffset());
    }
    for (auto& [id, chip] : m_chips)
        chip->raise();
    m_map->setPhone(false, {});
    m_map->setGeometry(layout.map.toAlignedRect());
    m_map->raise();
    // The bar, at most 560 wide, centred on the bar's place with its bottom on the bar's bottom.
    const double barWidth = std::min(560.0, layout.bar.width());
    m_wideBar->setFixedWidth(int(barWidth));
    m_wideBar->adjustSize();
    // When the content needs more than the planned 40, the bar grows upward over the map, since
    // its bottom edge is fixed.
    const int barHeight = std::max(m_wideBar->sizeHint().height(), int(layout.bar.height()));
    m_wideBar->setGeometry(int(layout.bar.left() + (layout.bar.width() - barWidth) / 2),
                           int(layout.bar.bottom()) - barHeight, int(barWidth), barHeight);
    m_wideBar->raise();
    m_rules->move(int(layout.board.right()) - 40, int(layout.board.top()));
    m_rules->raise();
}

void VoiceMarbleView::placePhone(const MarbleLayout& layout) {
    m_wideBar->hide();
    m_rules->hide();
    // The map fills the whole view under the other parts, so it is told how far down the board
    // reaches, plus a gap of 8.
    m_map->setPhone(true, MarbleHud::clearInsets(int(layout.board.bottom()) + 8));
    m_map->setGeometry(rect());
    m_map->lower();
    m_board->setGeometry(rect());
    m_board->raise();
    // The constructor stores a KingdomBoardToggle in m_boardToggle, which makes the cast valid.
    auto* toggle = static_cast<KingdomBoardToggle*>(m_boardToggle);
    toggle->setExpanded(m_boardShown);
    // Covers exactly the painted board. The board layer lets mouse events through, so a tap
    // anywhere on the card lands on this button.
    toggle->setGeometry(layout.board.toAlignedRect());
    toggle->raise();
    m_topBar->setGeometry(8, 8, width() - 16, 42);
    m_topBar->raise();
    // The width is fixed before the height is asked for, because the off line wraps and its height
    // depends on the width. The panel is then anchored 8 above the bottom edge.
    m_actionPanel->setFixedWidth(width() - 16);
    m_actionPanel->adjustSize();
    const int panelHeight = m_actionPanel->sizeHint().height();
    m_actionPanel->setGeometry(8, height() - 8 - panelHeight, width() - 16, panelHeight);
    m_actionPanel->raise();
}

void VoiceMarbleView::showRules() {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("marble_rules_dialog"));
    // open() below returns at once and no member keeps the dialog, so it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("marble_view")));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 18, 20, 14);
    auto* title = new QLabel(l10n::tr(QStringLiteral("marble_view")), dialog);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(viewCss(AppColors::onSurface())));
    column->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumWidth(420);
    QStringList paragraphs;
    // Blank lines in the translation separate paragraphs. The text is escaped because the label
    // renders rich text and would read a stray angle bracket as markup.
    for (const QString& paragraph : l10n::tr(QStringLiteral("marble_rules")).split(QStringLiteral("\n\n")))
        paragraphs << QStringLiteral("<p style=\"line-height: 150%;\">") + paragraph.toHtmlEscaped() +
                          QStringLiteral("</p>");
    auto* body = new QLabel(paragraphs.join(QString()), scroll);
    body->setObjectName(QStringLiteral("marble_rules_text"));
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setContentsMargins(0, 0, 10, 0); // clear of the scroll bar
    body->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(viewCss(AppColors::onSurface())));
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    auto* ok = new QPushButton(l10n::tr(QStringLiteral("ok")), dialog);
    ok->setObjectName(QStringLiteral("marble_rules_ok"));
    ok->setProperty("variant", QStringLiteral("text"));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, AppColors::cardBackground());
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    // Sized by the window, not by the view: 1000 by 700 gives 460 by 560, and 360 by 640 gives 328
    // by 560. The lower bounds of 280 and 240 win in a tiny window.
    const QSize area = window() ? window()->size() : size();
    dialog->resize(std::min(460, std::max(area.width() - 32, 280)), std::min(560, std::max(area.height() - 64, 240)));
    dialog->open();
}

} // namespace belmiq
