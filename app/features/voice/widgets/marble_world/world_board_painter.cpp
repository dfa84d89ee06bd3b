/*
 * Paints one frame of the drop board: the player's own marble, the volley of other drops and the
 * effects after a landing. Everything follows from the age of the drop or volley, so no animation
 * state is kept and painting the same moment twice gives the same picture. All drawing uses a
 * board of 640 by 438 units that is fitted and centred in the widget. A drop passes from falling
 * to landed when its path runs out, and the effects then run on the seconds since that point.
 */
#include "features/voice/widgets/marble_world/world_board_painter.h"

#include "core/api/ws_client.h"
#include "core/l10n/translations.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/widgets/marble_world/marble_board_art.h"
#include "features/voice/widgets/marble_world/world_battle_art.h"
#include "features/voice/widgets/marble_world/world_map_painter.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace belmiq {

using namespace marble_colors;

namespace {

// Nine slots share the board's width, about 71.1 units each; the middle one, index 4, has its
// centre at 320.
constexpr double kBoardSlot = 640.0 / 9;
constexpr double kPi = std::numbers::pi;

// Paths hold 60 points for each second, so 90 points fall for 1.5 s.
double fallSeconds(const WorldDropPath& path) {
    return double(path.points().size()) / 60.0;
}

QPointF at(const WorldDropPath& path, double t) {
    const BoardPoint p = path.at(t);
    return QPointF(p.x, p.y);
}

QString initialOf(const WorldPlayer* player) {
    if (!player || player->name.isEmpty())
        return {};
    // A character outside the basic plane takes two code units; cutting after one would leave half
    // a character.
    return player->name.left(player->name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

// Multiplies the opacity already set instead of replacing it, so layers can be nested.
void layer(QPainter& painter, double opacity, const std::function<void()>& draw) {
    painter.save();
    painter.setOpacity(painter.opacity() * std::clamp(opacity, 0.0, 1.0));
    draw();
    painter.restore();
}

} // namespace

// The number also switches the effect: a slot that yields 0 gets neither coins nor sparkles.
int WorldBoardPainter::coinsFor(WorldSlot slot) {
    switch (slot) {
    case WorldSlot::quadruple:
        return 64;
    case WorldSlot::double_:
        return 26;
    case WorldSlot::plusThree:
        return 12;
    case WorldSlot::plusTwo:
        return 8;
    default:
        return 0;
    }
}

// Enlarges effects on a small board so they stay readable: 1 from a scale of 0.3 upwards, 2 at
// 0.15. The limit of 2.6 also matters to the landing sign, whose side margin must stay below half
// the board.
double WorldBoardPainter::effectScale(double a) {
    return std::clamp(0.3 / a, 1.0, 2.6);
}

void WorldBoardPainter::paint(QPainter& painter, const QSizeF& size) const {
    const MarbleWorldController& world = m_world;
    const double a = std::min(size.width() / 640, size.height() / 438);
    // Written as a negation so that a scale that is not a number is turned away along with zero
    // and negative ones.
    if (!(a > 0))
        return;
    const double c = effectScale(a);
    const auto age = world.dropAge();
    // Without an age the time is infinite, which keeps the falling state off.
    const double e = age ? double(age->count()) / 1e6 : std::numeric_limits<double>::infinity();
    const auto& path = world.dropPath();
    const double F = path ? fallSeconds(*path) : 0;
    const auto& drop = world.lastDrop();
    const bool showing = drop && path && world.dropShowing();
    const bool falling = showing && e < F;
    const bool landed = showing && e >= F;
    const double since = e - F;
    const auto& row = world.me().slotRow;
    // Holds the slot inside the row, which needs at least one entry. Without a drop it is 0, and
    // the effects that use it are off.
    const int g = drop ? std::clamp(drop->slot, 0, int(row.size()) - 1) : 0;
    const WorldSlot slot = row[std::size_t(g)];
    const double fade = landed ? std::clamp(1 - since / 2.2, 0.0, 1.0) : 0.0;
    const auto& volley = world.volley();
    const bool volleyShowing = volley && world.volleyShowing();
    const double v = volleyShowing ? double(volley->at.msecsTo(world.localNow())) / 1000.0 : 0.0;
    const bool jackpot = landed && slot == WorldSlot::quadruple;
    const bool bad = landed && (slot == WorldSlot::halve || slot == WorldSlot::quarter);
    const auto state = world.state();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((size.width() - 640 * a) / 2, (size.height() - 438 * a) / 2);
    // Shakes the board for 0.45 s with a swing that dies down from 7 board units, 3.5 at half
    // time. It is applied before the scaling, hence the factor a.
    if (bad && since < 0.45)
        painter.translate(std::sin(70 * since) * 7 * (1 - since / 0.45) * a, 0);
    painter.scale(a, a);
    MarbleBoardArt::clip(painter);
    MarbleBoardArt::sheet(painter, jackpot ? (std::cos(12 * since) * 0.5 + 0.5) * fade : 0);
    if (jackpot) {
        // Twelve rays, 30 degrees apart and turning together, spread from the winning slot. Their
        // length of 760 covers the board even from an outer slot, whose farthest corner is about
        // 727 away. They are drawn before the chute and pegs and so lie behind them.
        const QPointF apex((g + 0.5) * kBoardSlot, 403);
        painter.setPen(Qt::NoPen);
        painter.setBrush(alpha(kGold, 0.35 * fade));
        for (int i = 0; i < 12; ++i) {
            const double mid = i * kPi / 6 + 1.2 * since;
            painter.drawPolygon(
                QPolygonF({apex, apex + 760 * QPointF(std::cos(mid - 0.09), std::sin(mid - 0.09)),
                           apex + 760 * QPointF(std::cos(mid + 0.09), std::sin(mid + 0.09))}));
        }
    }
    MarbleBoardArt::chute(painter);

    std::vector<QPointF> lights;
    // Eight points from the last quarter second of the fall, so pegs can react to where the marble
    // has just been. Volley marbles add one point each.
    if (falling)
        for (double m = 0; m < 0.25; m += 1.0 / 30)
            lights.push_back(at(*path, e - m));
    if (volleyShowing)
        for (const auto& entry : volley->drops)
            if (v < fallSeconds(entry.path))
                lights.push_back(at(entry.path, v));
    MarbleBoardArt::pegs(painter, lights, int(row.size()));

    // One strength per slot. Volley landings fade from 0.35 within 0.8 s, and a later entry for
    // the same slot replaces an earlier one. The player's own landing is written last and so wins.
    QMap<int, double> highlights;
    if (volleyShowing)
        for (const auto& entry : volley->drops) {
            const double fall = fallSeconds(entry.path);
            if (fall <= v && v < fall + 0.8)
                highlights[entry.slot] = (1 - (v - fall) / 0.8) * 0.35;
        }
    if (landed)
        highlights[g] = (std::cos(14 * since) * 0.45 + 0.55) * fade;
    MarbleBoardArt::slotRow(painter, std::vector<WorldSlot>(row.begin(), row.end()), highlights);

    if (volleyShowing && state) {
        for (const auto& entry : volley->drops) {
            const double fall = fallSeconds(entry.path);
            const WorldPlayer* player = state->player(entry.player);
            if (v >= fall + 0.8 || !player)
                continue;
            const QColor color = mapColorOf(*state, entry.player);
            // Loading comes before the fighter is drawn. Repeating it every frame is cheap, since
            // keys already in the store return at once.
            WorldBattleArt::load(player->hat, player->weapon);
            // Past the end of the fall the position stays at the landing point while the marble
            // fades out over 0.8 s.
            const QPointF P = at(entry.path, std::min(v, fall));
            const double motion = P.x() - at(entry.path, v - 0.05).x();
            auto draw = [&] {
                if (v < fall) {
                    std::vector<QPointF> trail;
                    // From oldest to newest, 0.15 s back to 0.025 s, so the streak runs towards
                    // the marble.
                    for (int n = 6; n >= 1; --n)
                        trail.push_back(at(entry.path, v - 0.025 * n));
                    MarbleBoardArt::streak(painter, trail, P, color);
                }
                MarbleBoardArt::fighter(painter, P, color, color, initialOf(player), player->hat,
                                        player->weapon, motion);
            };
            if (v >= fall)
                layer(painter, 1 - (v - fall) / 0.8, draw);
            else
                draw();
        }
    }

    if (showing && e < F + 0.8) {
        const WorldPlayer* player = state ? state->player(world.me().index) : nullptr;
        // The player can be unknown, for example without a state; the marble is then gold and has
        // no initial, hat or weapon. A known player implies a state, so reading it here is sound.
        const QColor color = player ? mapColorOf(*state, player->i) : QColor::fromRgba(kGold);
        const double t = std::min(e, F);
        const QPointF P = at(*path, t);
        const QPointF before = at(*path, t - 0.05);
        if (player)
            WorldBattleArt::load(player->hat, player->weapon);
        auto marble = [&] {
            MarbleBoardArt::fighter(painter, P, color, color, initialOf(player),
                                    player ? player->hat : std::nullopt,
                                    player ? player->weapon : std::nullopt, P.x() - before.x());
        };
        if (landed) {
            layer(painter, 1 - (e - F) / 0.8, marble);
        } else {
            std::vector<QPointF> trail;
            for (int n = 8; n >= 1; --n)
                trail.push_back(at(*path, e - 0.025 * n));
            MarbleBoardArt::streak(painter, trail, P, color);
            marble();
            const QString tag = QString::number(std::max<qint64>(1, drop->from));
            // The pill grows with the digits: "120" gives 7.5 × 3 + 14 = 36.5 units.
            const double width = 7.5 * tag.size() + 14;
            const QRectF pill(P.x() - width / 2, P.y() + 23 - 8, width, 16);
            painter.setBrush(alpha(kInk, 0.9));
            painter.setPen(QPen(color, 1.2));
            painter.drawRoundedRect(pill, 8, 8);
            MarbleText::draw(painter, tag, pill.center(), Qt::white, 10.5, 800);
        }
    }
    if (landed) {
        // Seeding from the drop's time gives every frame the same random numbers, so each coin
        // follows one path without being stored.
        const qint64 seed = drop->at.toMSecsSinceEpoch();
        const double k = slot == WorldSlot::quadruple ? 1.6 : 1.0;
        const double x0 = (g + 0.5) * kBoardSlot;
        const double R = 9 * c;
        const int coins = coinsFor(slot);
        if (coins > 0) {
            QRandomGenerator random{quint32(quint64(seed))};
            for (int i = 0; i < coins; ++i) {
                double d[6];
                // All six numbers are drawn before any coin is skipped. Drawing fewer for a hidden
                // coin would shift the sequence and make the coins after it jump.
                for (double& value : d)
                    value = random.generateDouble();
                // Each coin has its own clock, started up to 0.25 s late, or 0.9 s for the
                // quadruple slot.
                const double tau = since - d[0] * (slot == WorldSlot::quadruple ? 0.9 : 0.25);
                if (tau < 0)
                    continue;
                const double life = 1.6 + 0.5 * d[5];
                if (tau > life)
                    continue;
                const double x = x0 + (d[1] - 0.5) * 520 * k * tau;
                // A throw upwards against a constant pull. With d[2] = 0.5 and k = 1 the speed is
                // 560, so the coin peaks after 0.62 s at about y = 214 and is back at 388 after
                // 1.24 s.
                const double y = 388 - (380 + 360 * d[2]) * k * tau + 450 * tau * tau;
                if (y > 458)
                    continue;
                const double alphaCoin = std::clamp(1 - (tau - life + 0.4) / 0.4, 0.0, 1.0);
                // The half-width swings between 0.2 R and R, which makes the coin seem to spin.
                const double O = (0.2 + 0.8 * std::abs(std::cos(tau * (8 + 10 * d[3]) + kPi * d[4]))) * R;
                const QRectF coin(QPointF(x - O, y - R), QPointF(x + O, y + R));
                painter.setBrush(alpha(kGold, alphaCoin));
                painter.setPen(QPen(alpha(kInk, 0.85 * alphaCoin), 1.4));
                painter.drawEllipse(coin);
                // The inner ring is inset by 0.42 R on each side; on a narrower coin that
                // rectangle would turn inside out.
                if (O > 0.5 * R) {
                    painter.setBrush(Qt::NoBrush);
                    painter.setPen(QPen(alpha(0xFF8A7A55, alphaCoin), 1.4));
                    painter.drawEllipse(coin.adjusted(0.42 * R, 0.42 * R, -0.42 * R, -0.42 * R));
                }
            }
            // A generator of its own keeps the sparkles independent of how many coins were drawn.
            QRandomGenerator sparkles{quint32(quint64(seed + 1))};
            const int count = slot == WorldSlot::quadruple ? 14 : 6;
            for (int i = 0; i < count; ++i) {
                const double p1 = sparkles.generateDouble();
                const double p2 = sparkles.generateDouble();
                const double p3 = sparkles.generateDouble();
                // Each sparkle lasts half a second: p3 = 0.5 starts it at 0.6 s and ends it at 1.1
                // s, with its full size in between.
                const double phase = (since - 1.2 * p3) / 0.5;
                if (phase >= 0 && phase <= 1)
                    MarbleBoardArt::twinkle(painter, QPointF(x0 + (p1 - 0.5) * 220 * k, 388 - 200 * k * p2),
                                            std::sin(kPi * phase) * R);
            }
        }
        constexpr double T = 2.2;
        // The sign springs up to 1.3 times its size in 0.18 s and settles at 1 by 0.36 s; at 0.27
        // s it stands at 1.15.
        const double scale = since < 0.18   ? 1.3 * since / 0.18
                             : since < 0.36 ? 1.3 - 0.3 * (since - 0.18) / 0.18
                                            : 1.0;
        // Fully visible until 1.6 s, then gone by 2.2 s.
        const double popAlpha = std::clamp(1 - (since - T + 0.6) / 0.6, 0.0, 1.0);
        if (popAlpha > 0) {
            const double q = std::clamp(since / T, 0.0, 1.0);
            const double h = (1 - q) * (1 - q);
            const double S = (jackpot ? 64 : 50) * c;
            const double M = jackpot ? 1.9 * S : 0.9 * S;
            // Keeps a sign from an outer slot on the board. The clamp needs M to be at most 320:
            // the largest jackpot sign gives 1.9 × 64 × 2.6, about 316. Larger signs or a higher
            // effect limit would cross the bounds.
            const double x = std::clamp((g + 0.5) * kBoardSlot, M, 640 - M);
            // The sign rises quickly and then slows: halfway through its time it has already
            // covered 112.5 of the 150 units. The lower bound keeps a large sign from leaving at
            // the top.
            const double y = std::max(0.8 * S, 344 - 150 * (1 - h));
            const double w = -0.07 * std::sin(9 * since) * (1 - std::clamp(since / 0.8, 0.0, 1.0));
            layer(painter, popAlpha, [&] {
                MarbleBoardArt::sign(painter, MarbleBoardArt::slotLabel(slot), QPointF(x, y),
                                     MarbleBoardArt::slotColor(slot), scale, S, w);
                if (jackpot)
                    MarbleBoardArt::sign(painter, l10n::tr("marble_world_jackpot"), QPointF(x, y - 0.9 * S),
                                         QColor::fromRgba(kGold), scale, 0.42 * S, -w);
            });
        }
        // A red tint over everything but the border, fading from 0.25 to nothing in 0.6 s.
        if (bad && since < 0.6)
            painter.fillRect(QRectF(0, 0, 640, 438), alpha(0xFFD9604F, (1 - since / 0.6) * 0.25));
    }
    MarbleBoardArt::border(painter);
    painter.restore();
}

} // namespace belmiq
