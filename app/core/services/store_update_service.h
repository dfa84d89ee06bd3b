#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace belmiq {

struct StoreUpdateCheck {
    bool available = false;
    bool mandatory = false;

    bool operator==(const StoreUpdateCheck&) const = default;
};

// As the runner numbers them.
enum class UpdatePhase { idle = 0, downloading = 1, ready = 2, installing = 3, failed = 4 };

struct UpdateProgress {
    UpdatePhase phase = UpdatePhase::idle;
    double progress = 0.0;
    qint64 bytesDownloaded = 0;
    qint64 totalBytes = 0;

    bool operator==(const UpdateProgress&) const = default;
};

// The app's end of the runner's "belmiq/store_update" channel, which updates a copy installed
// from the store. Every answer that is not what the call expects reads as "no" (or no progress).
class StoreUpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr char kChannel[] = "belmiq/store_update";
    static constexpr qint64 kCheckTimeoutMs = 8000;
    static constexpr int kCheckTries = 5;

    using QObject::QObject;

    // Up to five tries while the runner has no handler yet (100 ms more wait before each
    // further try); any other failure, an 8 s time-out included, is no update.
    QCoro::Task<StoreUpdateCheck> checkForUpdates();
    // True only when the runner answers exactly true; no time limit.
    QCoro::Task<bool> downloadUpdate();
    QCoro::Task<UpdateProgress> getProgress();
    QCoro::Task<bool> installUpdate();
};

} // namespace belmiq
