#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace belmiq {

// A program that runs in a window, as the runner lists it.
struct WindowedProcess {
    QString process;
    QString title;
    bool operator==(const WindowedProcess&) const = default;
};

// A program the user may add to the game library.
struct GameCandidate {
    QString process; // process key
    QString name;
    bool known = false; // in the allowlist or the library already
    bool operator==(const GameCandidate&) const = default;
};

// The windowed programs as candidates, system processes left out, one per process key,
// filtered by `query` (name or process key), new ones first, then by name.
QList<GameCandidate> buildGameCandidates(const QHash<QString, QString>& library, const QHash<QString, QString>& allowlist,
                                         const QString& query, const QList<WindowedProcess>& windowed);

} // namespace belmiq
