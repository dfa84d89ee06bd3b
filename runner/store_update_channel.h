#pragma once

#include "runner/channel_registration.h"
#include "runner/platform/package_store.h"
#include "runner/update_attempt_record.h"

namespace belmiq::runner {

// "belmiq/store_update": updates of an install that came from the app store.
//   checkForUpdates   -> {"available": bool, "count": int, "mandatory": bool}
//   downloadUpdate    -> bool: downloaded, or left to the install
//   installUpdate     -> bool: the install went through
//   getUpdateProgress -> {"phase": int, "progress": double, "bytesDownloaded": int64,
//                         "totalBytes": int64}
// An install that is not a store package has no updates here and refuses both operations.
// A set of versions that an install already went through is not offered again.
class StoreUpdateChannel {
public:
    static constexpr char kName[] = "belmiq/store_update";

    enum Phase : qint32 { Idle = 0, Downloading = 1, Ready = 2, Installing = 3, Failed = 4 };

    StoreUpdateChannel(std::unique_ptr<PackageStore> store, UpdateAttemptFile attempts);

    QVariantMap progress() const;

private:
    void handle(const engine::MethodCall& call, const engine::MethodResult& result);
    void checkForUpdates(const engine::MethodResult& result) const;
    void downloadUpdate(const engine::MethodResult& result);
    void installUpdate(const engine::MethodResult& result);
    void installInteractively(const std::shared_ptr<StoreSession>& session, const QString& versions,
                              const engine::MethodResult& result);
    void recordAttempt(const QString& versions) const;
    // Opens a session and lists its updates; none when the store has no package here, no
    // session opens or the listing fails.
    void withUpdates(std::function<void(std::shared_ptr<StoreSession>, std::optional<QList<StorePackageUpdate>>)>
                         onUpdates) const;

    std::unique_ptr<PackageStore> _store;
    UpdateAttemptFile _attempts;
    qint32 _phase = Idle;
    double _progress = 0.0;
    qint64 _bytesDownloaded = 0;
    qint64 _totalBytes = 0;
    ChannelRegistration _registration;
};

} // namespace belmiq::runner
