#include "runner/platform/package_store.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <windows.h>

#include <shobjidl.h>
#include <unknwn.h> // before the projection, so it can query classic COM interfaces
#include <winrt/Windows.ApplicationModel.h>
#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Services.Store.h>

namespace belmiq::runner {

namespace {

using winrt::Windows::Foundation::AsyncStatus;
using winrt::Windows::Foundation::Collections::IVectorView;
using winrt::Windows::Services::Store::StoreContext;
using winrt::Windows::Services::Store::StorePackageUpdate;
using winrt::Windows::Services::Store::StorePackageUpdateResult;
using winrt::Windows::Services::Store::StorePackageUpdateState;
using winrt::Windows::Services::Store::StorePackageUpdateStatus;

// Store operations complete on system threads; every answer goes to the UI thread.
template <typename Action>
void onUiThread(Action action) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

QString packageVersionText(const StorePackageUpdate& update) {
    const auto version = update.Package().Id().Version();
    return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Build).arg(version.Revision);
}

// The outcome of a download or install operation: done only when the store says so.
template <typename Operation>
void whenUpdateOperationEnds(const Operation& operation, StoreSession::DoneHandler onDone) {
    operation.Completed([onDone](const auto& finished, AsyncStatus status) {
        bool succeeded = false;
        try {
            succeeded = status == AsyncStatus::Completed &&
                        finished.GetResults().OverallState() == StorePackageUpdateState::Completed;
        } catch (...) {
        }
        onUiThread([onDone, succeeded] { onDone(succeeded); });
    });
}

class WindowsStoreSession final : public StoreSession {
public:
    explicit WindowsStoreSession(StoreContext context)
        : _context(std::move(context)) {}

    void listUpdates(UpdatesHandler onUpdates) override {
        try {
            auto operation = _context.GetAppAndOptionalStorePackageUpdatesAsync();
            operation.Completed([this, onUpdates](const auto& finished, AsyncStatus status) {
                std::optional<QList<runner::StorePackageUpdate>> updates;
                try {
                    if (status == AsyncStatus::Completed) {
                        _updates = finished.GetResults();
                        QList<runner::StorePackageUpdate> listed;
                        for (const StorePackageUpdate& update : _updates)
                            listed.append({packageVersionText(update), update.Mandatory()});
                        updates = listed;
                    }
                } catch (...) {
                    updates.reset();
                }
                onUiThread([onUpdates, updates] { onUpdates(updates); });
            });
        } catch (...) {
            onUiThread([onUpdates] { onUpdates(std::nullopt); });
        }
    }

    std::optional<bool> canSilentlyDownload() override {
        try {
            return _context.CanSilentlyDownloadStorePackageUpdates();
        } catch (...) {
            return std::nullopt;
        }
    }

    void downloadSilently(ProgressHandler onProgress, DoneHandler onDone) override {
        try {
            auto operation = _context.TrySilentDownloadStorePackageUpdatesAsync(_updates);
            operation.Progress([onProgress](const auto&, const StorePackageUpdateStatus& status) {
                const double progress = status.PackageDownloadProgress;
                const auto bytes = qint64(status.PackageBytesDownloaded);
                const auto total = qint64(status.PackageDownloadSizeInBytes);
                onUiThread([onProgress, progress, bytes, total] { onProgress(progress, bytes, total); });
            });
            whenUpdateOperationEnds(operation, onDone);
        } catch (...) {
            onUiThread([onDone] { onDone(false); });
        }
    }

    void installSilently(DoneHandler onDone) override {
        try {
            whenUpdateOperationEnds(_context.TrySilentDownloadAndInstallStorePackageUpdatesAsync(_updates), onDone);
        } catch (...) {
            onUiThread([onDone] { onDone(false); });
        }
    }

    bool requestInteractiveInstall(DoneHandler onDone) override {
        try {
            whenUpdateOperationEnds(_context.RequestDownloadAndInstallStorePackageUpdatesAsync(_updates), onDone);
            return true;
        } catch (...) {
            return false;
        }
    }

private:
    StoreContext _context;
    IVectorView<StorePackageUpdate> _updates{nullptr};
};

// The store's dialogs need the window they belong to.
HWND ownerWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->isVisible())
            return reinterpret_cast<HWND>(widget->winId());
    return nullptr;
}

class WindowsPackageStore final : public PackageStore {
public:
    bool isStorePackage() const override {
        try {
            return winrt::Windows::ApplicationModel::Package::Current().SignatureKind() ==
                   winrt::Windows::ApplicationModel::PackageSignatureKind::Store;
        } catch (...) {
            return false; // no package identity
        }
    }

    std::shared_ptr<StoreSession> openSession() override {
        try {
            StoreContext context = StoreContext::GetDefault();
            if (const HWND owner = ownerWindow()) {
                const auto initialize = context.as<IInitializeWithWindow>();
                winrt::check_hresult(initialize->Initialize(owner));
            }
            return std::make_shared<WindowsStoreSession>(std::move(context));
        } catch (...) {
            return nullptr;
        }
    }
};

} // namespace

std::unique_ptr<PackageStore> PackageStore::createSystem() {
    return std::make_unique<WindowsPackageStore>();
}

} // namespace belmiq::runner
