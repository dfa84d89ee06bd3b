// Cost of the marble engine's two whole computations: one battle played to its end (a replay
// runs it frame by frame; a conquest host runs it at once) and one map generation (once per
// conquest game and peer).

#include "features/voice/games/marble_world/engine/world_battle_sim.h"
#include "features/voice/games/marble_world/engine/world_map_generator.h"

#include <benchmark/benchmark.h>

using namespace belmiq;

namespace {

void BM_MarbleWholeBattle(benchmark::State& state) {
    const WorldGear attacker = worldGearOf("crown", "sword");
    const WorldGear defender = worldGearOf("knight_helm", "spear");
    std::int64_t seed = 1;
    for (auto _ : state) {
        WorldBattleSim sim = WorldBattleSim::siege(attacker, 40, defender, 40, seed++);
        sim.advanceTo(WorldBattleSim::kMaxSeconds);
        benchmark::DoNotOptimize(sim.result());
    }
}
BENCHMARK(BM_MarbleWholeBattle)->Unit(benchmark::kMillisecond);

void BM_MarbleMapGeneration(benchmark::State& state) {
    std::int64_t seed = 1;
    for (auto _ : state) {
        WorldMap map = generateWorldMap(seed++, 37, 23, 18, {2, 4});
        benchmark::DoNotOptimize(map.roads().data());
    }
}
BENCHMARK(BM_MarbleMapGeneration)->Unit(benchmark::kMillisecond);

} // namespace
