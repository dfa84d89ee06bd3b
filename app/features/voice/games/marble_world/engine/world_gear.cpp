/*
 * Builds a side's gear from optional ids. The weapon id is first looked up in kWeaponStatsTable,
 * so just a listed weapon goes through weaponStatsOf() and inBattle(); others get the baseline.
 */
#include "features/voice/games/marble_world/engine/world_gear.h"

#include <algorithm>

namespace belmiq {

WorldGear worldGearOf(std::optional<std::string_view> hatId, std::optional<std::string_view> weaponId) {
    WorldGear gear;
    gear.hat = hatId ? hatStatsOf(*hatId) : HatStats{};
    const bool knownWeapon =
        weaponId && std::any_of(kWeaponStatsTable.begin(), kWeaponStatsTable.end(),
                                [&](const WeaponStatsRow& row) { return row.weaponId == *weaponId; });
    gear.weapon = knownWeapon ? weaponStatsOf(*weaponId).inBattle() : WeaponStats::baseline();
    return gear;
}

} // namespace belmiq
