/*
 * Wraps a 32-byte identity seed under a recovery phrase, opens it again, and checks which inputs
 * are refused. A backup carries its own Argon2 parameters and salt, so a restore takes them from
 * the envelope, derives the key from the normalized phrase and then opens the sealed seed. Later
 * tests follow the derivation onto its worker thread and look for leftovers of the key in result
 * buffers and on the worker's stack. Tests that replace the shared derivation thread must put it
 * back before their own object dies.
 */
#include "core/crypto/argon2_job.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"
#include "core/crypto/identity_backup.h"
#include "core/crypto/key_derivation_thread.h"
#include "core/crypto/recovery_phrase.h"
#include "tests/core/api/await_task.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::decryptionFailure;
using testing::envelopeError;
using testing::expectEveryFlippedByteFailsToOpen;
using testing::seedA;

const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

// Drives the restore coroutine to its end on the event loop, so an exception thrown inside it
// comes out of this plain call, where the failure helpers can catch it.
QByteArray unwrap(const QString& backup, const QString& phrase) {
    return testing::awaitTask(unwrapIdentitySeed(backup, phrase));
}

// A backup made with the given parameters, as another version might write it.
QString backupWith(std::uint32_t memoryKib, std::uint16_t iterations, std::uint8_t parallelism) {
    BackupEnvelope envelope;
    envelope.memoryKib = memoryKib;
    envelope.iterations = iterations;
    envelope.parallelism = parallelism;
    envelope.salt = QByteArray(16, 's');
    // The opener has only the envelope and the phrase to work from. The key and the associated
    // data must therefore use the same three parameters and salt that were stored above, or the
    // result will not open.
    const QByteArray key = argon2id(iterations, memoryKib, parallelism, normalizePhrase(kPhrase), envelope.salt);
    envelope.sealed = sealWithDerivedKey(key, envelope.salt, backupAssociatedData(memoryKib, iterations, parallelism),
                                         seedA());
    return envelope.toBase64();
}

TEST(IdentityBackupTest, OpensWithThePhraseTypedAnyWayThatNormalizesAlike) {
    const QString backup = testing::awaitTask(wrapIdentitySeed(kPhrase, seedA()));
    const BackupEnvelope envelope = BackupEnvelope::fromBase64(backup);
    EXPECT_EQ(envelope.memoryKib, 32768u);
    EXPECT_EQ(envelope.iterations, 3u);
    EXPECT_EQ(envelope.parallelism, 1u);
    EXPECT_EQ(unwrap(backup, QStringLiteral("  LEGAL Winner thank year\twave sausage worth useful legal winner thank yellow")),
              seedA());
    // This phrase has a valid checksum, so the failure comes from opening with the wrong key and
    // not from phrase validation.
    EXPECT_EQ(decryptionFailure([&] {
                  unwrap(backup, QStringLiteral("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"));
              }),
              "identity backup");
}

TEST(IdentityBackupTest, GoldenBackupOpens) {
    // A round trip would still pass if wrapping and opening changed together. This fixed text
    // fails as soon as the envelope layout, the derivation or the associated data changes, which
    // would lock out backups that already exist.
    EXPECT_EQ(unwrap(QStringLiteral("AQEAAIAAAAMBMjM0NTY3ODk6Ozw9Pj9AQfu0c3Gl9sYBHS+sezGT0ZYrqnDGTIagywdysbSRnC70E3D51OBgfx"
                                    "iUhttHpuqhDw=="),
                     kPhrase),
              seedA());
}

TEST(IdentityBackupTest, SeedOfTheWrongLengthIsRefused) {
    EXPECT_EQ(envelopeError([] { testing::awaitTask(wrapIdentitySeed(kPhrase, QByteArray(16, 's'))); }),
              "seed is 16 bytes, want 32");
}

TEST(IdentityBackupTest, OtherParametersWithinBoundsAreHonoured) {
    // Argon2 needs at least 8 KiB per lane, so 64 KiB is enough for two lanes. In the table below,
    // 16 KiB for four lanes falls short of the 32 KiB needed.
    EXPECT_EQ(unwrap(backupWith(64, 1, 2), kPhrase), seedA());
}

// The parameters come from the server; absurd ones are refused before any memory is taken.
TEST(IdentityBackupTest, AbsurdParametersAreRefusedUnread) {
    const struct {
        std::uint32_t memoryKib;
        std::uint16_t iterations;
        std::uint8_t parallelism;
        const char* message;
    } cases[] = {
        {0xffffffffu, 3, 1, "unsupported backup parameters: memory 4294967295 KiB, iterations 3, parallelism 1"},
        {262145, 3, 1, "unsupported backup parameters: memory 262145 KiB, iterations 3, parallelism 1"},
        {32768, 65535, 1, "unsupported backup parameters: memory 32768 KiB, iterations 65535, parallelism 1"},
        {32768, 0, 1, "unsupported backup parameters: memory 32768 KiB, iterations 0, parallelism 1"},
        {32768, 3, 0, "unsupported backup parameters: memory 32768 KiB, iterations 3, parallelism 0"},
        {16, 3, 4, "unsupported backup parameters: memory 16 KiB, iterations 3, parallelism 4"},
    };
    for (const auto& c : cases) {
        // The backup is sealed with small valid parameters and its fields are overwritten
        // afterwards, so backupWith itself never derives with the absurd ones. Getting the
        // parameter message and not a decryption failure shows that the check comes before the
        // derivation.
        BackupEnvelope envelope = BackupEnvelope::fromBase64(backupWith(64, 1, 1));
        envelope.memoryKib = c.memoryKib;
        envelope.iterations = c.iterations;
        envelope.parallelism = c.parallelism;
        EXPECT_EQ(envelopeError([&] { unwrap(envelope.toBase64(), kPhrase); }), c.message);
    }
    // Iterations come first and memory second, as in argon2id. 262144 KiB passes and 262145 in the
    // table does not, so the upper memory bound is inclusive.
    EXPECT_NO_THROW(checkBackupParameters(16, 262144, 1));
}

TEST(IdentityBackupTest, EveryFlippedByteFailsToOpen) {
    // Small parameters matter here because most flips cost a full derivation. The exempt indexes
    // count decoded bytes: memory is four big-endian bytes from index 2, iterations take 6 and 7,
    // parallelism 8. Flipping the low bit of byte 2 adds 0x01000000, which is 16777216 KiB or 16
    // GiB. The same flip in byte 3 gives 65536 + 64 = 65600 KiB, which is within bounds, so it
    // derives a key and fails to open.
    const QByteArray backup = QByteArray::fromBase64(backupWith(64, 1, 1).toLatin1());
    // Flips that push memory to 16 GiB, iterations to 257 or 0, or parallelism to 0 are refused unread.
    expectEveryFlippedByteFailsToOpen(
        backup, [](const QByteArray& bytes) { unwrap(QString::fromLatin1(bytes.toBase64()), kPhrase); },
        "identity backup", [](int i) { return i == 2 || (i >= 6 && i <= 8); });
}

// Keeps every derivation's future, and with it the buffer its key came back in.
class KeptDerivations : public KeyDerivationThread {
public:
    QFuture<Argon2JobResult> derive(Argon2Job job) override {
        // Copies of a QFuture share one stored result, so a wipe done through the returned future
        // is visible through the kept one.
        futures.append(KeyDerivationThread::derive(std::move(job)));
        return futures.back();
    }

    QList<QFuture<Argon2JobResult>> futures;
};

TEST(IdentityBackupTest, NoCopyOfTheStretchedKeyOutlivesABackupOrARestore) {
    KeptDerivations kept;
    KeyDerivationThread::setInstance(&kept);
    // Declared after kept, so it runs first on the way out and the shared instance never points at
    // a destroyed object, even when an assertion ends the test early.
    const auto restore = qScopeGuard([] { KeyDerivationThread::setInstance(nullptr); });
    const QString backup = testing::awaitTask(wrapIdentitySeed(kPhrase, seedA()));
    EXPECT_EQ(unwrap(backup, kPhrase), seedA());
    // One derivation for the backup and one for the restore. Without this count the loop below
    // would pass on an empty list.
    ASSERT_EQ(kept.futures.size(), 2);
    for (const QFuture<Argon2JobResult>& derivation : std::as_const(kept.futures))
        EXPECT_EQ(derivation.result().key, QByteArray(32, '\0'));
}

// Copies the `length` bytes of stack below this function's frame, where the jobs before it
// ran, to `out`. It calls nothing, so nothing of its own lands there first.
__attribute__((noinline, no_sanitize_address)) void copyStackBelow(char* out, qsizetype length) {
    // The pointer is volatile so that the reads are really made. With length 4, out[0] is
    // frame[-4] and out[3] is frame[-1], which relies on a stack that grows downwards.
    const volatile char* frame = static_cast<const char*>(__builtin_frame_address(0));
    for (qsizetype i = 0; i < length; ++i)
        out[i] = frame[i - length];
}

// The job's result, waited for on the event loop: waiting on the future itself would run a job
// that has not started yet on this thread instead of the worker.
template <typename T> QCoro::Task<T> resultOf(QFuture<T> job) {
    co_return co_await job;
}

TEST(KeyDerivationThreadTest, NoCopyOfADerivedKeyStaysOnTheWorkersStack) {
    // Both jobs must run on the same worker, since the copy reads the stack of whichever thread it
    // runs on.
    KeyDerivationThread thread;
    const Argon2JobResult derived =
        testing::awaitTask(resultOf(thread.derive(Argon2Job{1, 32, 64, 1, kPhrase, QByteArray(16, 's')})));
    ASSERT_EQ(derived.key.size(), 32);
    // Allocated and detached on this thread before the job starts, so the job only writes through
    // a raw pointer. The buffer outlives the job because awaitTask waits for it.
    QByteArray below(KeyDerivationThread::kClearedStackBytes, '\0');
    char* const out = below.data();
    const qsizetype length = below.size();
    testing::awaitTask(resultOf(thread.run([out, length] {
        copyStackBelow(out, length);
        return true;
    })));
    EXPECT_FALSE(below.contains(derived.key));
}

TEST(Argon2JobTest, DerivationRunsOffTheCallingThread) {
    // The phrase is passed untidied; the last line compares against the key for "some phrase", so
    // deriveBackupKey has to normalize it.
    auto task = deriveBackupKey(3, 32768, 1, QStringLiteral(" Some  PHRASE "), QByteArray(16, 'x'));
    EXPECT_FALSE(task.isReady()) << "the derivation must not run on the calling thread";
    const QByteArray key = testing::awaitTask(std::move(task));
    EXPECT_EQ(key, argon2id(3, 32768, 1, QStringLiteral("some phrase"), QByteArray(16, 'x')));
}

} // namespace
} // namespace belmiq
