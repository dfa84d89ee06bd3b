#pragma once

#include "core/api/shared_result.h"

#include "core/crypto/e2ee_environment.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

namespace belmiq {


// device: the secure storage passed the write probe; memory: it did not, and seeds live in
// this process's memory only (never in a file).
enum class VaultMode { device, memory };

struct SeedFound {
    QByteArray seed;
};
struct SeedAbsent {};
// A breadcrumb says a seed was stored here, but it cannot be read any more.
struct SeedLost {
    std::optional<QString> fingerprint;
};
struct SeedFault {
    QString reason;
};
using SeedLoad = std::variant<SeedFound, SeedAbsent, SeedLost, SeedFault>;

enum class SeedStore { stored, memoryOnly, failed };

// Keeps the user's 32-byte identity seed in the platform's secure storage, keyed by user,
// with a non-secret breadcrumb in the preferences that tells a device that never had a key
// from one whose key went missing.
class SecureKeyStore {
public:
    static SecureKeyStore& instance();
    explicit SecureKeyStore(E2eeEnvironment environment = {});
    ~SecureKeyStore();

    // The first call probes the storage; concurrent callers share the probe.
    QCoro::Task<VaultMode> ensureReady();
    std::optional<VaultMode> mode() const { return _mode; }

    QCoro::Task<SeedLoad> loadSeed(QString userId);
    // Throws EnvelopeException for a seed that is not 32 bytes.
    QCoro::Task<SeedStore> storeSeed(QString userId, QByteArray seed, QString fingerprint);
    QCoro::Task<> forgetSeed(QString userId);
    // Wipes the seed held in memory.
    void lock();

private:
    QCoro::Task<VaultMode> probe();
    QCoro::Task<SeedLoad> loadFromMemoryMode(QString userId);
    void hold(const QString& userId, const QByteArray& seed);
    bool breadcrumbSet(const QString& userId) const;
    std::optional<QString> breadcrumbFingerprint(const QString& userId) const;

    E2eeEnvironment _environment;
    std::optional<VaultMode> _mode;
    std::shared_ptr<SharedResult<VaultMode>> _probing;
    QByteArray _seed;
    std::optional<QString> _owner;
};

} // namespace belmiq
