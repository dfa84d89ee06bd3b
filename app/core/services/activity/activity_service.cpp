#include "core/services/activity/activity_service.h"

#include "core/config/app_mode_controller.h"
#include "core/services/activity/activity_arbiter.h"
#include "core/services/activity/activity_reporter.h"
#include "core/services/activity/game_library.h"
#include "core/services/activity/game_names.h"
#include "core/services/activity/process_scan_provider.h"
#include "core/services/activity/roblox_log_provider.h"
#include "core/services/presence_service.h"
#include "core/utils/platform/native_method.h"
#include "core/utils/preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace belmiq {

namespace {

const QString kShareGameActivityKey = QStringLiteral("share_game_activity");
const QString kActivityChannel = QStringLiteral("belmiq/activity");
constexpr qint64 kProcessScanIntervalMs = 45'000;

QList<WindowedProcess> withoutTitles(const QStringList& names) {
    QList<WindowedProcess> processes;
    for (const QString& name : names)
        processes.append({name, QString()});
    return processes;
}

} // namespace

ActivityService& ActivityService::instance() {
    static ActivityService service(PresenceService::instance());
    return service;
}

ActivityService::ActivityService(PresenceService& presence) : _presence(presence) {}

ActivityService::~ActivityService() = default;

bool ActivityService::isEnabled() {
    return Preferences::instance().getBool(kShareGameActivityKey).value_or(true);
}

void ActivityService::setEnabled(bool enabled) {
    Preferences::instance().setBool(kShareGameActivityKey, enabled);
}

QCoro::Task<> ActivityService::start() {
    if (AppModeController::isRivovur() || !isEnabled())
        co_return;
    auto stopping = stop();
    co_await stopping;
    GameAllowlist::instance().load();
    GameLibrary::instance().load();

    _processScan = std::make_unique<ProcessScanProvider>(&ActivityService::runningProcessNames, kProcessScanIntervalMs,
                                                         &ActivityService::recordPlaytime);
    _robloxLog = std::make_unique<RobloxLogProvider>(robloxLogFolder());
    _arbiter = std::make_unique<ActivityArbiter>();
    _arbiter->add(*_processScan);
    _arbiter->add(*_robloxLog);
    PresenceService& presence = _presence;
    _reporter = std::make_unique<ActivityReporter>(
        _arbiter->snapshots(), [&presence](MaybeActivity value) { return presence.publishActivityRecord(value); });
    _reporter->start();
    _presence.setActivityLiveProbe([reporter = _reporter.get()] { return reporter->isLive(); });
    _arbiter->start();
}

QCoro::Task<> ActivityService::stop() {
    if (!_reporter)
        co_return;
    _presence.setActivityLiveProbe(nullptr);
    _arbiter->dispose();
    auto disposingScan = _processScan->dispose();
    co_await disposingScan;
    auto disposingLog = _robloxLog->dispose();
    co_await disposingLog;
    std::unique_ptr<ActivityReporter> reporter = std::move(_reporter);
    auto stopping = reporter->stop();
    co_await stopping;
    _arbiter.reset();
    _processScan.reset();
    _robloxLog.reset();
}

QCoro::Task<QStringList> ActivityService::runningProcessNames() {
    auto calling = callNativeMethod(kActivityChannel, QStringLiteral("getRunningProcessNames"));
    const engine::MethodReply reply = co_await calling;
    QStringList names;
    if (!reply.isSuccess())
        co_return names;
    for (const QVariant& name : reply.value.toList())
        names << name.toString();
    co_return names;
}

QCoro::Task<QList<WindowedProcess>> ActivityService::windowedProcesses() {
    auto calling = callNativeMethod(kActivityChannel, QStringLiteral("getWindowedProcesses"));
    const engine::MethodReply reply = co_await calling;
    QList<WindowedProcess> windowed;
    if (reply.isSuccess()) {
        for (const QVariant& element : reply.value.toList()) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap window = element.toMap();
            const QString process = window.value(QStringLiteral("process")).toString();
            if (!process.trimmed().isEmpty())
                windowed.append({process, window.value(QStringLiteral("title")).toString()});
        }
    }
    if (!windowed.isEmpty())
        co_return windowed;
    auto listing = runningProcessNames();
    const QStringList names = co_await listing;
    co_return withoutTitles(names);
}

QCoro::Task<QMap<QString, QString>> ActivityService::gamesAmongWindows(QStringList windowIds) {
    QMap<QString, QString> games;
    if (windowIds.isEmpty())
        co_return games;
    auto calling = callNativeMethod(kActivityChannel, QStringLiteral("getWindowProcessNames"), windowIds);
    const engine::MethodReply reply = co_await calling;
    if (!reply.isSuccess())
        co_return games;
    const QVariantMap processes = reply.value.toMap();
    if (processes.isEmpty())
        co_return games;
    GameAllowlist::instance().load();
    GameLibrary::instance().load();
    for (auto it = processes.cbegin(); it != processes.cend(); ++it) {
        if (const std::optional<KnownGame> game = gameForProcess(it.value().toString()))
            games.insert(it.key(), game->name);
    }
    co_return games;
}

std::optional<KnownGame> ActivityService::gameForProcess(const QString& processName) {
    const QString key = normalizeProcessName(processName);
    if (key.isEmpty())
        return std::nullopt;
    if (std::optional<KnownGame> listed = GameAllowlist::instance().gameFor(key))
        return listed;
    if (const std::optional<QString> added = GameLibrary::instance().nameFor(key))
        return KnownGame{std::nullopt, *added};
    return std::nullopt;
}

std::optional<QString> ActivityService::robloxLogFolder() {
    QString base;
    if (qEnvironmentVariableIsSet("LOCALAPPDATA"))
        base = qEnvironmentVariable("LOCALAPPDATA");
    else
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return QDir(base).filePath(QStringLiteral("Roblox/logs"));
}

} // namespace belmiq
