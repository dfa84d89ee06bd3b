#include "core/services/activity/game_candidates.h"

#include "core/services/activity/game_names.h"

#include <QSet>

#include <algorithm>

namespace belmiq {

namespace {

// Shell and system processes that are never games; the app's own process among them.
const QSet<QString>& systemProcessKeys() {
    static const QSet<QString> keys{
        "applicationframehost", "audiodg", "backgroundtaskhost", "conhost", "crashpad_handler", "csrss",
        "ctfmon", "dllhost", "dwm", "explorer", "fontdrvhost", "lockapp", "lsass", "msmpeng", "registry",
        "runtimebroker", "searchapp", "searchindexer", "searchhost", "services", "shellexperiencehost",
        "sihost", "smss", "spoolsv", "startmenuexperiencehost", "svchost", "system", "systemsettings",
        "taskhostw", "textinputhost", "belmiq", "widgets", "widgetservice", "wininit", "winlogon",
        "wmiprvse", "wudfhost"};
    return keys;
}

} // namespace

QList<GameCandidate> buildGameCandidates(const QHash<QString, QString>& library, const QHash<QString, QString>& allowlist,
                                         const QString& query, const QList<WindowedProcess>& windowed) {
    QList<GameCandidate> candidates;
    QHash<QString, qsizetype> indexOfKey;
    for (const WindowedProcess& window : windowed) {
        const QString key = normalizeProcessName(window.process);
        if (key.isEmpty() || systemProcessKeys().contains(key))
            continue;
        const bool known = allowlist.contains(key) || library.contains(key);
        QString name = library.value(key, allowlist.value(key, sanitizeGameName(window.title)));
        if (name.isEmpty())
            name = guessGameName(key);
        const auto existing = indexOfKey.constFind(key);
        if (existing == indexOfKey.constEnd()) {
            indexOfKey.insert(key, candidates.size());
            candidates.append({key, name, known});
        } else if (candidates[*existing].name == guessGameName(key)) {
            // A real window title improves a name guessed from the process.
            candidates[*existing] = {key, name, known};
        }
    }
    const QString needle = query.trimmed().toLower();
    if (!needle.isEmpty()) {
        candidates.removeIf([&](const GameCandidate& candidate) {
            return !candidate.name.toLower().contains(needle) && !candidate.process.contains(needle);
        });
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const GameCandidate& a, const GameCandidate& b) {
        if (a.known != b.known)
            return !a.known;
        return a.name.toLower() < b.name.toLower();
    });
    return candidates;
}

} // namespace belmiq
