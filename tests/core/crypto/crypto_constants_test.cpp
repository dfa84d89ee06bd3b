/*
 * Pins protocol labels, backup parameters, envelope lengths and a derived identity to literal
 * values. The expected texts and numbers are spelled out here instead of being read from the
 * header, so a changed constant fails even where sealing and opening still agree with each other.
 * The last test feeds fixed seeds through the key derivation, which also catches a change in how
 * the constants are combined.
 */
#include "core/crypto/crypto_constants.h"
#include "core/crypto/identity.h"

#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

// Golden values: a change here breaks every envelope, backup and safety number that other
// clients made, so each one is pinned.
namespace belmiq {
namespace {

using namespace CryptoConstants;
using testing::byteRange;
using testing::hexOf;
using testing::seedA;

TEST(CryptoConstantsTest, LabelsAreFixed) {
    const struct {
        QByteArrayView label;
        const char* text;
    } labels[] = {
        {kIdentityX25519Label, "belmiq/x25519-id/v1"},   {kIdentityEd25519Label, "belmiq/ed25519-id/v1"},
        {kIdentitySeedLabel, "belmiq/id-seed/v1"},       {kMessageLabel, "belmiq/dm/v1"},
        {kFileLabel, "belmiq/file/v1"},                  {kConversationKeyLabel, "belmiq/convkey/v1"},
        {kBackupLabel, "belmiq/backup/v1"},
    };
    for (const auto& entry : labels)
        EXPECT_EQ(entry.label.toByteArray().toStdString(), entry.text);
}

TEST(CryptoConstantsTest, BackupAndSafetyNumberParametersAreFixed) {
    EXPECT_EQ(kBackupMemoryKib, 32768u);
    EXPECT_EQ(kBackupIterations, 3u);
    EXPECT_EQ(kBackupParallelism, 1u);
    EXPECT_EQ(hexOf(kSafetyNumberPrefix.toByteArray()), "0001");
    EXPECT_EQ(kSafetyNumberRounds, 5200);
    EXPECT_EQ(kWrapEnvelopeLength, 98);
    EXPECT_EQ(kBackupEnvelopeLength, 73);
    EXPECT_EQ(kIdentityBlobLength, 65);
}

TEST(CryptoConstantsTest, KeyScheduleGivesTheGoldenIdentity) {
    const Identity identity = Identity::fromSeed(seedA());
    EXPECT_EQ(identity.publicKeyBase64().toStdString(),
              "Ae844FfkC0MlGUIuQd/6D6mWn5jfYPtMFMcoBeyp0StLUIOGfEyrQg+pU64DspzSR7amPVeYpLV/0yO/VRSRA7Y=");
    EXPECT_EQ(identityFingerprint(identity.publicKeyBlob()).toStdString(), "56f20916d0145c6f");
    // The entropy is the sixteen bytes 00 to 0f; the expected seed has 64 hex digits, so 32 bytes
    // come out.
    EXPECT_EQ(hexOf(identitySeedFromPhraseEntropy(byteRange(0, 16))),
              "9e6b500ada9af10ed9eb3a4b4505c4db0af5066b061833dd2ebc7ef13fcca47f");
}

} // namespace
} // namespace belmiq
