// Golden digests of whole battles (and generated maps) of the marble engine. The program is
// built by each compiler at -O0 and -O2; every build must reproduce the same digests, since
// peers rebuild battles and maps from a seed and a single differing bit desyncs them.

#include "features/voice/games/marble_world/engine/world_battle_sim.h"
#include "features/voice/games/marble_world/engine/world_map_generator.h"

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace belmiq {
namespace {

// Running 64-bit FNV-1a hash. The result depends on the order of the values as well as on the
// values themselves, so reordering any add call below changes the golden numbers.
class Digest {
public:
    void add(std::uint64_t value) {
        // Bytes are taken from the lowest up by shifting, which makes the digest independent of
        // the machine's byte order. The multiplication wraps at 64 bits, as unsigned arithmetic
        // guarantees.
        for (int i = 0; i < 8; ++i) {
            m_hash ^= (value >> (i * 8)) & 0xFF;
            m_hash *= 0x100000001B3ull;
        }
    }
    // Hashing the bits catches differences that printing or comparing would hide, such as -0.0
    // against 0.0. Callers cast bools, sizes and small integers themselves, since those would be
    // ambiguous between the three overloads.
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(std::int64_t value) { add(std::uint64_t(value)); }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

void addFighters(Digest& digest, const WorldBattleSim& sim) {
    for (const WorldFighter& f : sim.fighters()) {
        for (double v : {f.hp, f.x, f.y, f.vx, f.vy, f.facing, f.cooldown, f.swing, f.flash})
            digest.add(v);
    }
}

// The table below fills these members by position, so their order must not change on its own.
struct BattleCase {
    std::string_view name;
    std::string_view attackerHat, attackerWeapon, defenderHat, defenderWeapon;
    std::int64_t attackers, defenders, seed;
    std::uint64_t golden;
};

// Turns an empty id into nullopt, which worldGearOf takes as no gear chosen.
std::optional<std::string_view> gearId(std::string_view id) {
    return id.empty() ? std::nullopt : std::optional<std::string_view>(id);
}

// Every frame of the battle goes into the digest, not just its end.
std::uint64_t battleDigest(const BattleCase& c) {
    WorldBattleSim sim = WorldBattleSim::siege(worldGearOf(gearId(c.attackerHat), gearId(c.attackerWeapon)),
                                               c.attackers,
                                               worldGearOf(gearId(c.defenderHat), gearId(c.defenderWeapon)),
                                               c.defenders, c.seed);
    Digest digest;
    // The rocks are hashed once, before the first frame, so a difference in the setup alone
    // already changes the digest.
    for (const WorldRock& rock : sim.rocks()) {
        digest.add(rock.x);
        digest.add(rock.y);
        digest.add(rock.r);
        digest.add(rock.shape);
    }
    // The loop ends because a battle counts as finished at its time limit even when both sides
    // stand. The target is the frame number times 0.05, so no rounding error builds up from frame
    // to frame.
    for (int frame = 1; !sim.finished(); ++frame) {
        sim.advanceTo(frame * 0.05);
        addFighters(digest, sim);
    }
    const WorldBattleResult result = sim.result();
    digest.add(std::uint64_t(result.attackerWon));
    digest.add(result.survivors);
    digest.add(sim.elapsed());
    return digest.value();
}

const BattleCase kBattles[] = {
    {"bare 10 v 10", "", "", "", "", 10, 10, 1, 0x12E370DF04944BF5ull},
    {"crit and thorns", "top_hat", "axe", "pirate", "spear", 30, 25, 123456789, 0x71D28C72CDCD72D1ull},
    {"dodge and regen", "jester", "dagger", "halo", "war_hammer", 3, 40, -987654321, 0x69F86A1AEB50D418ull},
    {"lone attacker", "usurper_crown", "usurper_sword", "", "", 1, 100, 2147483647, 0x0BC67BADE788F1FEull},
    {"heavy armour to the cap", "knight_helm", "kings_sword", "warlord_helm", "katana", 60, 60, 42, 0x61272CE6D7F05167ull},
};

struct MapCase {
    std::string_view name;
    std::int64_t seed, w, h, cities;
    std::uint64_t golden;
};

std::uint64_t mapDigest(const MapCase& c) {
    const WorldMap map = generateWorldMap(c.seed, c.w, c.h, c.cities, {2, 4});
    Digest digest;
    // The heights are computed a second time from the same seed and size. Hashing them shows a
    // difference in the last bit even where the terrain class stays the same.
    for (double height : worldHeightMap(c.seed, c.w, c.h))
        digest.add(height);
    for (std::uint8_t cls : map.terrain())
        digest.add(std::uint64_t(cls));
    for (const WorldRiver& river : map.rivers()) {
        // Adding the length first marks where a river begins, so the same cells divided
        // differently among rivers give another digest.
        digest.add(std::uint64_t(river.size()));
        for (const MapCell& cell : river) {
            digest.add(cell.x);
            digest.add(cell.y);
        }
    }
    for (const WorldCity& city : map.cities()) {
        digest.add(city.x);
        digest.add(city.y);
        // char is signed on some platforms, so it goes through an unsigned byte first; otherwise a
        // value above 127 could be widened differently.
        for (char ch : city.name)
            digest.add(std::uint64_t(std::uint8_t(ch)));
    }
    for (const WorldRoad& road : map.roads()) {
        digest.add(road.a);
        digest.add(road.b);
        digest.add(road.length);
        digest.add(std::uint64_t(road.bridge));
    }
    return digest.value();
}

const MapCase kMaps[] = {
    {"small 30 x 19", 0, 30, 19, 12, 0xEC3882D0B0B37B6Full},
    {"large 37 x 23", 2147483647, 37, 23, 18, 0x59F8F95837D56388ull},
    {"medium 33 x 21", 987654, 33, 21, 15, 0x1FE5645C5C2E040Full},
};

} // namespace
} // namespace belmiq

// Runs through all cases even after a mismatch and prints the digest it got, then reports any
// failure through the exit code.
int main() {
    using namespace belmiq;
    int failures = 0;
    for (const BattleCase& c : kBattles) {
        const std::uint64_t got = battleDigest(c);
        const bool ok = got == c.golden;
        failures += !ok;
        // The name is a string_view, which need not end in a null, so its length is passed along,
        // as the int that printf expects.
        std::printf("%s battle %.*s: 0x%016" PRIX64 "\n", ok ? "ok  " : "FAIL", int(c.name.size()), c.name.data(), got);
    }
    for (const MapCase& c : kMaps) {
        const std::uint64_t got = mapDigest(c);
        const bool ok = got == c.golden;
        failures += !ok;
        std::printf("%s map %.*s: 0x%016" PRIX64 "\n", ok ? "ok  " : "FAIL", int(c.name.size()), c.name.data(), got);
    }
    return failures == 0 ? 0 : 1;
}
