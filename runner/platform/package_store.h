#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq::runner {

struct StorePackageUpdate {
    QString version; // "major.minor.build.revision", decimal, no leading zeros
    bool mandatory = false;
};

// One conversation with the app store: the updates it offers this install, and the
// download and install of exactly those updates. Every callback runs on the UI thread,
// once, and the session forgets it afterwards.
class StoreSession {
public:
    using UpdatesHandler = std::function<void(std::optional<QList<StorePackageUpdate>>)>;
    using ProgressHandler = std::function<void(double progress, qint64 bytesDownloaded, qint64 totalBytes)>;
    // True when the operation completed and the store reports its work as done.
    using DoneHandler = std::function<void(bool succeeded)>;

    virtual ~StoreSession() = default;

    // None when the listing failed or did not complete.
    virtual void listUpdates(UpdatesHandler onUpdates) = 0;
    // None when the store could not say.
    virtual std::optional<bool> canSilentlyDownload() = 0;
    virtual void downloadSilently(ProgressHandler onProgress, DoneHandler onDone) = 0;
    virtual void installSilently(DoneHandler onDone) = 0;
    // The store's own dialog; false when the request could not be started.
    virtual bool requestInteractiveInstall(DoneHandler onDone) = 0;
};

class PackageStore {
public:
    virtual ~PackageStore() = default;

    // Whether this install is a package signed by the store; nothing else is asked otherwise.
    virtual bool isStorePackage() const = 0;
    // Null when no session can be opened.
    virtual std::shared_ptr<StoreSession> openSession() = 0;

    static std::unique_ptr<PackageStore> createSystem();
};

} // namespace belmiq::runner
