/*
 * Shows one live battle in a small window over the map that can be dragged by its header. The
 * battle is asked from the feed on each call and not kept, so refresh hides the window once there
 * is none. refresh does the slower work (size, place, faces, names, colours, queue) and ends in
 * tick, which renews the counts and asks the arena to repaint. The arena painter takes its ground
 * and face images from a cache that is emptied when the battle id changes. The dragged place is
 * shared by every window of the process.
 */
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/color_math.h"
#include "core/theme/follow_palette.h"
#include "core/theme/shadow_painter.h"
#include "features/voice/widgets/marble_world/marble_battle_feed.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "features/voice/widgets/marble_world/world_battle_art.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace belmiq {

using namespace marble_colors;

namespace {

QColor mixed(QRgb a, QRgb b, double t) {
    return lerpColor(QColor::fromRgba(a), QColor::fromRgba(b), t);
}

// Draws a rock as a nine-cornered stone from the bottom up: shadow, dark body, lighter top clipped
// to the body, then the edge. The corners lie 0.92 to 1.08 radii from the centre, so a rock of
// radius 20 reaches 18.4 to 21.6, and the height is pressed to nine tenths.
void paintRock(QPainter& painter, const WorldRock& rock) {
    // Seeded from the rock itself, so the same rock gets the same outline whenever the ground is
    // redrawn. The order of the draws counts: rotation first, then one radius per corner.
    QRandomGenerator random{quint32(quint64(rock.shape))};
    const double rotation = random.generateDouble() * 2 * std::numbers::pi;
    QPolygonF outline;
    for (int i = 0; i < 9; ++i) {
        const double angle = i * 2 * std::numbers::pi / 9 + rotation;
        const double radius = (0.92 + 0.16 * random.generateDouble()) * rock.r;
        outline << QPointF(rock.x + std::cos(angle) * radius, rock.y + 0.9 * std::sin(angle) * radius);
    }
    // The shadow, softened by a few offset copies: the ground is drawn once per battle and size.
    painter.setPen(Qt::NoPen);
    // The copies lie at (1.2, 3.2), (2, 4) and (2.8, 4.8), each with a third of the opacity, so
    // the shadow is darkest where they overlap.
    for (int k = 0; k < 3; ++k) {
        painter.setBrush(alpha(kInk, 0.28 / 3));
        painter.drawPolygon(outline.translated(2 + k * 0.8 - 0.8, 4 + k * 0.8 - 0.8));
    }
    painter.setBrush(mixed(kStone, kInk, 0.22));
    painter.drawPolygon(outline);
    QPainterPath clip;
    clip.addPolygon(outline);
    painter.save();
    // The light ellipse reaches 1.02 radii above the centre, beyond the flattened outline, so it
    // has to be clipped. Intersecting keeps the sheet's own clip, and the restore below lets the
    // edge be stroked at full width.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setBrush(mixed(kStone, kSand, 0.35));
    painter.drawEllipse(QPointF(rock.x - 0.25 * rock.r, rock.y - 0.3 * rock.r), 0.72 * rock.r, 0.72 * rock.r);
    painter.restore();
    QPen pen(mixed(kStone, kInk, 0.6), 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPolygon(outline);
}

// Gives the weapon's offset during a swing, where w is what is left of it, from 1 down to 0. It
// eases up to 0.45 in the first quarter, sweeps to -1.35 by 0.45 of the way and eases back to 0.
// The three pieces meet at their ends, so the weapon does not jump. With w at 0.65, p is 0.35, the
// middle of the sweep, and the result is -0.45.
double swingArc(double w) {
    // Written as a negated range so that NaN also ends as no swing.
    if (!(w > 0 && w < 1))
        return 0;
    const double p = 1 - w;
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    if (p < 0.25)
        return 0.45 * (1 - (1 - p / 0.25) * (1 - p / 0.25));
    if (p < 0.45)
        return 0.45 - 1.8 * smooth((p - 0.25) / 0.2);
    return -1.35 * (1 - smooth((p - 0.45) / 0.55));
}

// A negative player number stands for a side without a player. The feed may also find nobody, so
// callers must handle null; the name and colour helpers below then fall back to the neutral text
// and stone.
const WorldPlayer* sidePlayer(const MarbleBattleFeed& feed, const WorldBattleSide& side) {
    return side.player >= 0 ? feed.battlePlayer(side.player) : nullptr;
}

QString sideName(const MarbleBattleFeed& feed, const WorldBattleSide& side) {
    const WorldPlayer* player = sidePlayer(feed, side);
    if (!player)
        return l10n::tr("marble_world_neutral");
    return player->name.isEmpty() ? QStringLiteral("?") : player->name;
}

QColor sideColor(const MarbleBattleFeed& feed, const WorldBattleSide& side) {
    const WorldPlayer* player = sidePlayer(feed, side);
    return QColor::fromRgba(player ? player->color : kStone);
}

} // namespace

// Has to be called before ground and face, because neither compares the battle: two battles in an
// arena of the same size would otherwise share their rocks.
void MarbleArenaCache::forBattle(qint64 id) {
    if (m_battle != id) {
        m_battle = id;
        clear();
    }
}

void MarbleArenaCache::clear() {
    m_ground = QImage();
    m_groundArena = QSizeF();
    m_groundRatio = 0;
    m_faces.clear();
}

// The image is reused while arena size and pixel ratio stay the same. The result refers to the
// member, so a later rebuild or clear changes what the caller holds.
const QImage& MarbleArenaCache::ground(const WorldLiveBattle& battle, QSizeF arena, double ratio) {
    if (!m_ground.isNull() && m_groundArena == arena && m_groundRatio == ratio)
        return m_ground;
    const double a = arena.width() / WorldBattleSim::kArenaWidth;
    // Rounded up so that a part pixel at the edge is not lost: 400.5 units at ratio 1.5 need
    // 600.75 pixels and get 601.
    m_ground = QImage(int(std::ceil(arena.width() * ratio)), int(std::ceil(arena.height() * ratio)),
                      QImage::Format_ARGB32_Premultiplied);
    m_ground.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is handed out for drawing.
        QPainter painter(&m_ground);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(QPointF(0, 0), arena), 9, 9);
        painter.fillPath(sheet, QColor::fromRgba(kSand));
        painter.setClipPath(sheet);
        // The sheet and its clip are set in arena units; from here on the scale is that of the
        // simulation, in which the rocks are given.
        painter.scale(a, a);
        for (const WorldRock& rock : battle.sim().rocks())
            paintRock(painter, rock);
    }
    m_groundArena = arena;
    m_groundRatio = ratio;
    return m_ground;
}

// One image is kept per side and redrawn when colour, name or pixel size differs, so a resize or a
// renamed player needs no explicit clearing.
const QImage& MarbleArenaCache::face(int side, const QColor& color, const QString& name, int pixels) {
    Face& face = m_faces[side];
    if (!face.image.isNull() && face.color == color && face.name == name && face.pixels == pixels)
        return face.image;
    face = {color, name, pixels, QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied)};
    face.image.fill(Qt::transparent);
    QPainter painter(&face.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing below is in a 28-unit square with the disc filling it, so 56 pixels give a scale
    // of 2.
    painter.scale(pixels / 28.0, pixels / 28.0);
    // The light sits up and to the left, at (9.1, 8.4) with radius 12.6; past that radius the disc
    // keeps the darkest colour.
    QRadialGradient gradient(QPointF(14 - 0.35 * 14, 14 - 0.4 * 14), 0.9 * 14);
    gradient.setColorAt(0, lerpColor(color, Qt::white, 0.45));
    gradient.setColorAt(0.45, color);
    gradient.setColorAt(1, lerpColor(color, Qt::black, 0.3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(14, 14), 14, 14);
    // A first character outside the basic plane, such as an emoji, takes two UTF-16 units, and
    // cutting between them would leave half a character. An empty name gives a bare disc.
    if (!name.isEmpty())
        MarbleText::draw(painter, name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper(), QPointF(14, 14),
                         QColor::fromRgba(kInk), 14.7, 800);
    return face.image;
}

// Paints in layers: cached ground, fighters in simulation units under a clip, then labels and the
// verdict band in widget units. The cache is bound to the battle first, since the ground and face
// lookups rely on it.
void paintMarbleArena(QPainter& painter, const QSizeF& size, const WorldLiveBattle& battle,
                      const MarbleBattleFeed& feed, MarbleArenaCache& cache, double pixelRatio) {
    cache.forBattle(battle.battle().battleId);
    // The larger scale at which 400 x 236 still fits, with the rest split evenly: a size of 440 x
    // 236 gives scale 1 and 20 units free on the left and right.
    const double a = std::min(size.width() / 400, size.height() / 236);
    const QRectF arena((size.width() - 400 * a) / 2, (size.height() - 236 * a) / 2, 400 * a, 236 * a);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& ground = cache.ground(battle, arena.size(), pixelRatio);
    // The target is the image's own size divided by the ratio, not the arena's size: the image was
    // rounded up to whole pixels, and squeezing it into the arena would resample it.
    painter.drawImage(
        QRectF(arena.topLeft(), QSizeF(ground.width() / pixelRatio, ground.height() / pixelRatio)), ground);
    const QColor colors[2] = {sideColor(feed, battle.battle().attacker),
                              sideColor(feed, battle.battle().defender)};
    const WorldBattleSide* sides[2] = {&battle.battle().attacker, &battle.battle().defender};
    QPainterPath clip;
    clip.addRoundedRect(arena, 9, 9);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.translate(arena.topLeft());
    painter.scale(a, a);
    std::vector<WorldFighter> fighters = battle.sim().fighters();
    // Sorts a copy, leaving the simulation's list as it is. The fallen come first so that the
    // living cover them, then lower fighters cover those above; the stable sort keeps the order of
    // fighters at equal height.
    std::stable_sort(fighters.begin(), fighters.end(), [](const WorldFighter& x, const WorldFighter& y) {
        if (x.alive() != y.alive())
            return !x.alive();
        return x.y < y.y;
    });
    const double light = AppColors::isLight();
    for (const WorldFighter& f : fighters) {
        const QPointF c(f.x, f.y);
        if (!f.alive()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(alpha(kInk, 0.18));
            painter.drawEllipse(c, 7.7, 7.7);
            continue;
        }
        // Side is used as an index into two-element arrays, so it is forced to 0 or 1.
        const int side = std::clamp(f.side, 0, 1);
        const QColor color = colors[side];
        // The defender's ring is darkened, so the sides can be told apart even when both have the
        // same colour.
        const QColor ring = side == 0 ? color : lerpColor(color, QColor::fromRgba(kInk), 0.3);
        const WorldPlayer* player = sidePlayer(feed, *sides[side]);
        const QString name =
            player ? (player->name.isEmpty() ? QStringLiteral("?") : player->name) : QString();
        // The face is rendered at the device size it is shown in: scale 1.1 at ratio 2 gives 61.6,
        // rounded up to 62 pixels.
        const int pixels = int(std::ceil(a * pixelRatio * 28));
        const QImage& face = cache.face(side, color, name, pixels);
        paintWorldFighter(
            painter, c, [&](QPainter& p) { p.drawImage(QRectF(-14, -14, 28, 28), face); }, ring,
            sides[side]->hat, sides[side]->weapon, f.facing, f.flash, a * pixelRatio, swingArc(f.swing));
        // A maximum of zero counts as no health instead of dividing by it, and the clamp keeps the
        // bar within its track.
        const double health = std::clamp(f.maxHp > 0 ? f.hp / f.maxHp : 0.0, 0.0, 1.0);
        const QRectF track(f.x - 14, f.y + 17, 28, 3.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kInk, 0.6));
        painter.drawRoundedRect(track, 2, 2);
        painter.setBrush(light ? mixed(0xFFB42318, 0xFF035E44, health)
                               : mixed(0xFFF44336, 0xFF10B981, health));
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(28 * health, 3.5)), 2, 2);
        if (f.soldiers > 1) {
            // Soldiers left are taken from the share of health, rounded up: 10 soldiers at 45 of
            // 100 show 5. The tiny amount taken off keeps a floating-point result just above 3
            // from showing 4. A single soldier gets no badge.
            const qint64 n =
                std::max<qint64>(1, qint64(std::ceil(double(f.soldiers) * f.hp / f.maxHp - 1e-9)));
            if (n > 1) {
                const QString badge = QStringLiteral("\u00D7") + QString::number(n);
                const double w = MarbleText::width(badge, 9.5, 900) + 6;
                const QRectF pill(f.x + 10.92 - w / 2, f.y + 8.68 - 6.5, w, 13);
                painter.setBrush(alpha(kInk, 0.85));
                painter.setPen(QPen(color, 1.2));
                painter.drawRoundedRect(pill, 6, 6);
                MarbleText::draw(painter, badge, pill.center(), Qt::white, 9.5, 900);
            }
        }
    }
    painter.restore();

    // A label over each side's leader: the living fighter with the most health.
    std::vector<int> order;
    // Collects the sides that still have a living fighter. The loop below relies on this: for each
    // of these sides it is sure to find a leader, so the pointer is not null when it is read.
    for (const WorldFighter& f : battle.sim().fighters())
        if (f.alive() && std::find(order.begin(), order.end(), f.side) == order.end())
            order.push_back(f.side);
    for (int side : order) {
        const WorldFighter* leader = nullptr;
        for (const WorldFighter& f : battle.sim().fighters())
            if (f.alive() && f.side == side &&
                (!leader || f.hp > leader->hp || (f.hp == leader->hp && f.id < leader->id)))
                leader = &f;
        // The painter is back in widget units here, so the position is scaled by hand while the
        // text keeps its size. At scale 2 a leader at (100, 50) gets its label 200 right of and 54
        // below the arena's corner.
        const QPointF point(arena.left() + leader->x * a, arena.top() + (leader->y - 23) * a);
        // A label whose centre falls outside the arena is left out, as for a leader less than 23
        // units from the top.
        if (!(arena.left() <= point.x() && point.x() < arena.right() && arena.top() <= point.y() &&
              point.y() < arena.bottom()))
            continue;
        const int s = std::clamp(side, 0, 1);
        const QString name = sideName(feed, *sides[s]);
        // The cap of 100 matches the width limit given to the text below, with 5 units of pill on
        // either side.
        const double width = std::min(MarbleText::width(name, 10, 700), 100.0) + 10;
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kInk, 0.8));
        painter.drawRoundedRect(QRectF(point.x() - width / 2, point.y() - 7.5, width, 15), 7.5, 7.5);
        MarbleText::draw(painter, name, point, colors[s], 10, 700, std::nullopt, 100);
    }
    if (const auto verdict = battle.verdict()) {
        // An arena 236 high would give a band of 94.4, which is held to 64; the text then stops at
        // size 30.
        const double h = std::min(0.4 * arena.height(), 64.0);
        const QRectF band(arena.left(), arena.center().y() - h / 2, arena.width(), h);
        painter.fillRect(band, alpha(kInk, 0.82));
        const QString text = l10n::tr(verdict->attackerWon ? "marble_conquered" : "marble_held");
        const double size = std::min(0.55 * h, 30.0);
        const QColor stroke = AppColors::isLight() ? QColor::fromRgba(kInk) : AppColors::background();
        // The outline is passed as a share of the text size: at size 30 it is 6 / 30, or 0.2.
        // Below size 10 the floor of 2 units takes over, so small text keeps a visible edge.
        MarbleText::draw(painter, text, band.center(), verdict->attackerWon ? colors[0] : colors[1], size,
                         900, stroke, arena.width() - 20, std::max(size / 5, 2.0) / size);
    }
    painter.restore();
}

namespace {

// Holds references to the feed and to the window's cache, so both must outlive its painting. It
// looks the battle up on each paint and draws nothing when there is none.
class ArenaView : public QWidget {
public:
    ArenaView(const MarbleBattleFeed& feed, MarbleArenaCache& cache, QWidget* parent)
        : QWidget(parent)
        , m_feed(feed)
        , m_cache(cache) {
        setObjectName("marble_world_battle_arena");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (WorldLiveBattle* battle = m_feed.shownBattle()) {
            QPainter painter(this);
            paintMarbleArena(painter, size(), *battle, m_feed, m_cache, devicePixelRatioF());
        }
    }

private:
    const MarbleBattleFeed& m_feed;
    MarbleArenaCache& m_cache;
};

class Swords : public QWidget {
public:
    explicit Swords(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF c(10, 10);
        // The blades end 1.6 pixels from the edge, enough for the round caps of 1.1. With y
        // downwards the two short strokes cross the lower ends as guards.
        const double s = 0.42 * 20;
        QPen pen(QColor::fromRgba(kGold), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
        painter.drawLine(c + QPointF(s, s), c + QPointF(-s, -s));
        painter.drawLine(c + QPointF(-0.9 * s, 0.35 * s), c + QPointF(-0.35 * s, 0.9 * s));
        painter.drawLine(c + QPointF(0.9 * s, 0.35 * s), c + QPointF(0.35 * s, 0.9 * s));
    }
};

} // namespace

// A function static, so the place outlives the window and the next one opens where the last was
// dragged. It is empty until the first drag and counts from the corner of the area, not of the
// parent.
std::optional<QPointF>& MarbleWorldBattleWindow::draggedPlace() {
    static std::optional<QPointF> place;
    return place;
}

// Fits the arena's 400 x 236 shape by width first, then by height if that takes more than 0.8 of
// the area. An area of 1000 x 800 gives an arena of 428 x 252.52 and a window 440 wide; at 1000 x
// 300 the height is held to 192 and the width follows at about 325. The 12 units of width are the
// layout's side margins.
QSizeF MarbleWorldBattleWindow::sizeFor(QSizeF area) {
    double w = std::min(area.width() - 16, 440.0) - 12;
    double h = w * 236 / 400;
    const double m = 0.8 * area.height() - 48;
    if (h > m) {
        h = std::max(m, 60.0);
        w = 400 * h / 236;
    }
    return QSizeF(w + 12, h + 48);
}

// Without a dragged place the window goes to the upper right of the bounds, 8 units in. The clamp
// uses the whole screen, so a drag may leave the bounds. The inner max keeps the upper limit from
// falling below 0, which std::clamp does not allow; a window larger than the screen starts at 0.
QPointF MarbleWorldBattleWindow::placeFor(QSizeF screen, QSizeF size, std::optional<QRectF> bounds) {
    const QRectF b = bounds.value_or(QRectF(QPointF(0, 0), screen));
    QPointF place = draggedPlace().value_or(QPointF(b.right() - size.width() - 8, b.top() + 8));
    place.setX(std::clamp(place.x(), 0.0, std::max(screen.width() - size.width(), 0.0)));
    place.setY(std::clamp(place.y(), 0.0, std::max(screen.height() - size.height(), 0.0)));
    return place;
}

MarbleWorldBattleWindow::MarbleWorldBattleWindow(const MarbleBattleFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed) {
    setObjectName("marble_world_battle");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 6);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setObjectName("marble_world_battle_header");
    m_header->setFixedHeight(36);
    m_header->setCursor(Qt::SizeAllCursor);
    // Header and arena let the mouse through, so presses arrive at the window's own handlers,
    // which do the dragging.
    m_header->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(4, 0, 4, 0);
    for (int side = 0; side < 2; ++side) {
        m_counts[side] = new QLabel(m_header);
        m_counts[side]->setObjectName(side == 0 ? "marble_world_battle_count_attacker"
                                                : "marble_world_battle_count_defender");
        m_names[side] = new QLabel(m_header);
        m_names[side]->setObjectName(side == 0 ? "marble_world_battle_name_attacker"
                                               : "marble_world_battle_name_defender");
        followTextColour(m_names[side], &AppColors::onSurface);
    }
    for (int side = 0; side < 2; ++side) {
        // Holders of fixed size keep the header's layout steady while refresh swaps the faces
        // inside them.
        m_faces[side] = new QWidget(m_header);
        m_faces[side]->setFixedSize(22, 22);
        auto* holder = new QHBoxLayout(m_faces[side]);
        holder->setContentsMargins(0, 0, 0, 0);
    }
    row->addWidget(m_faces[0]);
    row->addWidget(m_counts[0]);
    row->addWidget(m_names[0], 1);
    row->addWidget(new Swords(m_header));
    m_names[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_names[1], 1);
    row->addWidget(m_counts[1]);
    row->addWidget(m_faces[1]);
    m_queue = new QLabel(m_header);
    m_queue->setObjectName("marble_world_battle_queue");
    followPalette(m_queue, [queue = m_queue] {
        // The pill is a quarter opaque, so the text's contrast is measured against the pill
        // blended over the card, the colour actually seen.
        const QColor pill = withAlpha(QColor::fromRgba(kBrass), 0.25);
        // Gold reads on the dark card only; on a light one the brass is darkened until it reads.
        const QColor text = AppColors::isLight()
                                ? darkenToContrast(QColor::fromRgba(kBrass),
                                                   blendOver(pill, AppColors::cardBackground()), 4.5)
                                : QColor::fromRgba(kGold);
        queue->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 0 6px;")
                                 .arg(pill.name(QColor::HexArgb), text.name()));
    });
    row->addWidget(m_queue);
    column->addWidget(m_header);
    m_arena = new ArenaView(feed, m_cache, this);
    m_arena->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_arena, 1);
    hide();
}

QString MarbleWorldBattleWindow::nameOf(int side) const {
    const WorldLiveBattle* battle = m_feed.shownBattle();
    return battle ? sideName(m_feed, side == 0 ? battle->battle().attacker : battle->battle().defender)
                  : QString();
}

QColor MarbleWorldBattleWindow::colorOf(int side) const {
    const WorldLiveBattle* battle = m_feed.shownBattle();
    return battle ? sideColor(m_feed, side == 0 ? battle->battle().attacker : battle->battle().defender)
                  : QColor::fromRgba(kStone);
}

// The area is in the parent's coordinates, while the bounds count from the area's corner, which
// refresh adds at the end.
void MarbleWorldBattleWindow::place(const QRect& area, std::optional<QRectF> bounds) {
    m_area = area;
    m_bounds = bounds;
    refresh();
}

void MarbleWorldBattleWindow::refresh() {
    WorldLiveBattle* battle = m_feed.shownBattle();
    if (!battle || m_area.width() <= 0 || m_area.height() <= 0) {
        hide();
        return;
    }
    WorldBattleArt::load(battle->battle().attacker);
    WorldBattleArt::load(battle->battle().defender);
    // Faces are built anew when another battle is shown, not on each refresh; names, colours and
    // the queue below are set every time.
    if (m_facesFor != battle->battle().battleId) {
        // The faces of the two sides: the player's avatar, or a stone disc for a side without one.
        m_facesFor = battle->battle().battleId;
        for (int side = 0; side < 2; ++side) {
            QLayout* holder = m_faces[side]->layout();
            // takeAt passes the layout item to the caller, and deleting the item does not delete
            // its widget. The widget has to go first, as it is reached through the item.
            while (QLayoutItem* item = holder->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            const WorldBattleSide& record = side == 0 ? battle->battle().attacker : battle->battle().defender;
            const WorldPlayer* player = sidePlayer(m_feed, record);
            QWidget* face = nullptr;
            if (player) {
                face = new MarbleFace(nameOf(side), player->avatar, 11, m_faces[side]);
            } else {
                face = new QWidget(m_faces[side]);
                face->setFixedSize(22, 22);
                face->setStyleSheet(QStringLiteral("background: %1; border-radius: 11px;")
                                        .arg(QColor::fromRgba(kStone).name()));
            }
            face->setObjectName(side == 0 ? "marble_world_battle_face_attacker"
                                          : "marble_world_battle_face_defender");
            holder->addWidget(face);
        }
    }
    const QSizeF screen = m_area.size();
    // Bounds limit the size when they are given, while the place is still clamped to the whole
    // area.
    const QSizeF windowSize = sizeFor(m_bounds ? m_bounds->size() : screen);
    const QPointF at = placeFor(screen, windowSize, m_bounds);
    setGeometry(QRectF(at + m_area.topLeft(), windowSize).toRect());
    for (int side = 0; side < 2; ++side) {
        m_names[side]->setText(m_names[side]->fontMetrics().elidedText(nameOf(side), Qt::ElideRight, 120));
        m_counts[side]->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 700;").arg(colorOf(side).name()));
    }
    const int queued = m_feed.battlesQueued();
    m_queue->setVisible(queued > 0);
    m_queue->setText(QStringLiteral("+") + QString::number(queued));
    tick();
    show();
}

// Light enough to call often: it touches neither size, place nor faces, and without a battle it
// returns and leaves hiding to refresh.
void MarbleWorldBattleWindow::tick() {
    WorldLiveBattle* battle = m_feed.shownBattle();
    if (!battle)
        return;
    const auto standing = battle->standing();
    for (int side = 0; side < 2; ++side) {
        const QString count = QString::number(standing[std::size_t(side)]);
        // An unchanged count is not set again, which spares the header a needless layout pass.
        if (m_counts[side]->text() != count)
            m_counts[side]->setText(count);
    }
    m_arena->update();
}

void MarbleWorldBattleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor shadow = AppColors::background();
    shadow.setAlphaF(0.55f);
    paintBoxShadows(painter, box, 13, {{shadow, QPointF(0, 4), 12}});
    painter.setBrush(AppColors::cardBackground());
    painter.setPen(QPen(alpha(kBrass, 0.85), 2));
    painter.drawRoundedRect(box, 13, 13);
}

void MarbleWorldBattleWindow::mousePressEvent(QMouseEvent* event) {
    // The whole panel takes pointers so nothing reaches the map; only the header drags.
    if (event->position().y() < 36) {
        // Global coordinates are kept because the window moves under the pointer, which would
        // shift local ones during the drag.
        m_dragFrom = event->globalPosition();
        m_dragStartPlace = pos() - m_area.topLeft();
    }
    event->accept();
}

void MarbleWorldBattleWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_dragFrom)
        return;
    const QSizeF screen = m_area.size();
    // Counted from the start of the drag, not from the last move, so a pointer that goes past the
    // edge and returns finds the window under the same spot again.
    draggedPlace() = m_dragStartPlace + (event->globalPosition() - *m_dragFrom);
    // The raw place has to be stored first, because placeFor reads it from there and returns it
    // clamped.
    draggedPlace() = placeFor(screen, size(), m_bounds);
    move((*draggedPlace() + m_area.topLeft()).toPoint());
}

void MarbleWorldBattleWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the drag alone; the stored place stays, and refresh uses it from now on.
    m_dragFrom.reset();
    event->accept();
}

} // namespace belmiq
