#pragma once

// The marble board's physics: marbles dropped at the top bounce through eight rows of pegs
// into one of nine slots. Runs on one machine (the conquest game's host, or each client for
// its own animation), so it uses the board's generator, not the battle's.

#include "features/voice/games/marble_world/engine/board_random.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace belmiq {

struct MarbleBody {
    MarbleBody(std::string owner, double x, double y, double vx, double vy, int dir)
        : owner(std::move(owner)), x(x), y(y), vx(vx), vy(vy), dir(dir) {}

    std::string owner; // empty for a drop-path probe
    double x;
    double y;
    double vx;
    double vy;
    int dir;                 // +1 or -1: where a lean pushes it while near the middle
    std::optional<int> side; // fixed once it strays from the centre line
    std::optional<int> slot; // set when it lands; a landed marble no longer moves
};

class MarbleBoard {
public:
    static constexpr double kWidth = 640;
    static constexpr double kSlotWidth = 640.0 / 9;
    static constexpr double kMarbleRadius = 12;
    static constexpr int kSlots = 9;
    static constexpr int kPegRows = 8;
    static constexpr double kSlotTop = 378;
    static constexpr double kFloor = 412;

    using LeanOf = std::function<double(const std::string& owner)>;

    static int slotAt(double x);
    static double insideSlot(int slot, double x);
    static double slotCentre(int slot);
    static double pegRowY(int row) { return 96 + 34 * row; }
    // Even rows hold ten pegs from x 32, odd rows nine from x 64, every 64 units.
    static int pegCount(int row) { return row % 2 == 0 ? 10 : 9; }
    static double pegX(int row, int k) { return (row % 2 == 0 ? 32 : 64) + 64 * k; }

    static std::vector<MarbleBody> volley(const std::vector<std::string>& owners, BoardRandom& random);
    // Returns the marbles that landed during this call, in landing order.
    static std::vector<MarbleBody*> stepAll(std::vector<MarbleBody>& bodies, const LeanOf& leanOf,
                                            BoardRandom& random, double dt);

private:
    static void substep(MarbleBody& body, double h, double lean, BoardRandom& random);
    static void bounceOffPoint(MarbleBody& body, double px, double py, BoardRandom& random);
    static void collide(MarbleBody& a, MarbleBody& b);
};

} // namespace belmiq
