/*
 * Holds a fixed table of bonuses per hat id and looks them up, at compile time if need be.
 * hatStatsOf scans the rows and passes the match through scaled(), so callers get half of what the
 * table lists. The kinds and their names share one order and have to change together.
 */
#pragma once

// Battle bonuses of the catalogue hats. Plain data with no Qt dependency: the battle
// simulation reads it, so the table and the halving stay exact.

#include <array>
#include <string_view>

namespace belmiq {

// The numeric value of a kind indexes the names in hatStatKindName, so a new or moved kind needs
// the same change there, and a new one also needs a case in HatStats::value.
enum class HatStatKind { armor, dodge, health, regen, speed, reach, crit, thorns };

inline constexpr std::array<HatStatKind, 8> kHatStatKinds = {
    HatStatKind::armor, HatStatKind::dodge, HatStatKind::health, HatStatKind::regen,
    HatStatKind::speed, HatStatKind::reach, HatStatKind::crit,   HatStatKind::thorns};

constexpr std::string_view hatStatKindName(HatStatKind kind) {
    constexpr std::array<std::string_view, 8> names = {"armor", "dodge", "health", "regen",
                                                       "speed", "reach", "crit",   "thorns"};
    // There is no range check here: kind has to be one of the enumerators.
    return names[std::size_t(kind)];
}

struct HatStats {
    double armor = 0;
    double dodge = 0;
    double health = 0;
    double regen = 0;
    double speed = 0;
    double reach = 0;
    double crit = 0;
    double thorns = 0;

    constexpr double value(HatStatKind kind) const {
        switch (kind) {
        case HatStatKind::armor: return armor;
        case HatStatKind::dodge: return dodge;
        case HatStatKind::health: return health;
        case HatStatKind::regen: return regen;
        case HatStatKind::speed: return speed;
        case HatStatKind::reach: return reach;
        case HatStatKind::crit: return crit;
        case HatStatKind::thorns: return thorns;
        }
        // Reached only by a value cast from outside the enumerators.
        return 0;
    }

    // Every value halved: the table lists bonuses at twice their battle strength.
    constexpr HatStats scaled() const {
        // Halving these doubles loses no digits, so 1.25 becomes exactly 0.625 and results can be
        // compared with ==.
        return {armor * 0.5, dodge * 0.5, health * 0.5, regen * 0.5,
                speed * 0.5, reach * 0.5, crit * 0.5,   thorns * 0.5};
    }

    constexpr bool operator==(const HatStats&) const = default;
};

// Rows are filled by position in the field order of HatStats, so swapping two fields there would
// silently swap their bonuses. In "stetson" the 1 is armor and the 3 is speed, which come out as
// 0.5 and 1.5. The table's size is fixed at 32: a row too many does not compile, a row too few
// leaves one with an empty id.
struct HatStatsRow {
    std::string_view hatId;
    HatStats stats;
};

// Table values before halving, in catalogue order.
inline constexpr std::array<HatStatsRow, 32> kHatStatsTable = {{
    {"fedora", {1.5, 0, 0, 0, 0, 0, 0, 0}},
    {"sombrero", {0, 1.5, 0, 0, 0, 0, 0, 0}},
    {"stetson", {1, 0, 0, 0, 3, 0, 0, 0}},
    {"top_hat", {0, 0, 0, 0, 0, 0, 4, 0}},
    {"beret", {0, 1, 0, 0, 0, 0, 1.5, 0}},
    {"cap", {0, 0, 0, 0, 2, 0, 1, 0}},
    {"cat_ears", {0, 1, 0, 0, 4, 0, 0, 0}},
    {"crown", {1, 0, 1.5, 0, 0, 0, 1.5, 0}},
    {"party_hat", {0, 0, 0, 0, 5, 0, 0, 0}},
    {"graduation", {0, 0, 1, 0, 0, 0.5, 0, 0}},
    {"beanie", {0, 0, 1.5, 0, 0, 0, 0, 0}},
    {"wizard", {0, 0, 0, 0, 0, 0.5, 2, 0}},
    {"halo", {0, 0, 1.5, 6, 0, 0, 0, 0}},
    {"pirate", {0, 0, 0, 0, 0, 0, 1, 2.5}},
    {"viking", {1.5, 0, 1, 0, 0, 0, 0, 0}},
    {"santa", {0, 0, 1.5, 2, 0, 0, 0, 0}},
    {"flower_crown", {0, 0, 0, 3, 3, 0, 0, 0}},
    {"hunter", {0, 0, 0, 0, 0, 1, 0, 0}},
    {"chef", {0, 0, 1, 3, 0, 0, 0, 0}},
    {"jester", {0, 2, 0, 0, 0, 0, 0, 0}},
    {"pumpkin", {1, 0, 0, 0, 0, 0, 0, 1.5}},
    {"knight_helm", {2.5, 0, 0, 0, 0, 0, 0, 0}},
    {"kabuto", {1, 0, 0, 0, 0, 0, 2.5, 0}},
    {"astronaut", {0, 0, 2, 0, 2, 0, 0, 0}},
    {"scout_hood", {0, 0.5, 0, 0, 3, 0, 0, 0}},
    {"shieldbearer_cap", {2, 0, 0, 0, 0, 0, 0, 0}},
    {"conqueror_helm", {1, 0, 0, 0, 0, 0.5, 0, 0}},
    {"victor_laurel", {0, 0, 0, 4, 0, 0, 1, 0}},
    {"explorer_hat", {0, 1.5, 0, 0, 2, 0, 0, 0}},
    {"warlord_helm", {1.5, 0, 0, 0, 0, 0, 2, 1}},
    {"usurper_crown", {2, 0, 0, 0, 0, 0, 2.5, 1}},
    {"broken_crown", {1, 0, 0, 0, 0, 0, 1.25, 0.5}},
}};

// The effective bonuses of a hat id (exact, case-sensitive); all zeros for an id without a row.
constexpr HatStats hatStatsOf(std::string_view hatId) {
    // The first match wins, so a second row with the same id would never be reached.
    for (const HatStatsRow& row : kHatStatsTable) {
        if (row.hatId == hatId)
            return row.stats.scaled();
    }
    return HatStats{}.scaled();
}

} // namespace belmiq
