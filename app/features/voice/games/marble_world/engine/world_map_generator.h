#pragma once

// Generates a whole map from a seed: an island height field, terrain classes, rivers, named
// cities and roads. The conquest game's peers each regenerate the map from the host's seed,
// so every step is fixed down to the order of its floating-point operations.

#include "features/voice/games/marble_world/engine/world_map.h"
#include "features/voice/games/marble_world/engine/world_rand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace belmiq {

struct WorldRiverRange {
    int min = 2;
    int max = 4;
};

// seed in [0, 2^31); w and h at least 2 (std::invalid_argument otherwise). May hold fewer
// cities than asked for when the land does not allow more.
WorldMap generateWorldMap(std::int64_t seed, std::int64_t w, std::int64_t h, std::int64_t cities,
                          WorldRiverRange rivers);

std::vector<double> worldHeightMap(std::int64_t seed, std::int64_t w, std::int64_t h);

// The steps of the generation, for tests.
namespace world_map_gen {

struct Grid {
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::vector<std::uint8_t> classes; // x + y * w
    std::vector<int> rivers;           // river number from 1 on river cells, else 0

    bool inside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    std::size_t index(std::int64_t x, std::int64_t y) const { return std::size_t(x + y * w); }
    int classAt(std::int64_t x, std::int64_t y) const { return classes[index(x, y)]; }
    int riverAt(std::int64_t x, std::int64_t y) const { return rivers[index(x, y)]; }
};

struct LineCheck {
    bool blocked = false;
    bool river = false;
};

double valueNoise(std::int64_t seed, double x, double y);
std::vector<std::uint8_t> classify(const std::vector<double>& heights);
// Fills grid.rivers.
std::vector<WorldRiver> traceRivers(Grid& grid, const std::vector<double>& heights, WorldRand& rand,
                                    WorldRiverRange rivers);

inline bool isBlocking(int cls) { return cls <= 1 || cls >= 6; }
inline bool isCityGround(int cls) { return cls >= 2 && cls <= 5; }
double hypot(double a, double b);
double cellDist(const MapCell& p, const MapCell& q);
LineCheck lineCheck(const Grid& grid, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                    std::vector<MapCell>* visited = nullptr);
std::vector<MapCell> placeCities(const Grid& grid, WorldRand& rand, std::int64_t count);
std::vector<MapCell> placeAt(const Grid& grid, const std::vector<MapCell>& candidates, std::int64_t count,
                             double spacing);
std::vector<std::string> cityNames(std::size_t count, WorldRand& rand);
std::vector<WorldRoad> buildRoads(const Grid& grid, const std::vector<MapCell>& sites);

} // namespace world_map_gen

} // namespace belmiq
