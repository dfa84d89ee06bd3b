#pragma once

// The nine slots of the marble board change a player's number (1 to 400).

#include <cstdint>
#include <optional>
#include <string_view>

namespace belmiq {

// In declaration order; `double_` is the doubling slot (the plain word is a keyword).
enum class WorldSlot { double_, halve, quarter, same, quadruple, plusTwo, plusThree };

inline constexpr std::int64_t kWorldNumberMax = 400;

std::string_view worldSlotLabel(WorldSlot slot);
// Exact labels only: "x3" and "X2" name no slot.
std::optional<WorldSlot> worldSlotFromLabel(std::string_view label);
// A number below 1 counts as 1; the result is clamped to [1, 400].
std::int64_t worldApplySlot(std::int64_t n, WorldSlot slot);

} // namespace belmiq
