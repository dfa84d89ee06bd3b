#include "runner/platform/package_store.h"

namespace belmiq::runner {

namespace {

// Installs here come from the system's package manager, never from an app store.
class UnpackagedInstall final : public PackageStore {
public:
    bool isStorePackage() const override { return false; }
    std::shared_ptr<StoreSession> openSession() override { return nullptr; }
};

} // namespace

std::unique_ptr<PackageStore> PackageStore::createSystem() {
    return std::make_unique<UnpackagedInstall>();
}

} // namespace belmiq::runner
