/*
 * Simulates marbles falling through the pegs into the slots. volley creates the bodies, and
 * stepAll advances them in small equal substeps: each moving marble is driven, bounced and
 * possibly landed by substep, then the marbles still moving are collided in pairs. A body's slot
 * is the landed mark that takes it out of all further work. Random draws come from the caller's
 * generator, so their order is part of what a seed reproduces.
 */
#include "features/voice/games/marble_world/engine/marble_kingdom_board.h"

#include "features/voice/games/marble_world/engine/world_rand.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

constexpr double kBoardCentre = 320;
constexpr double kSideThreshold = 25.6;
constexpr double kPegContact = 15.5;
constexpr double kGravity = 900;
constexpr double kLeanPush = 500;
constexpr double kMaxSpeed = 520;
constexpr double kWallDamping = 0.45;
// At the top speed of 520 a marble travels about 2.2 units in such a step, far less than the
// contact distance, so it cannot jump over a peg.
constexpr double kMaxStep = 1.0 / 240;

} // namespace

// The clamp covers the edges: x = 640 divides to 9 but belongs to slot 8.
int MarbleBoard::slotAt(double x) { return std::clamp(int(std::floor(x / kSlotWidth)), 0, kSlots - 1); }

double MarbleBoard::insideSlot(int slot, double x) {
    return std::clamp(x, slot * kSlotWidth + kMarbleRadius, (slot + 1) * kSlotWidth - kMarbleRadius);
}

double MarbleBoard::slotCentre(int slot) { return (slot + 0.5) * kSlotWidth; }

std::vector<MarbleBody> MarbleBoard::volley(const std::vector<std::string>& owners, BoardRandom& random) {
    std::vector<std::string> order = owners;
    random.shuffle(order);
    const std::size_t n = order.size();
    // Marbles stand 30 apart until the row would grow too wide: 20 of them get 29.6. Half the row
    // plus the jitter of 2 stays under 298, so each starts between the side walls.
    const double spacing = std::min(30.0, 592.0 / double(std::max<std::size_t>(1, n)));
    std::vector<MarbleBody> bodies;
    bodies.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = (double(i) - double(n - 1) / 2.0) * spacing + kBoardCentre + (random.nextDouble() - 0.5) * 4;
        const double y = i % 2 == 1 ? 32 : 44;
        const double vx = (random.nextDouble() - 0.5) * 40;
        const int dir = random.nextInt(2) != 0 ? -1 : 1;
        bodies.emplace_back(std::move(order[i]), x, y, vx, 0.0, dir);
    }
    return bodies;
}

// The returned pointers refer into bodies, so they hold only until that vector is resized or
// destroyed.
std::vector<MarbleBody*> MarbleBoard::stepAll(std::vector<MarbleBody>& bodies, const LeanOf& leanOf,
                                              BoardRandom& random, double dt) {
    // A long pause between calls advances the board by 0.05 s at most.
    dt = std::clamp(dt, 0.0, 0.05);
    std::vector<MarbleBody*> landed;
    std::vector<MarbleBody*> moving;
    std::vector<double> leans;
    for (MarbleBody& body : bodies) {
        if (body.slot)
            continue;
        moving.push_back(&body);
        // Read once per call and kept at the same position as its marble in moving. Without a
        // callback the lean is 0.
        leans.push_back(std::clamp(leanOf ? leanOf(body.owner) : 0.0, 0.0, 1.0));
    }
    if (moving.empty())
        return landed;
    // A dt of 0.016 gives 3.84, rounded up to 4 substeps of 0.004. The minimum of 1 avoids
    // dividing by zero when dt is 0.
    const int n = std::max(1, int(std::ceil(dt / kMaxStep)));
    const double h = dt / n;
    for (int step = 0; step < n; ++step) {
        for (std::size_t i = 0; i < moving.size(); ++i) {
            // Landed marbles stay in the list, since removing them would break its pairing with
            // leans.
            if (moving[i]->slot)
                continue;
            substep(*moving[i], h, leans[i], random);
            if (moving[i]->slot)
                landed.push_back(moving[i]);
        }
        for (std::size_t j = 0; j < moving.size(); ++j) {
            for (std::size_t k = j + 1; k < moving.size(); ++k) {
                if (!moving[j]->slot && !moving[k]->slot)
                    collide(*moving[j], *moving[k]);
            }
        }
    }
    return landed;
}

void MarbleBoard::substep(MarbleBody& body, double h, double lean, BoardRandom& random) {
    // Decided once: beyond x 345.6 the side is 1, below 294.4 it is -1. Later crossings of the
    // centre do not change it; until then dir steers the lean.
    if (!body.side && std::fabs(body.x - kBoardCentre) > kSideThreshold)
        body.side = body.x > kBoardCentre ? 1 : -1;
    body.vy = body.vy + kGravity * h;
    // A lean pushes the marble outward.
    const int d = body.side.value_or(body.dir);
    body.vx = body.vx + ((d * lean) * kLeanPush) * h;
    const double speed = std::sqrt(body.vx * body.vx + body.vy * body.vy);
    // Both parts are scaled alike, which limits the speed but keeps the direction.
    if (speed > kMaxSpeed) {
        body.vx *= kMaxSpeed / speed;
        body.vy *= kMaxSpeed / speed;
    }
    body.x = body.x + body.vx * h;
    body.y = body.y + body.vy * h;
    // Only rows within contact height are examined: at y = 130 that is row 1 alone, as its
    // neighbours are 34 away.
    for (int row = 0; row < kPegRows; ++row) {
        if (std::fabs(body.y - pegRowY(row)) > kPegContact)
            continue;
        for (int k = 0; k < pegCount(row); ++k)
            bounceOffPoint(body, pegX(row, k), pegRowY(row), random);
    }
    // The tops of the inner dividers act as pegs. The outer edges are left to the walls.
    for (int j = 1; j < kSlots; ++j)
        bounceOffPoint(body, j * kSlotWidth, kSlotTop, random);

    // Comes after the bounces because they can push a marble past a wall. Taking the absolute
    // speed makes it point inward whatever its sign was.
    if (body.x < kMarbleRadius) {
        body.x = kMarbleRadius;
        body.vx = std::fabs(body.vx) * kWallDamping;
    } else if (body.x > kWidth - kMarbleRadius) {
        body.x = kWidth - kMarbleRadius;
        body.vx = -std::fabs(body.vx) * kWallDamping;
    }
    if (body.y > kSlotTop) {
        const int k = slotAt(body.x);
        const double left = k * kSlotWidth;
        // The first slot has no divider on its left and the last none on its right; the walls
        // above already bound them.
        if (k >= 1 && body.x < left + kMarbleRadius) {
            body.x = left + kMarbleRadius;
            body.vx = std::fabs(body.vx) * kWallDamping;
        } else if (k < kSlots - 1 && body.x > (kSlotWidth + left) - kMarbleRadius) {
            body.x = (kSlotWidth + left) - kMarbleRadius;
            body.vx = -std::fabs(body.vx) * kWallDamping;
        }
    }
    if (body.y >= kFloor) {
        body.y = kFloor;
        body.vx = 0;
        body.vy = 0;
        body.slot = slotAt(body.x);
    }
}

void MarbleBoard::bounceOffPoint(MarbleBody& body, double px, double py, BoardRandom& random) {
    const double dx = body.x - px;
    const double dy = body.y - py;
    if (dx * dx + dy * dy >= kPegContact * kPegContact)
        return;
    const double dist = std::sqrt(dx * dx + dy * dy);
    double nx = 0;
    double ny = 0;
    if (dist >= 1e-6) {
        nx = dx / dist;
        ny = dy / dist;
    } else {
        // Dead on the peg's centre: fall off to a random side.
        nx = random.nextBool() ? 1 : -1;
    }
    // Moved out to the contact distance even when it is already leaving, so the overlap does not
    // persist.
    body.x = px + nx * kPegContact;
    body.y = py + ny * kPegContact;
    double vn = body.vx * nx + body.vy * ny;
    if (vn >= 0)
        return;
    // Subtracting 1.45 times the approach speed reverses it: -100 along the normal becomes 45,
    // then 43.65 after the 0.97 loss.
    vn = vn * 1.45; // restitution 0.45
    body.vx = (body.vx - nx * vn) * 0.97;
    body.vy = (body.vy - ny * vn) * 0.97;
    // Turns the rebound by up to 0.08 radians either way, so equal hits do not all leave alike.
    const double a = (random.nextDouble() - 0.5) * 0.16;
    const double c = battleCos(a);
    const double s = battleSin(a);
    const double vx = body.vx;
    const double vy = body.vy;
    body.vx = vx * c - vy * s;
    body.vy = vx * s + vy * c;
}

void MarbleBoard::collide(MarbleBody& a, MarbleBody& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double d2 = dx * dx + dy * dy;
    constexpr double touch = kMarbleRadius * 2;
    // Marbles at exactly the same point have no direction to be parted along, and dividing by
    // their distance would fail.
    if (d2 >= touch * touch || d2 == 0)
        return;
    const double dist = std::sqrt(d2);
    const double nx = dx / dist;
    const double ny = dy / dist;
    // Each marble takes half the overlap: at distance 20 both move 2, ending 24 apart.
    const double e = (touch - dist) / 2;
    // Noted before the marbles are moved, because the push could carry a centre over a divider and
    // slotAt would then name the neighbouring slot.
    const std::optional<int> slotA = a.y > kSlotTop ? std::optional<int>(slotAt(a.x)) : std::nullopt;
    const std::optional<int> slotB = b.y > kSlotTop ? std::optional<int>(slotAt(b.x)) : std::nullopt;
    a.x -= nx * e;
    a.y -= ny * e;
    b.x += nx * e;
    b.y += ny * e;
    // A marble inside a slot is held there.
    if (slotA)
        a.x = insideSlot(*slotA, a.x);
    if (slotB)
        b.x = insideSlot(*slotB, b.x);
    // Negative while they approach; marbles already separating keep their speeds.
    const double rel = (b.vx - a.vx) * nx + (b.vy - a.vy) * ny;
    if (rel >= 0)
        return;
    // The marbles count as equally heavy. An approach of -100 gives j = 80, taken from one and
    // added to the other, so they part at 60.
    const double j = (rel * -1.6) / 2; // restitution 0.6
    a.vx -= nx * j;
    a.vy -= ny * j;
    b.vx += nx * j;
    b.vy += ny * j;
}

} // namespace belmiq
