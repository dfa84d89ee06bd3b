#include "features/voice/games/marble_world/engine/world_slot.h"

#include <algorithm>
#include <array>

namespace belmiq {

namespace {

constexpr std::array<std::string_view, 7> kWorldSlotLabels = {"x2", "/2", "/4", "=", "x4", "+2", "+3"};

} // namespace

std::string_view worldSlotLabel(WorldSlot slot) { return kWorldSlotLabels[std::size_t(slot)]; }

std::optional<WorldSlot> worldSlotFromLabel(std::string_view label) {
    for (std::size_t i = 0; i < kWorldSlotLabels.size(); ++i) {
        if (kWorldSlotLabels[i] == label)
            return WorldSlot(i);
    }
    return std::nullopt;
}

std::int64_t worldApplySlot(std::int64_t n, WorldSlot slot) {
    // Every effect is monotonic and a quarter of 1600 already reaches the cap, so bounding the
    // input keeps the products from overflowing without changing any result.
    const std::int64_t m = std::clamp<std::int64_t>(n, 1, kWorldNumberMax * 4);
    std::int64_t result = m;
    switch (slot) {
    case WorldSlot::double_: result = m * 2; break;
    case WorldSlot::halve: result = m / 2; break;
    case WorldSlot::quarter: result = m / 4; break;
    case WorldSlot::same: break;
    case WorldSlot::quadruple: result = m * 4; break;
    case WorldSlot::plusTwo: result = m + 2; break;
    case WorldSlot::plusThree: result = m + 3; break;
    }
    return std::clamp<std::int64_t>(result, 1, kWorldNumberMax);
}

} // namespace belmiq
