#include "core/crypto/identity_backup.h"

#include "core/crypto/argon2_job.h"
#include "core/crypto/crypto_primitives.h"
#include "core/crypto/envelope.h"
#include "core/crypto/recovery_phrase.h"
#include "tests/core/api/await_task.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::decryptionFailure;
using testing::envelopeError;
using testing::expectEveryFlippedByteFailsToOpen;
using testing::seedA;

const QString kPhrase = QStringLiteral("legal winner thank year wave sausage worth useful legal winner thank yellow");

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
    EXPECT_EQ(decryptionFailure([&] {
                  unwrap(backup, QStringLiteral("zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo zoo wrong"));
              }),
              "identity backup");
}

TEST(IdentityBackupTest, GoldenBackupOpens) {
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
        BackupEnvelope envelope = BackupEnvelope::fromBase64(backupWith(64, 1, 1));
        envelope.memoryKib = c.memoryKib;
        envelope.iterations = c.iterations;
        envelope.parallelism = c.parallelism;
        EXPECT_EQ(envelopeError([&] { unwrap(envelope.toBase64(), kPhrase); }), c.message);
    }
    EXPECT_NO_THROW(checkBackupParameters(16, 262144, 1));
}

TEST(IdentityBackupTest, EveryFlippedByteFailsToOpen) {
    const QByteArray backup = QByteArray::fromBase64(backupWith(64, 1, 1).toLatin1());
    // Flips that push memory to 16 GiB, iterations to 257 or 0, or parallelism to 0 are refused unread.
    expectEveryFlippedByteFailsToOpen(
        backup, [](const QByteArray& bytes) { unwrap(QString::fromLatin1(bytes.toBase64()), kPhrase); },
        "identity backup", [](int i) { return i == 2 || (i >= 6 && i <= 8); });
}

TEST(Argon2JobTest, DerivationRunsOffTheCallingThread) {
    auto task = deriveBackupKey(3, 32768, 1, QStringLiteral(" Some  PHRASE "), QByteArray(16, 'x'));
    EXPECT_FALSE(task.isReady()) << "the derivation must not run on the calling thread";
    const QByteArray key = testing::awaitTask(std::move(task));
    EXPECT_EQ(key, argon2id(3, 32768, 1, QStringLiteral("some phrase"), QByteArray(16, 'x')));
}

} // namespace
} // namespace belmiq
