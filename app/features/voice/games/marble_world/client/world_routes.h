#pragma once

#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <optional>
#include <vector>

namespace belmiq {

// Which cities may act and where, by which roads: what the action picker offers. The server
// decides every order; this only narrows the offer. Each query searches the state as it is
// now; missing state or map, and indexes out of range, give nothing.
class WorldRoutes {
public:
    using Cities = std::vector<qint64>;

    // `canAct`: the player may give an order now (joined, game running, nothing in flight).
    WorldRoutes(const WorldState* state, const WorldMap* map, const WorldMe& me, bool canAct)
        : _state(state), _map(map), _me(me), _canAct(canAct) {}

    Cities moveSources() const;
    Cities moveTargets(qint64 from) const;
    std::optional<Cities> movePath(qint64 from, qint64 to) const;
    Cities attackSources() const;
    Cities attackTargets(qint64 from) const;
    std::optional<Cities> attackPath(qint64 from, qint64 to) const;
    Cities musterCities() const;
    qint64 garrisonOf(qint64 city) const;

private:
    struct Ways {
        std::vector<double> dist;
        std::vector<qint64> prev;
    };

    // Shortest routes from `from` through friendly cities; a besieged city is reached but not
    // passed through.
    Ways moveWays(qint64 from) const;
    std::vector<qint64> neighbours(qint64 city) const;
    bool friendly(qint64 owner) const;
    bool isCity(qint64 i) const;
    bool ownFree(qint64 city) const;
    bool besieged(qint64 city) const;
    static Cities routeTo(const Ways& ways, qint64 to);
    Cities sources(Cities (WorldRoutes::*targets)(qint64) const) const;

    const WorldState* _state;
    const WorldMap* _map;
    const WorldMe& _me;
    bool _canAct;
};

} // namespace belmiq
