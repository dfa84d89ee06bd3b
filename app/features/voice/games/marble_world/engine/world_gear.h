#pragma once

// What a side brings to a battle: its hat's bonuses and its weapon's stats.

#include "shared/hats/hat_stats.h"
#include "shared/weapons/weapon_stats.h"

#include <optional>
#include <string_view>

namespace belmiq {

struct WorldGear {
    HatStats hat;
    WeaponStats weapon;

    bool operator==(const WorldGear&) const = default;
};

// A missing or unknown weapon fights with the baseline; a missing or unknown hat adds nothing.
WorldGear worldGearOf(std::optional<std::string_view> hatId, std::optional<std::string_view> weaponId);

} // namespace belmiq
