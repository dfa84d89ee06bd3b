#pragma once

#include "core/services/activity/activity_snapshot.h"
#include "core/services/activity/game_allowlist.h"
#include "core/services/activity/game_candidates.h"
#include "core/services/activity/playtime_ledger.h"

#include <QMap>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace belmiq {

class ActivityArbiter;
class ActivityReporter;
class PresenceService;
class ProcessScanProvider;
class RobloxLogProvider;

// Game-activity detection while the user shares it: the process scan and the game client's
// log feed an arbiter, whose choice a reporter publishes through the presence service. Not in
// self-hosted mode. Also keeps the local playtime ledger and reaches the runner's process lists.
class ActivityService {
public:
    static ActivityService& instance();
    explicit ActivityService(PresenceService& presence);
    ~ActivityService();

    // The user's sharing switch, on when unset. Starting or stopping is the caller's business.
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // Replaces a running detection; does nothing when sharing is off or in self-hosted mode.
    QCoro::Task<> start();
    // Completes once detection is torn down and a published game was cleared.
    QCoro::Task<> stop();
    bool isRunning() const { return _reporter != nullptr; }

    static void recordPlaytime(const QString& game) { PlaytimeLedger::record(game); }
    static QList<GamePlaytime> recentPlaytime() { return PlaytimeLedger::recent(); }

    // The runner's lists; every failure gives an empty answer (or the fallback list).
    static QCoro::Task<QStringList> runningProcessNames();
    static QCoro::Task<QList<WindowedProcess>> windowedProcesses();
    // Window id -> game name, for the windows whose process is a known game.
    static QCoro::Task<QMap<QString, QString>> gamesAmongWindows(QStringList windowIds);
    static std::optional<KnownGame> gameForProcess(const QString& processName);

    // "<local app data>/Roblox/logs", none when the local app data folder is unknown.
    static std::optional<QString> robloxLogFolder();

private:
    PresenceService& _presence;
    std::unique_ptr<ProcessScanProvider> _processScan;
    std::unique_ptr<RobloxLogProvider> _robloxLog;
    std::unique_ptr<ActivityArbiter> _arbiter;
    std::unique_ptr<ActivityReporter> _reporter;
};

} // namespace belmiq
