/*
 * Loads, stores and forgets a user's seed, with secure storage as the lasting copy and _seed with
 * _owner as the copy in memory. ensureReady settles whether storage works; storeSeed waits for it,
 * and so does loadSeed unless the seed is already held. A breadcrumb is written after a verified
 * store and later tells SeedLost from SeedAbsent. hold replaces the copy in memory and lock wipes
 * it.
 */
#include "core/crypto/secure_key_store.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/e2ee_storage_keys.h"
#include "core/utils/preferences.h"
#include "core/utils/secure_storage.h"

namespace belmiq {

namespace {

const QString kSeedEntry = QStringLiteral("e2ee_seed");
const QString kProbeEntry = QStringLiteral("e2ee_probe");
const QString kBreadcrumbFlag = QStringLiteral("e2ee_seed_present");
const QString kBreadcrumbFingerprint = QStringLiteral("e2ee_seed_fp");

QString seedKeyText(const QByteArray& seed) {
    return QString::fromLatin1(seed.toBase64());
}

// The seed of a stored text, or none when it does not decode to 32 bytes.
std::optional<QByteArray> seedOfStoredText(const QString& text) {
    // Strict decoding: by default Qt skips characters outside the alphabet, so damaged text could
    // still yield bytes.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != CryptoConstants::kKeyLength)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

SecureKeyStore& SecureKeyStore::instance() {
    static SecureKeyStore process;
    return process;
}

SecureKeyStore::SecureKeyStore(E2eeEnvironment environment) : _environment(environment) {}

SecureKeyStore::~SecureKeyStore() {
    lock();
}

QCoro::Task<VaultMode> SecureKeyStore::ensureReady() {
    // The mode is settled once and kept, so storage that starts working later is not probed again
    // by this store.
    if (_mode)
        co_return *_mode;
    if (!_probing) {
        // Set before the first co_await, so a call that comes in while the probe is suspended
        // finds it and waits rather than starting a second probe.
        _probing = std::make_shared<SharedResult<VaultMode>>();
        const std::shared_ptr<SharedResult<VaultMode>> probing = _probing;
        QCoro::Task<VaultMode> running = probe();
        const VaultMode mode = co_await std::move(running);
        _mode = mode;
        probing->complete(mode);
        co_return mode;
    }
    const std::shared_ptr<SharedResult<VaultMode>> probing = _probing;
    co_return co_await SharedResult<VaultMode>::wait(probing);
}

QCoro::Task<VaultMode> SecureKeyStore::probe() {
    // A random value, so an entry left by an earlier probe cannot pass for this one's write.
    const QString value = QString::fromLatin1(randomBytes(16).toBase64());
    const SecureStorage::Status written = co_await _environment.secrets().write(kProbeEntry, value);
    if (written != SecureStorage::Status::Ok)
        co_return VaultMode::memory;
    const SecureStorage::ReadResult read = co_await _environment.secrets().read(kProbeEntry);
    if (read.status != SecureStorage::Status::Ok || read.value != value)
        co_return VaultMode::memory;
    co_await _environment.secrets().remove(kProbeEntry);
    co_return VaultMode::device;
}

bool SecureKeyStore::breadcrumbSet(const QString& userId) const {
    return _environment.prefs().getBool(e2eeUserKey(kBreadcrumbFlag, userId)).value_or(false);
}

std::optional<QString> SecureKeyStore::breadcrumbFingerprint(const QString& userId) const {
    return _environment.prefs().getString(e2eeUserKey(kBreadcrumbFingerprint, userId));
}

void SecureKeyStore::hold(const QString& userId, const QByteArray& seed) {
    // One seed is held at a time: taking another user's wipes the one before.
    wipe(_seed);
    _seed = QByteArray(seed.constData(), seed.size()); // a copy of its own, wiped by lock
    _owner = userId;
}

QCoro::Task<SeedLoad> SecureKeyStore::loadSeed(QString userId) {
    if (_owner == userId && !_seed.isEmpty())
        co_return SeedFound{_seed};
    const VaultMode mode = co_await ensureReady();
    if (mode == VaultMode::memory) {
        QCoro::Task<SeedLoad> quiet = loadFromMemoryMode(userId);
        co_return co_await std::move(quiet);
    }
    SecureStorage::ReadResult read = co_await _environment.secrets().read(e2eeUserKey(kSeedEntry, userId));
    // A storage failure is reported apart from a missing entry, so a passing fault is not taken
    // for a lost or absent seed.
    if (read.status == SecureStorage::Status::Unavailable || read.status == SecureStorage::Status::Error)
        co_return SeedFault{QStringLiteral("secure storage ") + secureStorageStatusName(read.status)};
    if (read.value.isEmpty()) {
        if (breadcrumbSet(userId))
            co_return SeedLost{breadcrumbFingerprint(userId)};
        co_return SeedAbsent{};
    }
    auto decoded = QByteArray::fromBase64Encoding(read.value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    wipe(read.value);
    if (!decoded)
        co_return SeedFault{QStringLiteral("stored seed is not base64")};
    if (decoded.decoded.size() != CryptoConstants::kKeyLength) {
        const qsizetype length = decoded.decoded.size();
        wipe(decoded.decoded);
        co_return SeedFault{QStringLiteral("stored seed is %1 bytes").arg(length)};
    }
    hold(userId, decoded.decoded);
    wipe(decoded.decoded);
    co_return SeedFound{_seed};
}

// Without a working vault only a breadcrumb makes reading worth a try; any failure is quiet.
QCoro::Task<SeedLoad> SecureKeyStore::loadFromMemoryMode(QString userId) {
    if (!breadcrumbSet(userId))
        co_return SeedAbsent{};
    SecureStorage::ReadResult read = co_await _environment.secrets().read(e2eeUserKey(kSeedEntry, userId));
    // Unlike in loadSeed, a failed read and undecodable text both end as SeedLost here, with no
    // SeedFault.
    std::optional<QByteArray> seed =
        read.status == SecureStorage::Status::Ok ? seedOfStoredText(read.value) : std::nullopt;
    wipe(read.value);
    if (!seed)
        co_return SeedLost{breadcrumbFingerprint(userId)};
    hold(userId, *seed);
    wipe(*seed);
    co_return SeedFound{_seed};
}

QCoro::Task<SeedStore> SecureKeyStore::storeSeed(QString userId, QByteArray seed, QString fingerprint) {
    if (seed.size() != CryptoConstants::kKeyLength)
        throw EnvelopeException(QStringLiteral("seed is %1 bytes, want %2").arg(seed.size()).arg(CryptoConstants::kKeyLength));
    const VaultMode mode = co_await ensureReady();
    // Held before the vault is written, so loadSeed finds the seed until lock even when storage
    // fails or is missing.
    hold(userId, seed);
    wipe(seed);
    if (mode == VaultMode::memory)
        co_return SeedStore::memoryOnly;
    const QString key = e2eeUserKey(kSeedEntry, userId);
    // Made from _seed, since the parameter has just been wiped.
    QString text = seedKeyText(_seed);
    const SecureStorage::Status written = co_await _environment.secrets().write(key, text);
    if (written != SecureStorage::Status::Ok) {
        wipe(text);
        co_return SeedStore::failed;
    }
    // Ok from the write is not enough: the entry is read back and must match before the seed
    // counts as stored.
    SecureStorage::ReadResult back = co_await _environment.secrets().read(key);
    const bool same = back.status == SecureStorage::Status::Ok && constantTimeEquals(back.value, text);
    wipe(back.value);
    wipe(text);
    // A failed read says nothing about the entry, so it is left in place; a missing or different
    // value goes on to be removed.
    if (back.status != SecureStorage::Status::Ok && back.status != SecureStorage::Status::NotFound)
        co_return SeedStore::failed;
    if (!same) {
        co_await _environment.secrets().remove(key);
        co_return SeedStore::failed;
    }
    // Last, because a breadcrumb without a stored seed would make loadSeed answer SeedLost for a
    // key that was never kept.
    _environment.prefs().setBool(e2eeUserKey(kBreadcrumbFlag, userId), true);
    _environment.prefs().setString(e2eeUserKey(kBreadcrumbFingerprint, userId), fingerprint);
    co_return SeedStore::stored;
}

QCoro::Task<> SecureKeyStore::forgetSeed(QString userId) {
    co_await _environment.secrets().remove(e2eeUserKey(kSeedEntry, userId));
    // The breadcrumb goes with the seed, or the next loadSeed would answer SeedLost instead of
    // SeedAbsent.
    _environment.prefs().remove(e2eeUserKey(kBreadcrumbFlag, userId));
    _environment.prefs().remove(e2eeUserKey(kBreadcrumbFingerprint, userId));
    lock();
}

void SecureKeyStore::lock() {
    // Wiped before clear, which by itself would release the buffer with the bytes still in it.
    wipe(_seed);
    _seed.clear();
    _owner.reset();
}

} // namespace belmiq
