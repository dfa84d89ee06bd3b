/*
 * Turns a seed into a finished map by passing one Grid through a fixed chain of steps. Heights
 * come from hashed noise and use no generator state, while rivers, city sites and names share one
 * WorldRand, so an added or reordered draw changes what follows it. Only the order of the heights
 * matters later: classify ranks them and traceRivers compares neighbours.
 */
#include "features/voice/games/marble_world/engine/world_map_generator.h"

#include "features/voice/games/marble_world/engine/world_map_math.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace belmiq {

using namespace world_map_gen;

// Needs w and h of at least 2, since the edge distances divide by w - 1 and h - 1;
// generateWorldMap checks this before calling.
std::vector<double> worldHeightMap(std::int64_t seed, std::int64_t w, std::int64_t h) {
    std::vector<double> heights(std::size_t(w * h));
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            const double fx = double(x);
            const double fy = double(y);
            double total = 0.0;
            double weightSum = 0.0;
            double amplitude = 1.0;
            double frequency = 1.0 / 26.0;
            // Each layer is twice as fine and half as strong as the one before. The weights 1 +
            // 0.5 + 0.25 + 0.125 + 0.0625 make 1.9375, and dividing by that sum keeps base in the
            // range of a single layer.
            for (std::int64_t k = 0; k < 5; ++k) {
                const double n = valueNoise(seed + k * 7919, fx * frequency, fy * frequency);
                total = total + n * amplitude;
                weightSum = weightSum + amplitude;
                amplitude = amplitude * 0.5;
                frequency = frequency * 2.0;
            }
            const double base = total / weightSum;
            const double nx = (fx * 2.0) / double(w - 1) - 1.0;
            const double ny = (fy * 2.0) / double(h - 1) - 1.0;
            // 0 at the centre, 1 on every edge: the land gathers in the middle as an island.
            const double falloff = 1.0 - (1.0 - nx * nx) * (1.0 - ny * ny);
            // An edge cell loses the full 0.9 and an exact centre nothing; a falloff of 0.5 costs
            // about 0.3.
            heights[std::size_t(x + y * w)] = base - world_map_math::pow16(falloff) * 0.9;
        }
    }
    return heights;
}

WorldMap generateWorldMap(std::int64_t seed, std::int64_t w, std::int64_t h, std::int64_t cities,
                          WorldRiverRange rivers) {
    if (w < 2 || h < 2)
        throw std::invalid_argument("a generated map needs at least 2 x 2 cells");
    const std::vector<double> heights = worldHeightMap(seed, w, h);
    Grid grid{w, h, classify(heights), std::vector<int>(std::size_t(w * h), 0)};
    // One generator for rivers, then the shuffle of city sites, then the names.
    WorldRand rand(seed ^ 0x5EED);
    // Fills grid.rivers, so it must run before the grid goes to the later steps.
    std::vector<WorldRiver> riverPaths = traceRivers(grid, heights, rand, rivers);
    const std::vector<MapCell> sites = placeCities(grid, rand, cities);
    std::vector<std::string> names = cityNames(sites.size(), rand);
    std::vector<WorldRoad> roads = buildRoads(grid, sites);
    std::vector<WorldCity> placed;
    placed.reserve(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i)
        placed.push_back({sites[i].x, sites[i].y, std::move(names[i])});
    // Moves the classes out of grid, so this has to stay the last use of it.
    return WorldMap(w, h, std::move(grid.classes), std::move(riverPaths), std::move(placed), std::move(roads));
}

namespace world_map_gen {

double valueNoise(std::int64_t seed, double x, double y) {
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    const double fx = x - x0;
    const double fy = y - y0;
    const std::int64_t ix = std::int64_t(x0);
    const std::int64_t iy = std::int64_t(y0);
    // Eases the blend so its slope is zero at both lattice lines and no crease shows there: 0.25
    // becomes 0.15625.
    const double sx = (fx * fx) * (3.0 - fx * 2.0);
    const double sy = (fy * fy) * (3.0 - fy * 2.0);
    const double h00 = worldHash2(seed, ix, iy);
    const double h10 = worldHash2(seed, ix + 1, iy);
    const double h01 = worldHash2(seed, ix, iy + 1);
    const double h11 = worldHash2(seed, ix + 1, iy + 1);
    const double top = h00 + (h10 - h00) * sx;
    const double bottom = h01 + (h11 - h01) * sx;
    return top + (bottom - top) * sy;
}

std::vector<std::uint8_t> classify(const std::vector<double>& heights) {
    std::vector<double> sorted = heights;
    std::sort(sorted.begin(), sorted.end());
    const std::int64_t n = std::int64_t(sorted.size());
    std::vector<std::uint8_t> classes(heights.size(), 0);
    if (n == 0)
        return classes;
    constexpr double quantiles[WorldMap::kTerrainClasses] = {0.3, 0.41, 0.46, 0.7, 0.83, 0.92, 0.975, 1.0};
    double thresholds[WorldMap::kTerrainClasses];
    for (int k = 0; k < WorldMap::kTerrainClasses; ++k) {
        // Thresholds are ranks, so the share of each class hardly depends on the seed. With ten
        // distinct heights, 0.3 gives index 2 and the three lowest cells become class 0; 0.41 and
        // 0.46 both give index 3, which leaves class 2 empty. The clamp covers tiny inputs, where
        // the index would be -1.
        const std::int64_t i = std::clamp<std::int64_t>(std::int64_t(quantiles[k] * double(n)) - 1, 0, n - 1);
        thresholds[k] = sorted[std::size_t(i)];
    }
    for (std::size_t c = 0; c < heights.size(); ++c) {
        int k = 0;
        // A height equal to a threshold stays in the lower class.
        while (k < WorldMap::kTerrainClasses - 1 && thresholds[k] < heights[c])
            ++k;
        classes[c] = std::uint8_t(k);
    }
    return classes;
}

std::vector<WorldRiver> traceRivers(Grid& grid, const std::vector<double>& heights, WorldRand& rand,
                                    WorldRiverRange range) {
    constexpr int kAttempts = 400;
    constexpr int kSteps = 300;
    constexpr std::size_t kMinCells = 8;
    // Both ends are included: 2 to 4 draws 0, 1 or 2 on top of 2. With min equal to max nothing is
    // drawn.
    const std::int64_t target = range.min + rand.nextInt(range.max - range.min + 1);
    std::vector<WorldRiver> rivers;
    std::vector<int> visitedIn(grid.classes.size(), 0); // the attempt that last visited a cell
    // Counts from 1 because 0 in visitedIn means never visited. Stamping cells with the attempt
    // saves clearing the vector each time.
    for (int attempt = 1; std::int64_t(rivers.size()) < target && attempt <= kAttempts; ++attempt) {
        const std::int64_t sx = rand.nextInt(grid.w);
        const std::int64_t sy = rand.nextInt(grid.h);
        if (grid.classAt(sx, sy) < 5 || grid.riverAt(sx, sy) != 0)
            continue;
        WorldRiver path = {{sx, sy}};
        visitedIn[grid.index(sx, sy)] = attempt;
        for (int j = 0; j < kSteps; ++j) {
            const MapCell c = path.back();
            if (grid.classAt(c.x, c.y) <= 1 || (j > 0 && grid.riverAt(c.x, c.y) != 0)) {
                if (path.size() >= kMinCells) {
                    const int number = int(rivers.size()) + 1;
                    // Cells are numbered only once a path is accepted, so a dropped one leaves no
                    // trace in the grid. The end cell stays in the path but keeps its class or its
                    // older river number.
                    for (const MapCell& cell : path) {
                        if (grid.classAt(cell.x, cell.y) > 1 && grid.riverAt(cell.x, cell.y) == 0)
                            grid.rivers[grid.index(cell.x, cell.y)] = number;
                    }
                    rivers.push_back(std::move(path));
                }
                break;
            }
            const MapCell neighbours[4] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
            const MapCell* lowest = nullptr;
            for (const MapCell& next : neighbours) {
                if (!grid.inside(next.x, next.y) || visitedIn[grid.index(next.x, next.y)] == attempt)
                    continue;
                // The lowest neighbour may lie higher than the current cell, which lets a path
                // climb out of a hollow. On a tie the earlier entry wins, so the order of
                // neighbours is part of the result.
                if (!lowest || heights[grid.index(next.x, next.y)] < heights[grid.index(lowest->x, lowest->y)])
                    lowest = &next;
            }
            if (!lowest)
                break;
            visitedIn[grid.index(lowest->x, lowest->y)] = attempt;
            path.push_back(*lowest);
        }
    }
    return rivers;
}

} // namespace world_map_gen

} // namespace belmiq
