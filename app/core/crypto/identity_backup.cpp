/*
 * Seals the identity seed under the recovery phrase and opens it again. Both directions stretch
 * the phrase with deriveBackupKey, suspend until the key is ready, then run the shared key
 * schedule with the costs as associated data. Parameters are taken by value because the coroutine
 * may outlive the caller's arguments.
 */
#include "core/crypto/identity_backup.h"

#include "core/crypto/argon2_job.h"
#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"

#include <QScopeGuard>

namespace belmiq {

using namespace CryptoConstants;

QCoro::Task<QString> wrapIdentitySeed(QString phrase, QByteArray seed) {
    if (seed.size() != kKeyLength)
        throw EnvelopeException(QStringLiteral("seed is %1 bytes, want %2").arg(seed.size()).arg(kKeyLength));
    BackupEnvelope envelope;
    envelope.memoryKib = kBackupMemoryKib;
    envelope.iterations = kBackupIterations;
    envelope.parallelism = kBackupParallelism;
    // A fresh salt makes two backups of the same seed differ. It serves both the phrase stretching
    // and the key schedule.
    envelope.salt = randomBytes(kBackupSaltLength);
    QByteArray key = co_await deriveBackupKey(envelope.iterations, envelope.memoryKib, envelope.parallelism,
                                              std::move(phrase), envelope.salt);
    // The key shares its buffer with the worker's result: clear that buffer, not a copy of it.
    const auto wipeKey = qScopeGuard([&key] { wipeEveryCopy(key); });
    const QByteArray aad = backupAssociatedData(envelope.memoryKib, envelope.iterations, envelope.parallelism);
    envelope.sealed = sealWithDerivedKey(key, envelope.salt, aad, seed);
    co_return envelope.toBase64();
}

QCoro::Task<QByteArray> unwrapIdentitySeed(QString backup, QString phrase) {
    // Parsing comes first, so malformed text fails before the expensive derivation starts.
    const BackupEnvelope envelope = BackupEnvelope::fromBase64(backup);
    QByteArray key = co_await deriveBackupKey(envelope.iterations, envelope.memoryKib, envelope.parallelism,
                                              std::move(phrase), envelope.salt);
    // The key shares its buffer with the worker's result: clear that buffer, not a copy of it.
    const auto wipeKey = qScopeGuard([&key] { wipeEveryCopy(key); });
    // Uses the costs read from the backup, not the current constants, because they must equal
    // those bound at sealing.
    const QByteArray aad = backupAssociatedData(envelope.memoryKib, envelope.iterations, envelope.parallelism);
    co_return openWithDerivedKey(key, envelope.salt, aad, QStringLiteral("identity backup"), envelope.sealed);
}

} // namespace belmiq
