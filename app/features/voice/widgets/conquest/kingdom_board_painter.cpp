/*
 * Paints the marble board and the victory scene from a session that it reads but does not change.
 * The board is drawn in its own units under a translated and scaled painter: first the sheet, then
 * the marbles, the border and the status line. The victory scene works in the coordinates of the
 * whole box and derives its fade, spring and confetti from the victory's age, so it keeps no
 * animation state. Both share the disc that shows a face. The colour and name functions must be
 * set, while those for avatar and speaking level may be empty.
 */
#include "features/voice/widgets/conquest/kingdom_board_painter.h"

#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/shadow_painter.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_layout.h"
#include "features/voice/widgets/marble_world/marble_board_art.h"
#include "features/voice/widgets/marble_world/world_battle_art.h"
#include "features/voice/widgets/voice_member_colors.h"
#include "shared/avatar/user_avatar.h"
#include "shared/widgets/cached_image.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace belmiq {

namespace {

const QColor kBoardInk(0xFF4A3A28);
const QColor kBoardGold(0xFFE8C98A);
const QColor kBoardFrame(0xFF8A7A55);

// The kingdom's own slot row: kinder than the world game's, halving only in the middle.
const std::vector<WorldSlot> kBoardSlotRow = {WorldSlot::double_, WorldSlot::double_, WorldSlot::double_,
                                            WorldSlot::same,    WorldSlot::halve,   WorldSlot::same,
                                            WorldSlot::double_, WorldSlot::double_, WorldSlot::double_};

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 with a factor of 0.6 ends
// at 0.3. The clamp keeps the factor within 0 to 1.
QColor boardAlpha(QColor color, double alpha) {
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0) * color.alphaF()));
    return color;
}

// Moves from the first colour at 0 to the second at 1, and keeps the first one's alpha.
QColor boardBlend(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), a.alphaF());
}

// One line centred on a point, cut with "…" beyond maxWidth; answers its width.
double boardText(QPainter& painter, const QString& text, QPointF centre, const QColor& color, int weight,
                   double size, double maxWidth = std::numeric_limits<double>::infinity()) {
    QFont font = painter.font();
    // Qt accepts only pixel sizes above zero, so a very small scale is held at 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(weight));
    const QFontMetricsF metrics(font);
    const QString shown =
        std::isfinite(maxWidth) ? metrics.elidedText(text, Qt::ElideRight, std::max(0.0, maxWidth)) : text;
    const double width = metrics.horizontalAdvance(shown);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // One spare unit on each side keeps rounding of the measured width from cutting the outer
    // glyphs.
    painter.drawText(QRectF(centre.x() - width / 2 - 1, centre.y() - metrics.height() / 2, width + 2,
                            metrics.height()),
                     Qt::AlignCenter, shown);
    painter.restore();
    return width;
}

// A square whose corner radius is half its side is a circle, so the box shadow becomes a round
// glow. The blur passed on is twice sigma.
void boardGlow(QPainter& painter, QPointF centre, double radius, const QColor& color, double sigma) {
    paintBoxShadows(painter, QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), radius,
                    {BoxShadow{color, QPointF(0, 0), 2 * sigma}});
}

// A crown standing on its bottom centre.
void boardCrown(QPainter& painter, QPointF bottom, double width) {
    const double h = 0.62 * width;
    const double l = bottom.x() - width / 2;
    const double y = bottom.y();
    // Runs from the lower left over three points and two notches. At a width of 100 the height is
    // 62: the middle point reaches 62, the outer ones 34.1 and the notches go down to 12.4.
    QPainterPath path;
    path.moveTo(l, y);
    path.lineTo(l, y - 0.55 * h);
    path.lineTo(l + 0.25 * width, y - 0.2 * h);
    path.lineTo(l + 0.5 * width, y - h);
    path.lineTo(l + 0.75 * width, y - 0.2 * h);
    path.lineTo(l + width, y - 0.55 * h);
    path.lineTo(l + width, y);
    path.closeSubpath();
    painter.fillPath(path, kBoardGold);
    painter.strokePath(path, QPen(kBoardFrame, 1.0));
}

// Takes a whole grapheme, so an emoji or a letter with a combining accent is not split. An empty
// name stays empty.
QString boardInitial(const QString& name) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    return name.left(end > 0 ? end : name.size()).toUpper();
}

} // namespace

QString KingdomBoardPainter::offLine(const MarbleKingdomSession& session, const std::string& selfId,
                                     const std::vector<std::string>& ids) {
    if (!session.game || session.game->over)
        return {};
    if (std::find(ids.begin(), ids.end(), selfId) == ids.end())
        return {};
    // Being out is tested before not being a player, so a viewer for whom both hold is told that
    // they are out.
    if (session.game->isOut(selfId))
        return l10n::tr(QStringLiteral("marble_you_are_out"));
    if (!session.game->isPlayer(selfId))
        return l10n::tr(QStringLiteral("marble_next_game"));
    return {};
}

double KingdomBoardPainter::chuteHalf(int count) {
    const int n = std::max(count, 1);
    // Marbles stand 30 apart up to 19 chips and closer from 20 on, so the row stays below 592. Ten
    // chips give 4.5 * 30 + 18 = 153, forty give 19.5 * 14.8 + 18 = 306.6, and one chip is raised
    // to the minimum of 28.
    const double spacing = std::min(592.0 / n, 30.0);
    return std::max((n - 1) / 2.0 * spacing + 12 + 6, 28.0);
}

double KingdomBoardPainter::victoryOpacity(double age) {
    // The product of a rising and a falling ramp: age 0.15 gives 0.5, age 2 gives 1, age 4.6 gives
    // 0.5, and from 5 on it is 0.
    return std::min(age / 0.3, 1.0) * std::clamp((5 - age) / 0.8, 0.0, 1.0);
}

double KingdomBoardPainter::victoryScale(QSizeF size) {
    // Height counts 1.3 times, so a wide box is limited by its height: 1280 x 600 gives 780 / 640,
    // about 1.22. A 390 x 844 box is limited by its width and gives about 0.61.
    return std::clamp(std::min(size.width(), 1.3 * size.height()) / 640, 0.55, 1.4);
}

void KingdomBoardPainter::paintBoard(QPainter& painter, QSizeF size) const {
    if (!m_in.session)
        return;
    const MarbleLayout layout = MarbleLayout::of(size, m_in.count, m_in.boardShown, m_in.phone);
    painter.save();
    painter.translate(layout.board.topLeft());
    painter.scale(layout.scale, layout.scale);
    // The inner save contains the clip set in paintSheet. It has to last through the marbles and
    // the border, and be gone before the status line.
    painter.save();
    paintSheet(painter);
    paintMarbles(painter);
    MarbleBoardArt::border(painter);
    painter.restore();
    if (!m_in.phone)
        paintStatus(painter);
    painter.restore();
    if (m_in.phone) {
        // The painter is back in box coordinates here, so the corner radius is scaled by hand
        // while the line keeps its width of 1.2 at any board size.
        painter.setPen(QPen(boardAlpha(kBoardFrame, 0.6), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(layout.board, 16 * layout.scale, 16 * layout.scale);
    }
}

void KingdomBoardPainter::paintSheet(QPainter& painter) const {
    std::vector<QPointF> falling;
    QMap<int, double> flashes;
    // A marble without a landed age is still falling and is passed to the pegs. A landed one
    // lights its slot if it lies at or below the slot top; one that landed higher gives no flash.
    for (const auto& [key, marble] : m_in.session->marbles) {
        if (!marble.landedAge) {
            falling.emplace_back(marble.x, marble.y);
        } else if (marble.y >= MarbleBoard::kSlotTop) {
            // The clamp keeps a marble at or past the side edge within the nine slots.
            const int slot = std::clamp(int(std::floor(marble.x / MarbleBoard::kSlotWidth)), 0, 8);
            const double fade = std::clamp(1 - *marble.landedAge / 0.8, 0.0, 1.0);
            // With several marbles in one slot the freshest wins: ages 0.6 and 0.2 give 0.25 and
            // 0.75, and the slot flashes at 0.75.
            flashes[slot] = std::max(flashes.value(slot, 0.0), fade);
        }
    }
    MarbleBoardArt::clip(painter);
    MarbleBoardArt::sheet(painter);
    MarbleBoardArt::chute(painter, chuteHalf(m_in.count));
    MarbleBoardArt::pegs(painter, falling, 9);
    MarbleBoardArt::slotRow(painter, kBoardSlotRow, flashes);
}

void KingdomBoardPainter::paintMarbles(QPainter& painter) const {
    const MarbleKingdomSession& session = *m_in.session;
    for (const auto& [key, marble] : session.marbles) {
        const QColor colour = m_in.colorOf(marble.owner);
        const bool falling = !marble.landedAge;
        // Uses the same 0.8 span as the slot flash, so marble and flash fade out together.
        const double fade = falling ? 1.0 : std::clamp(1 - *marble.landedAge / 0.8, 0.0, 1.0);
        const QPointF p(marble.x, marble.y);
        const double level = m_in.levelOf ? m_in.levelOf(marble.owner) : 0.0;
        if (falling && level > 0)
            boardGlow(painter, p, 17, boardAlpha(colour, level * 0.45), 5);
        if (falling) {
            // The trail is worked out from the present velocity, not recorded: eight points in
            // steps of 0.02, the farthest first. At a vx of 100 it starts 16 units behind the
            // marble.
            std::vector<QPointF> trail;
            for (int k = 8; k >= 1; --k)
                trail.emplace_back(marble.x - marble.vx * 0.02 * k, marble.y - marble.vy * 0.02 * k);
            MarbleBoardArt::streak(painter, trail, p, colour);
        }
        const auto gear = session.gearOf(marble.owner);
        const auto text = [](const std::optional<std::string>& id) {
            return id ? std::optional<QString>(QString::fromStdString(*id)) : std::nullopt;
        };
        const auto hat = text(gear.first);
        const auto weapon = text(gear.second);
        WorldBattleArt::load(hat, weapon);
        painter.save();
        // Multiplies the opacity already set, so an outer fade is kept; the restore below ends it
        // before the next marble.
        painter.setOpacity(painter.opacity() * fade);
        MarbleBoardArt::fighter(
            painter, p, colour,
            [&](QPainter& face) { disc(face, marble.owner, QPointF(0, 0), 14, 0); }, hat, weapon, marble.vx);
        painter.restore();
        // Landed marbles carry no number.
        if (!falling)
            continue;
        const auto found = session.kingdoms.find(marble.owner);
        // An owner without a kingdom entry is shown as 1.
        const QString number = QString::number(found == session.kingdoms.end() ? 1 : found->second.number);
        // Six units per digit plus 10 of padding: "12" makes a badge 22 wide. Its corner radius
        // equals half its height of 12, which rounds the ends fully.
        const double half = (6.0 * number.size() + 10) / 2;
        const QPointF c = p + QPointF(0, 21);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(c - QPointF(half, 6), c + QPointF(half, 6)), 6, 6);
        boardText(painter, number, c, kBoardInk, 800, 9);
    }
}

// Draws one of three faces: the bot's icon, the avatar picture if one is available, or a shaded
// ball with the name's initial. The bot is tested first, so no avatar is looked up for it.
void KingdomBoardPainter::disc(QPainter& painter, const std::string& identity, QPointF centre, double r,
                               double ring, double opacity) const {
    const QColor colour = m_in.colorOf(identity);
    const QRectF square(centre - QPointF(r, r), QSizeF(2 * r, 2 * r));
    painter.save();
    painter.setPen(Qt::NoPen);
    if (identity == MarbleKingdomSession::kBot) {
        painter.setBrush(boardAlpha(colour, opacity));
        painter.drawEllipse(centre, r, r);
        paintKingdomBotIcon(painter, centre, boardAlpha(kBoardInk, opacity), 1.3 * r);
    } else if (const auto image = m_in.avatarUrlOf
                                      ? UserAvatar::pictureFor(painter, m_in.avatarUrlOf(identity), square,
                                                               ImageStore::instance())
                                      : std::nullopt) {
        QPainterPath circle;
        circle.addEllipse(centre, r, r);
        // Intersecting keeps the board's own clip in force; replacing it would let a face spill
        // over the board's edge.
        painter.setClipPath(circle, Qt::IntersectClip);
        // The picture has no colour to carry the fade, so the painter's opacity does it here,
        // unlike in the other two cases.
        painter.setOpacity(painter.opacity() * opacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Cover the square: the shorter side fills it, the longer one is cut.
        const QSizeF source = image->size().scaled(square.size().toSize(), Qt::KeepAspectRatioByExpanding);
        // Centred, so the excess is cut equally on both sides: a 200 x 100 picture in a square of
        // 28 becomes 56 x 28 and loses 14 left and right.
        const QRectF target(centre - QPointF(source.width() / 2, source.height() / 2), source);
        painter.drawImage(target, *image);
    } else {
        // The light's centre sits up and to the left, which makes the disc look like a ball.
        QRadialGradient shade(QPointF(centre.x() - 0.35 * r, centre.y() - 0.4 * r), 0.9 * r);
        shade.setColorAt(0, boardAlpha(boardBlend(colour, Qt::white, 0.45), opacity));
        shade.setColorAt(0.45, boardAlpha(colour, opacity));
        shade.setColorAt(1, boardAlpha(boardBlend(colour, Qt::black, 0.3), opacity));
        painter.setBrush(shade);
        painter.drawEllipse(centre, r, r);
        const QString name = identity.empty() ? QString() : m_in.nameOf(identity);
        if (!name.isEmpty())
            boardText(painter, boardInitial(name), centre, boardAlpha(kBoardInk, opacity), 800, 1.05 * r);
    }
    painter.restore();
    // Drawn after the restore, because the avatar's circular clip would cut off the outer half of
    // the ring.
    if (ring > 0) {
        painter.setPen(QPen(boardAlpha(colour, opacity), ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, r, r);
    }
}

void KingdomBoardPainter::paintStatus(QPainter& painter) const {
    const QString text = offLine(*m_in.session, m_in.selfId, m_in.ids);
    if (text.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    const QFontMetricsF metrics(font);
    // Cut before measuring, so the box fits the text as shown and not the full line.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, 560);
    const double w = metrics.horizontalAdvance(shown);
    const double h = metrics.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(boardAlpha(AppColors::background(), 0.85));
    // The box starts at 10, 10 and the text at 18, 15, which leaves 8 units at the sides and 5
    // above and below.
    painter.drawRoundedRect(QRectF(10, 10, w + 16, h + 10), 8, 8);
    painter.setFont(font);
    painter.setPen(AppColors::goldText());
    painter.drawText(QRectF(18, 15, w + 1, h), Qt::AlignLeft | Qt::AlignTop, shown);
}

void KingdomBoardPainter::paintVictory(QPainter& painter, QSizeF size) const {
    if (!m_in.session || !m_in.session->victory)
        return;
    const Victory& v = *m_in.session->victory;
    const double a = v.age;
    const double o = victoryOpacity(a);
    // Once the scene has faded out, nothing is painted even if the session still holds the
    // victory.
    if (o <= 0)
        return;
    const double w = size.width();
    const double h = size.height();
    const QColor colour = m_in.colorOf(v.winner);
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), boardAlpha(AppColors::background(), 0.78 * o));

    // Confetti from a seed of the winner and the cities, so every paint of one victory agrees.
    const auto salt = std::uint32_t(std::trunc(stableUnit(QString::fromStdString(v.winner)) * 1000000));
    std::mt19937 random(std::uint32_t(v.cities) ^ salt);
    // The generator yields 32 bits, so dividing by 2 to the power of 32 gives values from 0 up to
    // but not including 1.
    const auto uniform = [&random] { return double(random()) / 4294967296.0; };
    const QColor colours[3] = {kBoardGold, colour, Qt::white};
    for (int i = 0; i < 90; ++i) {
        // All four numbers are drawn before the tests that skip a piece. Drawing them later would
        // shift the sequence for the following pieces, and the confetti would jump between frames.
        const double x = uniform();
        const double speed = uniform();
        const double delay = uniform();
        const double phase = uniform();
        // Pieces start up to 1.2 s apart; a negative time means that this one has not started yet.
        const double t = a - delay * 1.2;
        if (t < 0)
            continue;
        // Falls at 110 to 260 units per second from just above the box: with speed 0.5 and a time
        // of 2, y is 185 * 2 - 10 = 360.
        const double y = (speed * 150 + 110) * t - 10;
        if (y > h + 10)
            continue;
        const double q = phase * 2 * std::numbers::pi;
        const double sway = std::sin(t * 3 + q);
        painter.save();
        painter.translate(x * w + sway * 14, y);
        painter.rotate((t * 4 + q) * 180 / std::numbers::pi);
        painter.fillRect(QRectF(-4, -2, 8, 4), boardAlpha(colours[i % 3], 0.9 * o));
        painter.restore();
    }

    const double s = victoryScale(size);
    // The elastic curve shoots past 1 before it settles, so the disc and crown briefly exceed
    // their final size. From age 0.9 on they stay still.
    const double e = QEasingCurve(QEasingCurve::OutElastic).valueForProgress(std::min(a / 0.9, 1.0));
    const QPointF c(w / 2, 0.4 * h);
    const double r = 52 * s * e;
    // At the very start the radius is close to zero, and the face is left out until it exceeds one
    // unit.
    if (r > 1) {
        boardGlow(painter, c, 12 + r, boardAlpha(colour, 0.45 * o), 14);
        disc(painter, v.winner, c, r, 4, o);
        boardCrown(painter, c - QPointF(0, r + 4), 62 * s * e);
    }
    QString winner = l10n::tr(QStringLiteral("marble_game_winner"));
    winner.replace(QStringLiteral("{name}"), m_in.nameOf(v.winner));
    // Placed by the settled radius, without the spring factor, so the text stays still while the
    // disc bounces. At scale 1 the two lines are centred 88 and 120 below the disc's centre.
    boardText(painter, winner, c + QPointF(0, 52 * s + 36), boardAlpha(AppColors::onSurface(), o), 900, 26 * s,
                w - 32);
    const QString cities = l10n::trArgs(QStringLiteral("marble_game_cities"),
                                        {{QStringLiteral("count"), QString::number(v.cities)}});
    boardText(painter, cities, c + QPointF(0, 52 * s + 36 + 32 * s), boardAlpha(AppColors::goldText(), o), 700,
                15 * s, w - 32);
    painter.restore();
}

// Laid out on a grid of twelve units to the size, so the icon scales as a whole; the ears bring
// its width to 11.2 units.
void paintKingdomBotIcon(QPainter& painter, QPointF centre, const QColor& color, double size) {
    // A small robot head: antenna, rounded face, two eyes and a mouth.
    const double u = size / 12;
    painter.save();
    painter.translate(centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    QPainterPath head;
    head.addRoundedRect(QRectF(-4.5 * u, -3 * u, 9 * u, 7.5 * u), 2 * u, 2 * u);
    head.addRect(QRectF(-0.5 * u, -5 * u, u, 2 * u));
    head.addEllipse(QPointF(0, -5.5 * u), 1.1 * u, 1.1 * u);
    head.addRect(QRectF(-5.6 * u, -0.5 * u, 1.1 * u, 2.5 * u));
    head.addRect(QRectF(4.5 * u, -0.5 * u, 1.1 * u, 2.5 * u));
    QPainterPath holes;
    holes.addEllipse(QPointF(-2 * u, 0), 1.1 * u, 1.1 * u);
    holes.addEllipse(QPointF(2 * u, 0), 1.1 * u, 1.1 * u);
    holes.addRect(QRectF(-2 * u, 2.2 * u, 4 * u, 0.8 * u));
    // Eyes and mouth are cut out of the shape, not painted over it, so whatever lies behind shows
    // through them.
    painter.drawPath(head.subtracted(holes));
    painter.restore();
}

} // namespace belmiq
