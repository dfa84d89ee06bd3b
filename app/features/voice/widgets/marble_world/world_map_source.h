#pragma once

// What the map painters read of a marble game, so both marble games are drawn by the same
// code. Read at paint time, never cached between frames; answered on the UI thread.

#include "features/voice/widgets/marble_world/marble_world_models.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace belmiq {

// A recent event at a city (a capture, a repelled attack...).
struct WorldCityEvent {
    QDateTime at;
    qint64 by = -1;   // player index
    qint64 city = -1; // city index
    QString kind;
};

class WorldMapSource {
public:
    virtual ~WorldMapSource() = default;

    // Null while not loaded; the painters then draw nothing.
    virtual std::shared_ptr<const WorldMap> map() const = 0;
    virtual std::shared_ptr<const WorldState> state() const = 0;
    virtual const WorldMe& me() const = 0;
    // Local wall time that event times are compared with.
    virtual QDateTime localNow() const = 0;
    // Newest last.
    virtual const std::vector<WorldCityEvent>& events() const = 0;
    // How far the army has come along its road, in [0, 1].
    virtual double armyProgress(const WorldArmy& army) const = 0;
};

} // namespace belmiq
