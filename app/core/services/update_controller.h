#pragma once

#include "core/services/direct_update_service.h"
#include "core/services/store_update_service.h"
#include "core/services/update_manifest.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

enum class UpdateStatus { idle, downloading, ready, installing, stalled, available };
enum class UpdateChannel { store, direct };

// What the update banner shows; replaced as a whole on every change.
struct UpdateUiState {
    UpdateStatus status = UpdateStatus::idle;
    double progress = 0.0;
    bool mandatory = false;
    bool dismissed = false;
    UpdateChannel channel = UpdateChannel::direct;

    // The channel never changes.
    UpdateUiState copyWith(std::optional<UpdateStatus> status, std::optional<double> progress = std::nullopt,
                           std::optional<bool> mandatory = std::nullopt,
                           std::optional<bool> dismissed = std::nullopt) const;
    bool showBanner() const { return !dismissed && status != UpdateStatus::idle; }

    bool operator==(const UpdateUiState&) const = default;
};

// The one state machine behind application updates, through the store for a store package
// and through the download site otherwise: checks 8 s after it is made and every 6 hours,
// follows the download and installs on request. Asks the user nothing.
class UpdateController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFirstCheckMs = 8000;
    static constexpr qint64 kCheckIntervalMs = 6 * 60 * 60 * 1000;
    static constexpr qint64 kStoreProgressPollMs = 500;
    static constexpr qint64 kStallMs = 60000;
    static constexpr qint64 kExitAfterInstallerMs = 500;

    struct Platform {
        QString executablePath;
        std::function<bool()> canWriteToInstallDirectory;
        // Ends the process; the started installer relaunches the app.
        std::function<void()> exitProcess;
    };
    // This process: its executable, the install-folder probe and the app's exit.
    static Platform systemPlatform();

    // The process's controller, made on first use and kept until the application goes;
    // tests may install another (not owning, nullptr restores it).
    static UpdateController& instance();
    static void setInstance(UpdateController* controller);

    // The channel follows the executable's folder and never changes.
    UpdateController(Platform platform, std::unique_ptr<DirectUpdateService> direct,
                     std::unique_ptr<StoreUpdateService> store = std::make_unique<StoreUpdateService>(),
                     QObject* parent = nullptr);
    ~UpdateController() override;

    static UpdateChannel channelFor(const QString& executablePath);

    const UpdateUiState& state() const { return _state; }

    // Does nothing while a check runs or an update is downloading, prepared or installing.
    QCoro::Task<> checkNow();
    // Only a prepared (or stalled store) update installs.
    QCoro::Task<> install();
    // Hides the banner until the state starts over; a mandatory update cannot be dismissed.
    void dismiss();
    // Stops the checks and the progress poll; the state no longer changes.
    void dispose();

signals:
    void stateChanged(const belmiq::UpdateUiState& state);

private:
    void setState(const UpdateUiState& state);
    UpdateUiState freshIdleState() const;
    QCoro::Task<> runStoreCheck();
    QCoro::Task<> runDirectCheck();
    void startStoreProgressPoll();
    void stopStoreProgressPoll();
    QCoro::Task<> pollStoreProgress();
    QCoro::Task<> installDirect();
    QCoro::Task<> installFromStore();
    void spawnCheck();

    Platform _platform;
    std::unique_ptr<DirectUpdateService> _direct;
    std::unique_ptr<StoreUpdateService> _store;
    UpdateUiState _state;
    int _firstCheckTimer = 0;
    int _periodicCheckTimer = 0;
    int _progressPollTimer = 0;
    double _lastStoreProgress = 0.0;
    qint64 _lastStoreGrowthMs = 0;
    bool _checkRunning = false;
    bool _disposed = false;
    std::optional<UpdateManifest> _manifest;
};

} // namespace belmiq
