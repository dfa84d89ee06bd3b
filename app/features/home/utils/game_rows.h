#pragma once

#include "core/services/activity/playtime_ledger.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace belmiq {

// One game of the library panel: added by hand (with its process), detected while playing
// (with its minutes), or both.
struct GameRow {
    QString name;
    std::optional<QString> process;
    int minutes = 0;
    bool operator==(const GameRow&) const = default;
};

// One row per game name key: a name seen first keeps its name, a process once known stays, and
// the larger minute count counts. Most played first; equal minutes by name, case aside.
// `added` maps process keys to game names; they are taken in process order.
QList<GameRow> buildGameRows(const QHash<QString, QString>& added, const QList<GamePlaytime>& playtime);

// The add-game dialog's content width for a window width, and its candidate box's height for a
// window height.
int addGameContentWidth(int windowWidth);
int addGameCandidateBoxHeight(int windowHeight);

} // namespace belmiq
