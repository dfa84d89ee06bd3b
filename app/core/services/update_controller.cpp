/*
 * Drives app updates as a small state machine over two channels, the store and a direct download.
 * Timers start checkNow, which runs one channel's check and download and ends in ready, available
 * or idle; install then takes over from ready or stalled. State changes go through setState, which
 * signals listeners and falls silent after dispose. The coroutines hold a QPointer to the
 * controller across waits, because it can be destroyed before they resume.
 */
#include "core/services/update_controller.h"

#include "core/services/windows_install.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/app_exit.h"
#include "core/utils/spawn.h"

#include <QCoreApplication>

#include <algorithm>

namespace belmiq {

namespace {

UpdateController*& installedUpdateController() {
    static UpdateController* controller = nullptr;
    return controller;
}

// The process's own, parented to the application so it goes while Qt is still up.
QPointer<UpdateController>& processUpdateController() {
    // Turns null by itself when the application deletes the controller, so instance() does not
    // hand out a dangling one.
    static QPointer<UpdateController> controller;
    return controller;
}

} // namespace

// An argument left as none keeps the current value. The channel has no argument and is carried
// over unchanged.
UpdateUiState UpdateUiState::copyWith(std::optional<UpdateStatus> newStatus, std::optional<double> newProgress,
                                      std::optional<bool> newMandatory, std::optional<bool> newDismissed) const {
    UpdateUiState next = *this;
    if (newStatus)
        next.status = *newStatus;
    if (newProgress)
        next.progress = *newProgress;
    if (newMandatory)
        next.mandatory = *newMandatory;
    if (newDismissed)
        next.dismissed = *newDismissed;
    return next;
}

UpdateController::Platform UpdateController::systemPlatform() {
    return {WindowsInstall::executablePath(), [] { return WindowsInstall::canWriteToInstallDirectory(); },
            [] { exitApp(); }};
}

UpdateController& UpdateController::instance() {
    if (installedUpdateController())
        return *installedUpdateController();
    QPointer<UpdateController>& controller = processUpdateController();
    if (!controller) {
        auto direct = std::make_unique<DirectUpdateService>(
            DirectUpdateService::manifestUrlFor(DirectUpdateService::buildDownloadHost()));
        controller = new UpdateController(systemPlatform(), std::move(direct), std::make_unique<StoreUpdateService>(),
                                          QCoreApplication::instance());
    }
    return *controller;
}

void UpdateController::setInstance(UpdateController* controller) {
    installedUpdateController() = controller;
}

UpdateChannel UpdateController::channelFor(const QString& executablePath) {
    // A packaged path means the store installed this copy; any other path updates by direct
    // download.
    return WindowsInstall::isPackagedPath(executablePath) ? UpdateChannel::store : UpdateChannel::direct;
}

UpdateController::UpdateController(Platform platform, std::unique_ptr<DirectUpdateService> direct,
                                   std::unique_ptr<StoreUpdateService> store, QObject* parent)
    : QObject(parent)
    , _platform(std::move(platform))
    , _direct(std::move(direct))
    , _store(std::move(store)) {
    // Set once here and kept by every later state, so a controller does not change channel.
    _state.channel = channelFor(_platform.executablePath);
    Clock& clock = Clock::instance();
    _lastStoreGrowthMs = clock.monotonicMs();
    _firstCheckTimer = clock.singleShot(kFirstCheckMs, this, [this] { spawnCheck(); });
    _periodicCheckTimer = clock.periodic(kCheckIntervalMs, this, [this] { spawnCheck(); });
}

UpdateController::~UpdateController() {
    dispose();
}

// Can run before the destructor does, and again from it, as the timer ids are zeroed. Coroutines
// still waiting may resume afterwards, but setState then ignores them.
void UpdateController::dispose() {
    Clock& clock = Clock::instance();
    clock.cancel(_firstCheckTimer);
    clock.cancel(_periodicCheckTimer);
    clock.cancel(_progressPollTimer);
    _firstCheckTimer = _periodicCheckTimer = _progressPollTimer = 0;
    _disposed = true;
}

void UpdateController::spawnCheck() {
    spawn(checkNow(), this, QStringLiteral("update check"));
}

void UpdateController::setState(const UpdateUiState& state) {
    if (_disposed)
        return;
    _state = state;
    emit stateChanged(_state);
}

// Drops progress, mandatory and dismissed along with the status, so a later update starts
// unhidden.
UpdateUiState UpdateController::freshIdleState() const {
    UpdateUiState idle;
    idle.channel = _state.channel;
    return idle;
}

QCoro::Task<> UpdateController::checkNow() {
    const UpdateStatus status = _state.status;
    // An update under way or ready must not be started over. A stalled store download is missing
    // from this list, but its check is still waiting, so the flag covers it.
    if (_checkRunning || _disposed || status == UpdateStatus::downloading || status == UpdateStatus::ready ||
        status == UpdateStatus::installing)
        co_return;
    QPointer<UpdateController> self(this);
    _checkRunning = true;
    try {
        if (_state.channel == UpdateChannel::store)
            co_await runStoreCheck();
        else
            co_await runDirectCheck();
    } catch (...) {
        // Cleared before rethrowing, since a flag left set would block every later check.
        if (self)
            self->_checkRunning = false;
        throw;
    }
    if (self)
        _checkRunning = false;
}

QCoro::Task<> UpdateController::runStoreCheck() {
    QPointer<UpdateController> self(this);
    const StoreUpdateCheck check = co_await _store->checkForUpdates();
    if (!self || !check.available)
        co_return;
    // Progress and stall clock restart together, so time before this download does not count
    // towards a stall.
    _lastStoreProgress = 0.0;
    _lastStoreGrowthMs = Clock::instance().monotonicMs();
    setState(_state.copyWith(UpdateStatus::downloading, 0.0, check.mandatory));
    // Polling starts before the wait because downloadUpdate answers only once, at the end, and
    // reports no progress of its own.
    startStoreProgressPoll();
    const bool downloaded = co_await _store->downloadUpdate();
    if (!self)
        co_return;
    stopStoreProgressPoll();
    // A failed download returns to idle, from which the next periodic check can try again.
    setState(downloaded ? _state.copyWith(UpdateStatus::ready, 1.0) : freshIdleState());
}

void UpdateController::startStoreProgressPoll() {
    // Cancels an earlier timer first, so at most one poll timer runs.
    stopStoreProgressPoll();
    if (_disposed)
        return;
    _progressPollTimer = Clock::instance().periodic(kStoreProgressPollMs, this, [this] {
        spawn(pollStoreProgress(), this, QStringLiteral("update progress"));
    });
}

void UpdateController::stopStoreProgressPoll() {
    Clock::instance().cancel(_progressPollTimer);
    _progressPollTimer = 0;
}

QCoro::Task<> UpdateController::pollStoreProgress() {
    QPointer<UpdateController> self(this);
    const UpdateProgress reported = co_await _store->getProgress();
    if (!self)
        co_return;
    const UpdateStatus status = _state.status;
    // A reply can arrive after the download has ended; without this test it could pull a ready
    // update back to downloading.
    if (status != UpdateStatus::downloading && status != UpdateStatus::stalled)
        co_return;
    const qint64 now = Clock::instance().monotonicMs();
    // Only growth counts as life. After 0.4, another 0.4 leaves the stall clock running, while 0.5
    // resets it and also lifts a stalled status back to downloading.
    if (reported.progress > _lastStoreProgress) {
        _lastStoreProgress = reported.progress;
        _lastStoreGrowthMs = now;
        setState(_state.copyWith(UpdateStatus::downloading, reported.progress));
    } else if (status == UpdateStatus::downloading && now - _lastStoreGrowthMs > kStallMs) {
        setState(_state.copyWith(UpdateStatus::stalled));
    }
}

QCoro::Task<> UpdateController::runDirectCheck() {
    QPointer<UpdateController> self(this);
    const std::optional<UpdateManifest> manifest = co_await _direct->check();
    if (!self)
        co_return;
    if (!manifest) {
        // With nothing to install, clean-up runs on its own and the check ends without waiting for
        // it.
        spawn(_direct->cleanUp(), this, QStringLiteral("update clean-up"));
        co_return;
    }
    // Without write access the download is skipped and the update is only shown as available.
    if (!_platform.canWriteToInstallDirectory()) {
        _manifest = manifest;
        setState(_state.copyWith(UpdateStatus::available, 0.0));
        co_return;
    }
    setState(_state.copyWith(UpdateStatus::downloading, 0.0));
    // The callback holds the guarded pointer instead of `this`, and ignores reports once the
    // status has moved on. Fractions are clamped, so 1.2 shows as 1.0.
    DirectUpdateService::ProgressCallback onProgress = [self](double fraction) {
        if (self && self->_state.status == UpdateStatus::downloading)
            self->setState(self->_state.copyWith(std::nullopt, std::clamp(fraction, 0.0, 1.0)));
    };
    const std::optional<QString> file = co_await _direct->download(*manifest, std::move(onProgress));
    if (!self)
        co_return;
    if (!file) {
        setState(freshIdleState());
        co_return;
    }
    // Stored before ready is announced, because a listener may call install at once and
    // installDirect needs the manifest.
    _manifest = manifest;
    setState(_state.copyWith(UpdateStatus::ready, 1.0));
}

QCoro::Task<> UpdateController::install() {
    // Stalled is accepted as well as ready, so a store update whose progress has stopped can still
    // be handed to the installer.
    if (_disposed || (_state.status != UpdateStatus::ready && _state.status != UpdateStatus::stalled))
        co_return;
    setState(_state.copyWith(UpdateStatus::installing));
    if (_state.channel == UpdateChannel::direct)
        co_await installDirect();
    else
        co_await installFromStore();
}

QCoro::Task<> UpdateController::installDirect() {
    if (!_manifest) {
        setState(_state.copyWith(UpdateStatus::ready));
        co_return;
    }
    const std::optional<QString> folder = _direct->workDirectory();
    // The path is rebuilt from the folder and the manifest, so it must name the same file that
    // download wrote.
    const bool started = folder && _direct->runInstaller(DirectUpdateService::installerFileFor(*folder, *_manifest));
    if (!started) {
        // Available does not block checkNow, so a later check can download the update again.
        setState(_state.copyWith(UpdateStatus::available));
        co_return;
    }
    QPointer<UpdateController> self(this);
    // The status stays installing during this wait, so a second install call returns early.
    co_await Clock::instance().delay(kExitAfterInstallerMs);
    if (self)
        _platform.exitProcess();
}

QCoro::Task<> UpdateController::installFromStore() {
    QPointer<UpdateController> self(this);
    const bool started = co_await _store->installUpdate();
    // When the store has started, the state stays installing; a refusal goes back to ready so that
    // install can be called again.
    if (self && !started)
        setState(_state.copyWith(UpdateStatus::ready));
}

void UpdateController::dismiss() {
    // A mandatory update cannot be dismissed. For others only the flag is set, and the download
    // carries on.
    if (!_state.mandatory)
        setState(_state.copyWith(std::nullopt, std::nullopt, std::nullopt, true));
}

} // namespace belmiq
