#pragma once

#include "tools/devserver/area_routes.h"
#include "tools/devserver/marble_world_game.h"

#include <QDateTime>
#include <QTimer>

#include <functional>

namespace belmiq::devserver {

class RoleEvents;

// The world game on the core server, played by MarbleWorldGame.
//   GET /marble-world (?map=0 leaves the map out), /marble-world/games?limit,
//   /marble-world/ranking?season, /marble-world/results; POST /marble-world/watch, /join,
//   /leave, /move {"from", "to", "count"?}, /attack {"from", "to", "count"?},
//   /muster {"city", "count"?}, /results/{gameId}/seen. Refusals are 409 {"error": code}
//   (400 "bad_count" for a count out of range, 429 "rate_limited" for too many actions in a
//   second); the caller must be signed in.
// The game runs on the wall clock, settled once a second, until a test hands it a clock of
// its own and settles it by hand.
class MarbleWorldRoutes : public AreaRoutes {
public:
    using Now = std::function<QDateTime()>;

    MarbleWorldRoutes(const AuthModule& auth, const DemoState& demo, const RoleEvents& core);

    void addRoutes(QHttpServer& http) override;

    MarbleWorldGame& game() { return _game; }
    // Stops the wall-clock settling.
    void setClock(Now now);
    // Moves the game's clock on by `ms` at once, as when armies have been on the road a while.
    void skipAhead(qint64 ms);
    // Plays the game up to the clock's now.
    void settle() { _game.settle(_now()); }

    // Credits a round's prize to the winning clan's community server.
    std::function<void(const std::string& serverId, qint64 sparks)> payPrize;

private:
    MarbleWorldGame::Wearer wearerOf(const QString& userId) const;

    const DemoState& _demo;
    MarbleWorldGame _game;
    Now _now = [] { return QDateTime::currentDateTimeUtc(); };
    QTimer _wallClock;
};

} // namespace belmiq::devserver
