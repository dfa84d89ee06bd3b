/*
 * Merges hand-added games with recorded playtime into one sorted list, and works out sizes for the
 * add-game dialog.
 */
#include "features/home/utils/game_rows.h"

#include "core/services/activity/game_names.h"

#include <algorithm>

namespace belmiq {

QList<GameRow> buildGameRows(const QHash<QString, QString>& added, const QList<GamePlaytime>& playtime) {
    QList<GameRow> rows;
    // Holds positions, not pointers, since appending may move the rows.
    QHash<QString, qsizetype> byKey;
    const auto put = [&](const GameRow& row) {
        const QString key = gameNameKey(row.name);
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            byKey.insert(key, rows.size());
            rows.append(row);
            return;
        }
        GameRow& kept = rows[*found];
        if (!kept.process)
            kept.process = row.process;
        kept.minutes = std::max(kept.minutes, row.minutes);
    };
    QStringList processes = added.keys();
    // A QHash has no fixed order; sorting decides reproducibly which spelling and process win when
    // two entries share a name key.
    std::sort(processes.begin(), processes.end());
    for (const QString& process : processes)
        put(GameRow{added.value(process), process, 0});
    for (const GamePlaytime& record : playtime)
        put(GameRow{record.game, std::nullopt, record.minutes});
    std::stable_sort(rows.begin(), rows.end(), [](const GameRow& a, const GameRow& b) {
        if (a.minutes != b.minutes)
            return a.minutes > b.minutes;
        return a.name.toLower() < b.name.toLower();
    });
    return rows;
}

int addGameContentWidth(int windowWidth) {
    // The width steps at the limit: 519 gives 439, 520 gives 420.
    return windowWidth < 520 ? windowWidth - 80 : 420;
}

int addGameCandidateBoxHeight(int windowHeight) {
    // Three tenths of the height within bounds: 600 gives 180, 300 gives 120, 1000 gives 260.
    return std::clamp(int(windowHeight * 0.3), 120, 260);
}

} // namespace belmiq
