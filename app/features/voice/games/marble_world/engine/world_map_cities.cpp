// City sites, names and roads of a generated map (the second half of generateWorldMap).

#include "features/voice/games/marble_world/engine/world_map_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <set>
#include <string_view>

namespace belmiq::world_map_gen {

namespace {

// cityNames() draws its indices with the literal sizes 30, 14 and 20, so a change in a table's
// length must be made there too.
constexpr std::array<std::string_view, 30> kNameStarts = {
    "ka",  "lo",  "mar", "bel", "dor", "fen", "gar",  "hal", "ist", "jor", "kel", "lun", "mor", "nor", "ost",
    "pel", "quin", "ros", "sel", "tor", "ul",  "val", "wen", "yar", "zan", "bra", "cor", "dra", "el",  "fal"};
constexpr std::array<std::string_view, 14> kNameMiddles = {"a",  "e",  "i",  "o",  "u",  "an", "en",
                                                           "ar", "or", "il", "el", "ri", "na", "lo"};
constexpr std::array<std::string_view, 20> kNameEndings = {"burg", "dal",  "fell", "gard",  "heim", "holm",  "mere",
                                                           "mont", "ford", "wick", "ton",   "vik",  "stead", "by",
                                                           "port", "crest", "moor", "vale", "rock", "haven"};

constexpr int kFirstCityCandidates = 302;
constexpr std::int64_t kDenseSpotReach = 8;
constexpr double kLinkReach = 13;
// Longer pairs are not examined and stay blocked in buildRoads(). It exceeds kLinkReach, so the
// links that placeAt() relies on remain possible roads.
constexpr double kRoadReach = 25;
constexpr double kNeighbourRoadReach = 12;
constexpr std::size_t kNeighbours = 4;
constexpr double kCityClearance = 1.2;

// Groups of cities joined by roads.
class CityGroups {
public:
    explicit CityGroups(std::size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), std::size_t(0)); }
    // Follows parents to the group's root and shortens the way as it goes: in the chain 3, 2, 1,
    // 0, find(3) hangs 3 under 1 and 1 under 0.
    std::size_t find(std::size_t i) {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { m_parent[find(a)] = find(b); }

private:
    std::vector<std::size_t> m_parent;
};

} // namespace

// Takes the larger side out of the root, so large values are not squared: 3 and 4 give 4 *
// sqrt(0.75 * 0.75 + 1) = 5.
double hypot(double a, double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    if (a < b)
        std::swap(a, b);
    if (a == 0)
        return 0.0;
    const double q = b / a;
    return a * std::sqrt(q * q + 1.0);
}

double cellDist(const MapCell& p, const MapCell& q) { return hypot(double(p.x - q.x), double(p.y - q.y)); }

// Walks the cells that the line between two cell centres crosses, both ends included. It stops
// once blocked, so river is complete just for lines that are not blocked.
LineCheck lineCheck(const Grid& grid, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                    std::vector<MapCell>* visited) {
    LineCheck check;
    const auto visit = [&](std::int64_t x, std::int64_t y) {
        if (visited)
            visited->push_back({x, y});
        // Leaving the grid counts as blocked, and returning here keeps classAt() and riverAt()
        // from being asked about a cell outside it.
        if (!grid.inside(x, y)) {
            check.blocked = true;
            return;
        }
        if (isBlocking(grid.classAt(x, y)))
            check.blocked = true;
        if (grid.riverAt(x, y) != 0)
            check.river = true;
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double dx = double(x1 - x0);
    const double dy = double(y1 - y0);
    // Measures progress as a fraction of the line. tDelta crosses one cell and tMax reaches the
    // next border, half a cell from the starting centre: d = 4 gives 0.25 and 0.125. An axis
    // without movement gets infinity, so its border is never the nearer one.
    const auto axis = [&](double d, std::int64_t& step, double& tDelta, double& tMax) {
        if (d > 0) {
            step = 1;
            tDelta = 1.0 / d;
            tMax = 0.5 / d;
        } else if (d < 0) {
            step = -1;
            tDelta = -1.0 / d;
            tMax = -0.5 / d;
        } else {
            step = 0;
            tDelta = tMax = infinity;
        }
    };
    std::int64_t stepX = 0;
    std::int64_t stepY = 0;
    double tDeltaX = 0;
    double tDeltaY = 0;
    double tMaxX = 0;
    double tMaxY = 0;
    axis(dx, stepX, tDeltaX, tMaxX);
    axis(dy, stepY, tDeltaY, tMaxY);
    std::int64_t x = x0;
    std::int64_t y = y0;
    visit(x, y);
    // Each step moves at least one cell, so this is enough for the whole line, and it ends the
    // walk should rounding make it miss the last cell.
    std::int64_t stepsLeft = std::llabs(x1 - x0) + std::llabs(y1 - y0) + 2;
    while ((x != x1 || y != y1) && !check.blocked && stepsLeft > 0) {
        // A tolerance, because the two sums can differ by rounding at a true corner.
        if (std::fabs(tMaxX - tMaxY) < 0.000000001) {
            // An exact corner: both cells beside it are crossed too.
            visit(x + stepX, y);
            visit(x, y + stepY);
            x = x + stepX;
            y = y + stepY;
            tMaxX = tMaxX + tDeltaX;
            tMaxY = tMaxY + tDeltaY;
        } else if (tMaxX < tMaxY) {
            x = x + stepX;
            tMaxX = tMaxX + tDeltaX;
        } else {
            y = y + stepY;
            tMaxY = tMaxY + tDeltaY;
        }
        visit(x, y);
        stepsLeft = stepsLeft - 1;
    }
    return check;
}

// Shuffles the usable cells once, then tries ever smaller spacings until count cities fit. If none
// fits them all, the fullest attempt is returned, and on a tie the one with the wider spacing.
std::vector<MapCell> placeCities(const Grid& grid, WorldRand& rand, std::int64_t count) {
    std::vector<MapCell> candidates;
    for (std::int64_t y = 1; y <= grid.h - 2; ++y) {
        for (std::int64_t x = 1; x <= grid.w - 2; ++x) {
            if (isCityGround(grid.classAt(x, y)) && grid.riverAt(x, y) == 0)
                candidates.push_back({x, y});
        }
    }
    // Fisher-Yates shuffle: for three candidates, i is 2 and then 1, and j is drawn from 0 to i.
    // Lists of zero or one candidate use no draws.
    for (std::size_t i = candidates.size(); i-- > 1;) {
        const std::size_t j = std::size_t(rand.nextInt(std::int64_t(i) + 1));
        std::swap(candidates[i], candidates[j]);
    }
    std::vector<MapCell> best;
    for (double d = 4.8; d >= 2.0; d = d - 0.2) {
        std::vector<MapCell> placed = placeAt(grid, candidates, count, d);
        if (placed.size() > best.size())
            best = placed;
        if (std::int64_t(placed.size()) >= count) {
            // placeAt() places its first city without looking at count, so a count of zero is
            // enforced here.
            placed.resize(std::size_t(std::max<std::int64_t>(0, count)));
            return placed;
        }
    }
    return best;
}

// Grows a connected set of cities: after the first, a city must keep the spacing to all placed
// cities and have an unblocked line of at most kLinkReach to one of them.
std::vector<MapCell> placeAt(const Grid& grid, const std::vector<MapCell>& candidates, std::int64_t count,
                             double spacing) {
    std::vector<MapCell> placed;
    if (candidates.empty())
        return placed;
    // The first city goes to the densest spot among the first candidates.
    std::size_t first = 0;
    std::size_t firstCount = 0;
    const std::size_t examined = std::min<std::size_t>(kFirstCityCandidates, candidates.size());
    for (std::size_t p = 0; p < examined; ++p) {
        // Counts candidates in the surrounding 17 by 17 square. Just the first 302 are tried as
        // centres, but the count runs over all candidates.
        const std::size_t near = std::size_t(std::count_if(candidates.begin(), candidates.end(), [&](const MapCell& q) {
            return std::llabs(q.x - candidates[p].x) <= kDenseSpotReach && std::llabs(q.y - candidates[p].y) <= kDenseSpotReach;
        }));
        if (near > firstCount) {
            first = p;
            firstCount = near;
        }
    }
    std::vector<bool> used(candidates.size(), false);
    placed.push_back(candidates[first]);
    used[first] = true;

    bool placedInPass = true;
    // Goes over the candidates again, because a newly placed city can link one that was refused
    // before. A pass that places nothing ends the search.
    while (placedInPass && std::int64_t(placed.size()) < count) {
        placedInPass = false;
        for (std::size_t i = 0; i < candidates.size() && std::int64_t(placed.size()) < count; ++i) {
            if (used[i])
                continue;
            const MapCell& c = candidates[i];
            bool tooClose = false;
            bool linked = false;
            // Finding a link doesn't end this loop, since a later city may still be too close.
            // Once linked, no further line is checked.
            for (const MapCell& p : placed) {
                const double dist = cellDist(p, c);
                if (dist < spacing) {
                    tooClose = true;
                    break;
                }
                if (!linked && dist <= kLinkReach && !lineCheck(grid, p.x, p.y, c.x, c.y).blocked)
                    linked = true;
            }
            if (!tooClose && linked) {
                placed.push_back(c);
                used[i] = true;
                placedInPass = true;
            }
        }
    }
    return placed;
}

// Draws names until one is unused, for up to 400 attempts, then numbers the last one from 2
// upwards. This way it finishes even when the combinations run out.
std::vector<std::string> cityNames(std::size_t count, WorldRand& rand) {
    constexpr int kTries = 400;
    std::vector<std::string> names;
    std::set<std::string> used;
    while (names.size() < count) {
        std::string name;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            name = std::string(kNameStarts[std::size_t(rand.nextInt(30))]);
            // About one name in three gets a middle part, and just those use the extra draw.
            if (rand.nextInt(3) == 0)
                name += kNameMiddles[std::size_t(rand.nextInt(14))];
            name += kNameEndings[std::size_t(rand.nextInt(20))];
            name[0] = char(name[0] - 'a' + 'A');
            if (!used.count(name))
                break;
        }
        if (used.count(name)) {
            std::string numbered;
            for (int number = 2; numbered.empty() || used.count(numbered); ++number)
                numbered = name + " " + std::to_string(number);
            name = std::move(numbered);
        }
        used.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

// Builds roads in two rounds: first from each city to its near neighbours, then the shortest
// unblocked links between groups that are still apart. The tables hold n * n entries, of which
// just those with the lower index first are used.
std::vector<WorldRoad> buildRoads(const Grid& grid, const std::vector<MapCell>& sites) {
    const std::size_t n = sites.size();
    std::vector<double> distance(n * n, 0);
    // Starts as true, so pairs beyond kRoadReach, which skip the line check, count as blocked.
    std::vector<bool> blocked(n * n, true);
    std::vector<bool> river(n * n, false);
    std::vector<bool> hasRoad(n * n, false);
    const auto key = [n](std::size_t a, std::size_t b) { return std::min(a, b) * n + std::max(a, b); };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const std::size_t k = i * n + j;
            distance[k] = cellDist(sites[i], sites[j]);
            if (distance[k] > kRoadReach)
                continue;
            const LineCheck check = lineCheck(grid, sites[i].x, sites[i].y, sites[j].x, sites[j].y);
            blocked[k] = check.blocked;
            river[k] = check.river;
        }
    }
    std::vector<WorldRoad> roads;
    const auto add = [&](std::size_t a, std::size_t b) {
        const std::size_t k = key(a, b);
        // Two cities can choose each other as neighbours; the road is added once.
        if (hasRoad[k])
            return;
        hasRoad[k] = true;
        roads.push_back({std::int64_t(std::min(a, b)), std::int64_t(std::max(a, b)),
                         std::round(distance[k] * 10) / 10, bool(river[k])});
    };
    const auto clearOfCities = [&](std::size_t a, std::size_t b) {
        const double xa = double(sites[a].x);
        const double ya = double(sites[a].y);
        const double dx = double(sites[b].x) - xa;
        const double dy = double(sites[b].y) - ya;
        for (std::size_t c = 0; c < n; ++c) {
            if (c == a || c == b)
                continue;
            const double xc = double(sites[c].x);
            const double yc = double(sites[c].y);
            // The place along the road nearest to city c, as a fraction from a to b. Values
            // outside 0 to 1 lie beyond the ends and don't matter.
            const double t = ((xc - xa) * dx + (yc - ya) * dy) / (dx * dx + dy * dy);
            if (0 < t && t < 1 && hypot((t * dx + xa) - xc, (t * dy + ya) - yc) < kCityClearance)
                return false;
        }
        return true;
    };

    std::vector<std::size_t> others;
    for (std::size_t a = 0; a < n; ++a) {
        others.clear();
        for (std::size_t b = 0; b < n; ++b) {
            if (b != a)
                others.push_back(b);
        }
        std::sort(others.begin(), others.end(), [&](std::size_t l, std::size_t r) {
            const double dl = distance[key(a, l)];
            const double dr = distance[key(a, r)];
            // Equal distances are ordered by index, so the choice of neighbours doesn't depend on
            // how the sort treats ties.
            return dl != dr ? dl < dr : l < r;
        });
        // The nearest four are chosen before the filters: a refused one is not replaced.
        for (std::size_t m = 0; m < std::min(kNeighbours, others.size()); ++m) {
            const std::size_t b = others[m];
            const std::size_t k = key(a, b);
            if (distance[k] > kNeighbourRoadReach || blocked[k] || !clearOfCities(a, b))
                continue;
            add(a, b);
        }
    }

    CityGroups groups(n);
    for (const WorldRoad& road : roads)
        groups.join(std::size_t(road.a), std::size_t(road.b));
    // Each turn joins two groups, so the loop ends. clearOfCities() isn't applied here: a pair
    // refused above for passing near a city can still be used to connect groups.
    while (true) {
        std::size_t bestI = n;
        std::size_t bestJ = n;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const std::size_t k = i * n + j;
                if (blocked[k] || groups.find(i) == groups.find(j))
                    continue;
                // The strict comparison keeps the first of equally long pairs.
                if (bestI == n || distance[k] < distance[bestI * n + bestJ]) {
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        // No unblocked pair joins two groups any more; groups separated by blocked lines or
        // distance stay apart.
        if (bestI == n)
            break;
        add(bestI, bestJ);
        groups.join(bestI, bestJ);
    }
    return roads;
}

} // namespace belmiq::world_map_gen
