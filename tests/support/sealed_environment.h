#pragma once

#include "core/utils/secure_storage.h"
#include "tests/support/closed_port.h"

#include <QTemporaryDir>
#include <QUrl>

namespace belmiq::testing {

// Seals one test process off from the account that runs it: home, data, config, cache,
// runtime, temp and log folders all live in a fresh folder that goes away at exit; secrets go
// to in-memory storage; and the environment file's servers and services point at a refusing port, so
// neither the user's files, keyring and window.log nor a devserver on the fixed port can
// change an outcome. Made once by the test main, before Qt reads any of these folders.
class SealedEnvironment {
public:
    SealedEnvironment();
    ~SealedEnvironment();

    SealedEnvironment(const SealedEnvironment&) = delete;
    SealedEnvironment& operator=(const SealedEnvironment&) = delete;

    static SealedEnvironment& instance();

    QString root() const { return _root.path(); }
    // The secure storage every test starts with; a test that installed its own puts it back.
    MemorySecureStorage& secureStorage() { return _secureStorage; }
    static void restoreSecureStorage() { SecureStorage::setInstance(&instance().secureStorage()); }
    // Points every outside service of the environment file (core server, app address, sign-on,
    // previews, analytics, reference) at `server` and its stand-ins, as the process environment
    // overrides the file when the boot loads it.
    static void pointTheAppAt(const QUrl& server);

private:
    QTemporaryDir _root;
    ClosedPort _nowhere;
    MemorySecureStorage _secureStorage;
};

} // namespace belmiq::testing
