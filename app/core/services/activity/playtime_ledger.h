#pragma once

#include <QList>
#include <QString>

namespace belmiq {

struct GamePlaytime {
    QString game;
    int minutes = 0;
    bool operator==(const GamePlaytime&) const = default;
};

// Minutes played per game over the last 30 days, in the preference "game_playtime_minutes":
// {game name: {"min": minutes, "seen": local time of the last scan}}.
class PlaytimeLedger {
public:
    // One process scan's worth of play.
    static constexpr double kMinutesPerScan = 0.75;

    // Adds one scan to the game and writes the whole ledger back, dropping stale entries. A
    // ledger that cannot be read is left as it is and the failure logged.
    static void record(const QString& game);
    // Rounded minutes above 0, most first; empty when the ledger cannot be read.
    static QList<GamePlaytime> recent();
};

} // namespace belmiq
