#pragma once

// Battle stats of the catalogue weapons. Plain data with no Qt dependency: the battle
// simulation reads it, so the table and the in-battle rule stay exact.

#include <array>
#include <string_view>

namespace belmiq {

struct WeaponStats {
    double damage = 0;
    double reach = 0;
    double weight = 0;

    // What a fighter without a weapon brings.
    static constexpr WeaponStats baseline() { return {8, 0, 0}; }

    // Halfway between the baseline and the weapon's own value, field by field.
    constexpr WeaponStats inBattle() const {
        constexpr WeaponStats base = baseline();
        return {base.damage + (damage - base.damage) * 0.5, base.reach + (reach - base.reach) * 0.5,
                base.weight + (weight - base.weight) * 0.5};
    }

    constexpr bool operator==(const WeaponStats&) const = default;
};

struct WeaponStatsRow {
    std::string_view weaponId;
    WeaponStats stats;
};

// In catalogue order.
inline constexpr std::array<WeaponStatsRow, 12> kWeaponStatsTable = {{
    {"wooden_sword", {9.5, 4, 1}},
    {"dagger", {8.5, 2, 0}},
    {"sword", {10.5, 5, 2}},
    {"spear", {10, 9, 2}},
    {"axe", {12.5, 4, 3}},
    {"war_hammer", {14, 4, 4}},
    {"kings_sword", {14, 4, 2}},
    {"flail", {11, 5, 2}},
    {"katana", {11, 5.5, 2}},
    {"trident", {10.5, 9, 2}},
    {"crystal_staff", {10.5, 6, 1}},
    {"usurper_sword", {13.5, 5, 2}},
}};

// The table stats of a weapon id (exact, case-sensitive); the baseline for an id without a row.
constexpr WeaponStats weaponStatsOf(std::string_view weaponId) {
    for (const WeaponStatsRow& row : kWeaponStatsTable) {
        if (row.weaponId == weaponId)
            return row.stats;
    }
    return WeaponStats::baseline();
}

} // namespace belmiq
