/*
 * Stretches a recovery phrase into a backup key on a worker thread. deriveBackupKey checks the
 * parameters, moves the phrase and salt into a job and awaits the worker, where runArgon2Job does
 * the work. A failure crosses back as text in the result and becomes a CryptoLibraryError once the
 * awaiting side resumes.
 */
#include "core/crypto/argon2_job.h"

#include "core/crypto/crypto_constants.h"
#include "core/crypto/crypto_errors.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/key_derivation_thread.h"
#include "core/crypto/recovery_phrase.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>

namespace belmiq {

using namespace CryptoConstants;

Argon2JobResult runArgon2Job(Argon2Job job) {
    QString normalized = normalizePhrase(job.phrase);
    // Runs on every way out, so the normalized phrase is wiped after success, a wrong length or a
    // library error alike.
    const auto wipeNormalized = qScopeGuard([&normalized] { wipe(normalized); });
    wipe(job.phrase);
    try {
        QByteArray key = argon2id(job.iterations, job.memoryKib, job.parallelism, normalized, job.salt);
        if (key.size() != job.outputLength) {
            wipe(key);
            return {{}, QStringLiteral("Argon2id output length")};
        }
        return {std::move(key), {}};
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    }
}

void checkBackupParameters(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism) {
    // The product is taken in 64 bits: 536870912 lanes times 8 would wrap to 0 in 32 bits and let
    // any memory size pass this test. With 4 lanes the least memory is 32 KiB.
    const bool ok = iterations >= 1 && iterations <= kBackupMaxIterations && parallelism >= 1
        && memoryKib >= 8 * std::uint64_t(parallelism) && memoryKib <= kBackupMaxMemoryKib;
    if (!ok)
        throw EnvelopeException(QStringLiteral("unsupported backup parameters: memory %1 KiB, iterations %2, parallelism %3")
                                    .arg(memoryKib)
                                    .arg(iterations)
                                    .arg(parallelism));
}

QCoro::Task<QByteArray> deriveBackupKey(std::uint32_t iterations, std::uint32_t memoryKib, std::uint32_t parallelism,
                                        QString phrase, QByteArray salt) {
    checkBackupParameters(iterations, memoryKib, parallelism);
    Argon2Job job{iterations, kBackupKeyLength, memoryKib, parallelism, std::move(phrase), std::move(salt)};
    QFuture<Argon2JobResult> work = KeyDerivationThread::instance().derive(std::move(job));
    Argon2JobResult result = co_await work;
    if (!result.error.isEmpty())
        throw CryptoLibraryError(result.error);
    co_return std::move(result.key);
}

} // namespace belmiq
