#include "features/voice/widgets/conquest/voice_marble_view.h"

#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_layout.h"
#include "features/voice/widgets/marble_world/marble_board_art.h"
#include "features/voice/widgets/marble_world/world_terrain.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace belmiq {

namespace {

const QColor kKingdomInk(0xFF4A3A28);
const QColor kKingdomNeutral(0xFFA8A296);
const QColor kKingdomBot(0xFF5B7DB1);

const std::vector<WorldSlot> kKingdomBoardRow = {WorldSlot::double_, WorldSlot::double_, WorldSlot::double_,
                                                 WorldSlot::same,    WorldSlot::halve,   WorldSlot::same,
                                                 WorldSlot::double_, WorldSlot::double_, WorldSlot::double_};

QString kingdomNameOf(const std::string& identity) {
    if (identity.empty())
        return l10n::tr(QStringLiteral("marble_neutral"));
    if (identity == MarbleKingdomSession::kBot)
        return l10n::tr(QStringLiteral("marble_bot"));
    return QString::fromStdString(identity);
}

QString kingdomInitialOf(const std::string& identity) {
    const QString name = kingdomNameOf(identity);
    return name.isEmpty() ? QString() : name.left(1).toUpper();
}

} // namespace

VoiceMarbleView::VoiceMarbleView(std::function<std::string()> selfId, QWidget* parent)
    : QWidget(parent)
    , m_selfId(std::move(selfId)) {
    setObjectName(QStringLiteral("voice_marble_view"));
    setMouseTracking(false);
    connect(&MarbleKingdomActive::instance(), &MarbleKingdomActive::changed, this,
            &VoiceMarbleView::onActiveChanged);
    onActiveChanged();
}

MarbleKingdomSession* VoiceMarbleView::session() const {
    return static_cast<MarbleKingdomSession*>(m_session.data());
}

VoiceMarbleView::~VoiceMarbleView() {
    Clock::instance().cancel(m_ticker);
    if (m_session && m_watching)
        session()->viewClosed();
    if (m_own)
        m_own->dispose();
}

void VoiceMarbleView::onActiveChanged() {
    if (MarbleKingdomSession* active = MarbleKingdomSession::active()) {
        adopt(active, false);
        return;
    }
    if (m_own)
        return;
    // No room is connected: play alone on a session of this view's own.
    auto selfId = m_selfId;
    auto own = std::make_unique<MarbleKingdomSession>(
        std::make_unique<OfflineMarbleLink>(selfId), [selfId] { return std::vector<std::string>{selfId()}; },
        [](const std::string&) { return 0.0; }, false);
    MarbleKingdomSession* next = own.get();
    m_own = std::move(own);
    adopt(next, true);
}

void VoiceMarbleView::adopt(MarbleKingdomSession* next, bool owned) {
    if (session() == next)
        return;
    if (m_session && m_watching)
        session()->viewClosed();
    std::unique_ptr<MarbleKingdomSession> previous;
    if (!owned && m_own) {
        previous = std::move(m_own);
        previous->dispose();
    }
    m_session = next;
    m_order = Order::none;
    m_source.reset();
    if (m_session && m_watching)
        session()->viewOpened();
    update();
}

void VoiceMarbleView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_watching && m_session) {
        m_watching = true;
        session()->viewOpened();
    }
    if (!m_ticker) {
        m_lastTickMs = Clock::instance().monotonicMs();
        m_ticker = Clock::instance().periodic(16, this, [this] {
            const qint64 now = Clock::instance().monotonicMs();
            tick(double(now - m_lastTickMs) / 1000.0);
            m_lastTickMs = now;
        });
    }
}

void VoiceMarbleView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Clock::instance().cancel(m_ticker);
    m_ticker = 0;
    if (m_watching && m_session) {
        m_watching = false;
        session()->viewClosed();
    }
}

void VoiceMarbleView::tick(double dt) {
    if (!m_session)
        return;
    session()->step(dt);
    update();
}

QColor VoiceMarbleView::colorOf(const std::string& identity) {
    if (identity.empty())
        return kKingdomNeutral;
    if (identity == MarbleKingdomSession::kBot)
        return kKingdomBot;
    // A stable hue per member, the same on every peer.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : identity)
        hash = (hash ^ c) * 16777619u;
    return QColor::fromHsl(int(hash % 360), 150, 120);
}

QString VoiceMarbleView::offLine(const MarbleKingdomSession& session, const std::string& selfId) {
    if (!session.game || session.game->over || selfId.empty())
        return {};
    if (session.game->isOut(selfId))
        return l10n::tr(QStringLiteral("marble_you_are_out"));
    if (!session.game->isPlayer(selfId))
        return l10n::tr(QStringLiteral("marble_next_game"));
    return {};
}

double VoiceMarbleView::chuteHalf(int count) {
    const int n = std::max(count, 1);
    const double spacing = std::min(592.0 / n, 30.0);
    return std::max((n - 1) / 2.0 * spacing + 12 + 6, 28.0);
}

int VoiceMarbleView::rosterCount() const {
    if (!m_session || !session()->game)
        return 1;
    return int(session()->game->players().size());
}

void VoiceMarbleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    if (!m_session)
        return;
    const QSizeF box = size();
    const bool phone = MarbleLayout::phoneLayout(box);
    const MarbleLayout layout = MarbleLayout::of(box, rosterCount(), false, phone);
    paintMap(painter, layout.map);
    paintBoard(painter, layout.board, layout.scale);

    // The roster: every player's colour, initial and kingdom number.
    if (session()->game && !phone) {
        const auto players = session()->game->players();
        const QVector<QPointF> corners = layout.rosterSlots(int(players.size()));
        for (int i = 0; i < corners.size(); ++i) {
            const std::string& who = players[std::size_t(i)];
            const QPointF at = corners[i] + QPointF(12, 12);
            painter.setOpacity(session()->game->isOut(who) ? 0.4 : 1.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colorOf(who));
            painter.drawEllipse(at, 10, 10);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPixelSize(10);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(at - QPointF(10, 10), QSizeF(20, 20)), Qt::AlignCenter,
                             kingdomInitialOf(who));
            painter.setPen(palette().windowText().color());
            const auto found = session()->kingdoms.find(who);
            painter.drawText(QRectF(at + QPointF(12, -8), QSizeF(30, 16)), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(found == session()->kingdoms.end() ? 1 : found->second.number));
            painter.setOpacity(1);
        }
    }
    if (!phone)
        paintBar(painter, layout.bar);

    // The victory banner over everything.
    if (session()->victory) {
        const Victory& v = *session()->victory;
        const double o = std::min(v.age / 0.3, 1.0) * std::clamp((5 - v.age) / 0.8, 0.0, 1.0);
        if (o > 0) {
            QColor veil = palette().window().color();
            veil.setAlphaF(0.78 * o);
            painter.fillRect(rect(), veil);
            painter.setOpacity(o);
            QFont font = painter.font();
            font.setPixelSize(26);
            font.setWeight(QFont::Black);
            painter.setFont(font);
            painter.setPen(palette().windowText().color());
            QString line = l10n::tr(QStringLiteral("marble_game_winner"));
            line.replace(QStringLiteral("{name}"), kingdomNameOf(v.winner));
            painter.drawText(QRectF(0, height() * 0.4, width(), 40), Qt::AlignCenter, line);
            font.setPixelSize(15);
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            QString cities = l10n::tr(QStringLiteral("marble_game_cities"));
            cities.replace(QStringLiteral("{count}"), QString::number(v.cities));
            painter.drawText(QRectF(0, height() * 0.4 + 40, width(), 24), Qt::AlignCenter, cities);
            painter.setOpacity(1);
        }
    }
}

void VoiceMarbleView::paintBoard(QPainter& painter, const QRectF& board, double scale) {
    painter.save();
    painter.translate(board.topLeft());
    painter.scale(scale, scale);
    painter.save();
    std::vector<QPointF> falling;
    QMap<int, double> flashes;
    for (const auto& [key, marble] : session()->marbles) {
        if (!marble.landedAge) {
            falling.emplace_back(marble.x, marble.y);
        } else if (marble.y >= MarbleBoard::kSlotTop) {
            const int slot = std::clamp(int(std::floor(marble.x / MarbleBoard::kSlotWidth)), 0, 8);
            const double fade = std::clamp(1 - *marble.landedAge / 0.8, 0.0, 1.0);
            flashes[slot] = std::max(flashes.value(slot, 0.0), fade);
        }
    }
    MarbleBoardArt::clip(painter);
    MarbleBoardArt::sheet(painter);
    MarbleBoardArt::chute(painter, chuteHalf(rosterCount()));
    MarbleBoardArt::pegs(painter, falling, 9);
    MarbleBoardArt::slotRow(painter, kKingdomBoardRow, flashes);
    for (const auto& [key, marble] : session()->marbles) {
        const QColor colour = colorOf(marble.owner);
        const double fade = marble.landedAge ? std::clamp(1 - *marble.landedAge / 0.8, 0.0, 1.0) : 1.0;
        const QPointF p(marble.x, marble.y);
        if (!marble.landedAge) {
            std::vector<QPointF> trail;
            for (int k = 8; k >= 1; --k)
                trail.emplace_back(marble.x - marble.vx * 0.02 * k, marble.y - marble.vy * 0.02 * k);
            MarbleBoardArt::streak(painter, trail, p, colour);
        }
        const auto gear = session()->gearOf(marble.owner);
        const auto hat =
            gear.first ? std::optional<QString>(QString::fromStdString(*gear.first)) : std::nullopt;
        const auto weapon =
            gear.second ? std::optional<QString>(QString::fromStdString(*gear.second)) : std::nullopt;
        painter.setOpacity(fade);
        MarbleBoardArt::fighter(painter, p, colour, colour, kingdomInitialOf(marble.owner), hat, weapon,
                                marble.vx);
        painter.setOpacity(1);
        if (marble.landedAge)
            continue;
        const auto found = session()->kingdoms.find(marble.owner);
        const QString number = QString::number(found == session()->kingdoms.end() ? 1 : found->second.number);
        const double half = (6.0 * number.size() + 10) / 2;
        const QPointF c = p + QPointF(0, 21);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(c - QPointF(half, 6), c + QPointF(half, 6)), 6, 6);
        QFont font = painter.font();
        font.setPixelSize(9);
        font.setWeight(QFont::ExtraBold);
        painter.setFont(font);
        painter.setPen(kKingdomInk);
        painter.drawText(QRectF(c - QPointF(half, 6), c + QPointF(half, 6)), Qt::AlignCenter, number);
    }
    MarbleBoardArt::border(painter);
    painter.restore();
    const QString status = offLine(*session(), session()->selfId());
    if (!status.isEmpty()) {
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        const double w = std::min(560.0, double(painter.fontMetrics().horizontalAdvance(status)));
        QColor back = palette().window().color();
        back.setAlphaF(0.85);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawRoundedRect(QRectF(10, 10, w + 16, painter.fontMetrics().height() + 10), 8, 8);
        painter.setPen(palette().link().color());
        painter.drawText(QRectF(18, 15, w, painter.fontMetrics().height()), Qt::AlignLeft, status);
    }
    painter.restore();
}

void VoiceMarbleView::paintMap(QPainter& painter, const QRectF& area) {
    m_mapArea = area;
    if (!session()->game)
        return;
    const ConquestGame& game = *session()->game;
    const ConquestMap::Ptr& map = game.map;
    const std::shared_ptr<const WorldMap> world(map, &map->world());
    const auto terrain = WorldTerrain::of(world);
    const QSizeF units = terrain->size();
    if (units.isEmpty() || area.width() < 2 || area.height() < 2)
        return;
    const double zoom = std::min(area.width() / units.width(), area.height() / units.height());
    const QPointF origin(area.left() + (area.width() - units.width() * zoom) / 2,
                         area.top() + (area.height() - units.height() * zoom) / 2);
    m_mapTransform = QTransform::fromTranslate(origin.x(), origin.y()).scale(zoom, zoom);
    painter.save();
    painter.setClipRect(area);
    painter.setTransform(m_mapTransform, true);
    terrain->paint(painter, QRectF(QPointF(0, 0), units), zoom);

    // Armies between their two cities.
    for (const ConquestArmy& army : game.armies) {
        const QPointF a(map->xs()[std::size_t(army.from)], map->ys()[std::size_t(army.from)]);
        const QPointF b(map->xs()[std::size_t(army.to)], map->ys()[std::size_t(army.to)]);
        const QPointF at = a + (b - a) * army.progress;
        painter.setPen(QPen(kKingdomInk, 0.8));
        painter.setBrush(colorOf(army.owner));
        painter.drawEllipse(at, 4.5, 4.5);
        QFont font = painter.font();
        font.setPixelSize(6);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(at - QPointF(6, 3), QSizeF(12, 6)), Qt::AlignCenter,
                         QString::number(army.count));
    }
    // Cities in their owners' colours, with the marbles they show.
    for (int c = 0; c < map->length(); ++c) {
        const QPointF at(map->xs()[std::size_t(c)], map->ys()[std::size_t(c)]);
        const std::string& owner = game.owners[std::size_t(c)];
        const bool capital = game.capitalCities.count(c) != 0;
        const double r = capital ? 8 : 6.5;
        painter.setPen(QPen(m_source == c ? QColor(Qt::white) : kKingdomInk, m_source == c ? 2.0 : 1.0));
        painter.setBrush(colorOf(owner));
        painter.drawEllipse(at, r, r);
        if (game.besieged(c)) {
            painter.setPen(QPen(QColor(0xFFD0453A), 1.4, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, r + 3, r + 3);
        }
        QFont font = painter.font();
        font.setPixelSize(7);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)), Qt::AlignCenter,
                         QString::number(game.garrisonShown(c)));
        font.setPixelSize(6);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(kKingdomInk);
        painter.drawText(QRectF(at + QPointF(-30, r + 1), QSizeF(60, 8)), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(map->world().cities()[std::size_t(c)].name));
    }
    // Map notes: a muster rises over its city, and a city that changed hands or held pulses.
    for (const MapToast& toast : session()->toasts) {
        const ConquestEvent& event = toast.event;
        if (!map->isCity(event.city))
            continue;
        const QPointF at(map->xs()[std::size_t(event.city)], map->ys()[std::size_t(event.city)]);
        const double fade = std::clamp(1 - toast.age / 2.4, 0.0, 1.0);
        painter.setOpacity(fade);
        if (event.kind == ConquestEventKind::muster) {
            QFont font = painter.font();
            font.setPixelSize(7);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(colorOf(event.player).darker(130));
            const QString text = l10n::tr(QStringLiteral("marble_toast_muster"))
                                     .replace(QStringLiteral("{count}"), QString::number(event.count));
            painter.drawText(QRectF(at + QPointF(-40, -22 - toast.age * 6), QSizeF(80, 9)), Qt::AlignCenter,
                             text);
        } else if (event.kind == ConquestEventKind::conquered || event.kind == ConquestEventKind::held) {
            painter.setPen(QPen(colorOf(event.player), 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, 9 + toast.age * 6, 9 + toast.age * 6);
        }
        painter.setOpacity(1);
    }
    painter.restore();
}

void VoiceMarbleView::paintBar(QPainter& painter, const QRectF& bar) {
    if (!session()->game || bar.height() < 10)
        return;
    const ConquestGame& game = *session()->game;
    const std::string self = session()->selfId();
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    QString status = l10n::tr(QStringLiteral("marble_round"))
                         .replace(QStringLiteral("{round}"), QString::number(game.round));
    if (game.roundWaiting())
        status = l10n::tr(QStringLiteral("marble_round_waiting"));
    else if (session()->movedThisRound())
        status = l10n::tr(QStringLiteral("marble_round_moved"));
    painter.setPen(palette().windowText().color());
    painter.drawText(QRectF(bar.left(), bar.top(), bar.width() * 0.4, bar.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, status);
    const bool can = game.canMove(self) && !session()->movedThisRound();
    const QString labels[3] = {l10n::tr(QStringLiteral("marble_muster")),
                               l10n::tr(QStringLiteral("marble_attack")),
                               l10n::tr(QStringLiteral("marble_move"))};
    const double w = std::min(110.0, bar.width() * 0.6 / 3 - 8);
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = QRectF(bar.right() - (3 - i) * (w + 8), bar.top() + 4, w, bar.height() - 8);
        const bool chosen = int(m_order) == i + 1;
        painter.setPen(Qt::NoPen);
        QColor fill = chosen ? palette().highlight().color() : palette().windowText().color();
        if (!chosen)
            fill.setAlphaF(0.1);
        if (!can)
            fill.setAlphaF(fill.alphaF() * 0.4);
        painter.setBrush(fill);
        painter.drawRoundedRect(m_buttons[i], 8, 8);
        painter.setPen(chosen ? palette().highlightedText().color() : palette().buttonText().color());
        painter.drawText(m_buttons[i], Qt::AlignCenter, labels[i]);
    }
}

std::optional<int> VoiceMarbleView::cityAt(QPointF point) const {
    if (!m_session || !session()->game || !m_mapArea.contains(point))
        return std::nullopt;
    const QPointF at = m_mapTransform.inverted().map(point);
    const ConquestMap& map = *session()->game->map;
    std::optional<int> best;
    double bestDistance = 14 * 14;
    for (int c = 0; c < map.length(); ++c) {
        const double dx = map.xs()[std::size_t(c)] - at.x();
        const double dy = map.ys()[std::size_t(c)] - at.y();
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = c;
        }
    }
    return best;
}

void VoiceMarbleView::pick(Order order) {
    m_order = m_order == order ? Order::none : order;
    m_source.reset();
    update();
}

void VoiceMarbleView::mousePressEvent(QMouseEvent* event) {
    if (!m_session || !session()->game)
        return;
    const QPointF at = event->position();
    for (int i = 0; i < 3; ++i) {
        if (m_buttons[i].contains(at)) {
            pick(Order(i + 1));
            return;
        }
    }
    const auto city = cityAt(at);
    if (!city || m_order == Order::none) {
        m_order = Order::none;
        m_source.reset();
        update();
        return;
    }
    const std::string self = session()->selfId();
    const ConquestGame& game = *session()->game;
    if (m_order == Order::muster) {
        session()->muster(*city);
        m_order = Order::none;
    } else if (!m_source) {
        if (game.owners[std::size_t(*city)] == self)
            m_source = *city;
    } else if (m_order == Order::attack) {
        session()->attack(*m_source, *city);
        m_order = Order::none;
        m_source.reset();
    } else {
        session()->move(*m_source, *city);
        m_order = Order::none;
        m_source.reset();
    }
    update();
}

} // namespace belmiq
