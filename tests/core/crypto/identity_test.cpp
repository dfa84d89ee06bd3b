/*
 * Builds identities from fixed seeds and checks the public form that is handed to other users. One
 * seed deterministically yields an X25519 and an Ed25519 key pair, and the two public halves are
 * packed into one blob. That blob is published as base64, read back as a PeerIdentity and hashed
 * down to a short fingerprint.
 */
#include "core/crypto/identity.h"

#include "core/crypto/envelope.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::envelopeError;
using testing::seedA;
using testing::seedB;

TEST(IdentityTest, SeedOfTheWrongLengthIsRefused) {
    // One byte short and one byte long: a seed is neither padded nor cut to fit.
    EXPECT_EQ(envelopeError([] { Identity::fromSeed(QByteArray(31, 's')); }), "identity seed is 31 bytes, want 32");
    EXPECT_EQ(envelopeError([] { Identity::fromSeed(QByteArray(33, 's')); }), "identity seed is 33 bytes, want 32");
}

TEST(IdentityTest, SameSeedGivesTheSamePublishedKeyOnEveryCall) {
    const QString first = Identity::fromSeed(seedA()).publicKeyBase64();
    EXPECT_EQ(first, Identity::fromSeed(seedA()).publicKeyBase64());
    EXPECT_NE(first, Identity::fromSeed(seedB()).publicKeyBase64());
    // 65 bytes make 22 groups of three, the last one padded, and 22 * 4 = 88 characters.
    EXPECT_EQ(first.size(), 88);
    const QByteArray blob = QByteArray::fromBase64(first.toLatin1());
    ASSERT_EQ(blob.size(), 65);
    EXPECT_EQ(blob[0], 1);
}

TEST(IdentityTest, BlobHoldsBothPublicKeysAndReadsBackAsAPeer) {
    const Identity identity = Identity::fromSeed(seedA());
    const QByteArray blob = identity.publicKeyBlob();
    // Byte 0 is not key material. X25519 follows at 1 to 32 and Ed25519 at 33 to 64, and swapping
    // them would still give 65 bytes.
    EXPECT_EQ(blob.mid(1, 32), identity.x25519().publicKey());
    EXPECT_EQ(blob.mid(33), identity.ed25519PublicKey());
    const PeerIdentity peer = PeerIdentity::fromBytes(blob);
    EXPECT_EQ(peer.toBytes(), blob);
    EXPECT_EQ(PeerIdentity::of(identity).toBytes(), blob);
}

TEST(IdentityTest, FingerprintIsSixteenLowercaseHexDigits) {
    const QString fingerprint = identityFingerprint(Identity::fromSeed(seedB()).publicKeyBlob());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{16}$")).match(fingerprint).hasMatch())
        << fingerprint.toStdString();
}

} // namespace
} // namespace belmiq
