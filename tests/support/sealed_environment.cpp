/*
 * Applies the seal through process-wide state: environment variables, the SecureStorage instance
 * and a file-local pointer that instance() reads. Construction sets them in that order;
 * destruction resets the two pointers but leaves the variables set, so they then name folders
 * under a removed root.
 */
#include "tests/support/sealed_environment.h"

#include "tools/devserver/provider_settings.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace belmiq::testing {

namespace {

SealedEnvironment* sealedInstance = nullptr;

void setFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    // Permissions can be set only on an existing path, hence after mkpath(); owner-only access is
    // what XDG_RUNTIME_DIR demands.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

// tempPath() is read before TMPDIR is redirected below, so the root lies in the temp folder the
// process started with.
SealedEnvironment::SealedEnvironment() : _root(QDir::tempPath() + QStringLiteral("/belmiq-test-XXXXXX")) {
    if (!_root.isValid())
        throw std::runtime_error("cannot make the test's home folder");
    setFolder("HOME", _root.filePath(QStringLiteral("home")));
    setFolder("XDG_DATA_HOME", _root.filePath(QStringLiteral("data")));
    setFolder("XDG_CONFIG_HOME", _root.filePath(QStringLiteral("config")));
    setFolder("XDG_CACHE_HOME", _root.filePath(QStringLiteral("cache")));
    setFolder("XDG_STATE_HOME", _root.filePath(QStringLiteral("state")));
    setFolder("XDG_RUNTIME_DIR", _root.filePath(QStringLiteral("runtime")));
    setFolder("TMPDIR", _root.filePath(QStringLiteral("tmp")));
    setFolder("TEMP", _root.filePath(QStringLiteral("tmp")));
    // The boot log would go there instead of the data folder.
    qunsetenv("LOCALAPPDATA");
    pointTheAppAt(QUrl(_nowhere.url()));
    SecureStorage::setInstance(&_secureStorage);
    // Set last, so a constructor that throws publishes no half-built object.
    sealedInstance = this;
}

SealedEnvironment::~SealedEnvironment() {
    SecureStorage::setInstance(nullptr);
    sealedInstance = nullptr;
}

SealedEnvironment& SealedEnvironment::instance() {
    if (!sealedInstance)
        throw std::logic_error("the test main seals the environment");
    return *sealedInstance;
}

void SealedEnvironment::pointTheAppAt(const QUrl& server) {
    for (const auto& [key, value] : devserver::providerSettings(server))
        qputenv(key.toLatin1().constData(), value.toUtf8());
}

} // namespace belmiq::testing
