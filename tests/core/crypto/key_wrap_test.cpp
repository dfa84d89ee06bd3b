/*
 * Wraps a conversation key from one user to another and checks that it opens only in the context
 * it was made for. Wrapping takes the recipient's public identity and the sender's full identity,
 * while unwrapping takes the reverse. The conversation id, the epoch and both user ids have to
 * match as well. A mismatch surfaces as one uniform decryption failure, whereas bad input to the
 * wrapping side is reported as a different error.
 */
#include "core/crypto/key_wrap.h"

#include "core/crypto/envelope.h"
#include "core/crypto/identity.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::decryptionFailure;
using testing::envelopeError;
using testing::expectEveryFlippedByteFailsToOpen;
using testing::kConversationId;
using testing::kConversationKey;
using testing::kUserA;
using testing::kUserB;
using testing::seedA;
using testing::seedB;

const QString kUserC = QStringLiteral("cccccccc-0000-0000-0000-000000000000");

class KeyWrapTest : public ::testing::Test {
protected:
    // Fixed seeds keep these keys the same from run to run, which the golden envelope below
    // depends on.
    const Identity alice = Identity::fromSeed(seedA());
    const Identity bob = Identity::fromSeed(seedB());
    const Identity carol = Identity::fromSeed(QByteArray(32, 'c'));

    QString wrapAliceToBob(std::uint32_t epoch = 1) const {
        return wrapConversationKey(kConversationId, kConversationKey, epoch, PeerIdentity::of(bob), kUserB, alice, kUserA);
    }
    // The mirror image of wrapAliceToBob: Bob now supplies his private identity and Alice only her
    // public one.
    QByteArray bobUnwraps(const QString& wrapped, std::uint32_t epoch = 1) const {
        return unwrapConversationKey(kConversationId, epoch, bob, kUserB, PeerIdentity::of(alice), kUserA, wrapped);
    }
};

TEST_F(KeyWrapTest, RecipientUnwrapsWhatTheSenderWrapped) {
    const QString wrapped = wrapAliceToBob();
    // The size is fixed: a 32-byte ephemeral public key, the 32-byte conversation key in sealed
    // form, and 34 bytes of framing and overhead.
    EXPECT_EQ(QByteArray::fromBase64(wrapped.toLatin1()).size(), 98);
    EXPECT_EQ(bobUnwraps(wrapped), kConversationKey);
}

TEST_F(KeyWrapTest, UserWrapsToThemselves) {
    const PeerIdentity self = PeerIdentity::of(alice);
    // Sender and recipient may be the same identity, so a user can keep a copy of the key for
    // themselves.
    const QString wrapped = wrapConversationKey(kConversationId, kConversationKey, 2, self, kUserA, alice, kUserA);
    EXPECT_EQ(unwrapConversationKey(kConversationId, 2, alice, kUserA, self, kUserA, wrapped), kConversationKey);
}

TEST_F(KeyWrapTest, OnlyTheNamedRecipientFromTheNamedSenderOpens) {
    const QString wrapped = wrapAliceToBob();
    const auto fails = [&](auto unwrap) { return decryptionFailure(unwrap); };
    // Carol holds another private key.
    EXPECT_EQ(fails([&] {
                  unwrapConversationKey(kConversationId, 1, carol, kUserC, PeerIdentity::of(alice), kUserA, wrapped);
              }),
              "conversation key");
    // Bob told that Carol sent it.
    EXPECT_EQ(fails([&] {
                  unwrapConversationKey(kConversationId, 1, bob, kUserB, PeerIdentity::of(carol), kUserC, wrapped);
              }),
              "conversation key");
    // Keys and ids are right here and only the epoch differs, so a wrap made for epoch 1 cannot
    // pass as the key of epoch 2.
    EXPECT_EQ(fails([&] { bobUnwraps(wrapped, 2); }), "conversation key");
    // Bob's private key is correct and only his user id is changed, which shows that the id is
    // bound in addition to the key.
    EXPECT_EQ(fails([&] {
                  unwrapConversationKey(kConversationId, 1, bob, kUserC, PeerIdentity::of(alice), kUserA, wrapped);
              }),
              "conversation key");
}

TEST_F(KeyWrapTest, EveryFlippedByteFailsToOpen) {
    // The flips are made on decoded bytes, because a changed base64 character could fail in the
    // decoder before reaching the envelope.
    const QByteArray envelope = QByteArray::fromBase64(wrapAliceToBob().toLatin1());
    expectEveryFlippedByteFailsToOpen(
        envelope, [&](const QByteArray& bytes) { bobUnwraps(QString::fromLatin1(bytes.toBase64())); },
        "conversation key");
}

TEST_F(KeyWrapTest, LowOrderEphemeralKeyIsAFailedOpen) {
    // X25519 with a low-order point gives an all-zero shared secret, which the crypto library
    // refuses. On opening, that refusal must look like any other failed open, since the point
    // arrives with the envelope.
    WrapEnvelope envelope = WrapEnvelope::fromBase64(wrapAliceToBob());
    for (const char* point : {"0000000000000000000000000000000000000000000000000000000000000000",
                              "e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"}) {
        envelope.ephemeralPublicKey = QByteArray::fromHex(point);
        EXPECT_EQ(decryptionFailure([&] { bobUnwraps(envelope.toBase64()); }), "conversation key") << point;
    }
}

TEST_F(KeyWrapTest, NothingIsWrappedToALowOrderRecipientKey) {
    QByteArray blob = PeerIdentity::of(bob).toBytes();
    // Only the X25519 half, bytes 1 to 32, is zeroed; the version byte and the Ed25519 key stay
    // valid. Here the library's error is passed on as it is, because nothing is being opened.
    blob.replace(1, 32, QByteArray(32, '\0'));
    EXPECT_THROW(wrapConversationKey(kConversationId, kConversationKey, 1, PeerIdentity::fromBytes(blob), kUserB, alice,
                                     kUserA),
                 CryptoLibraryError);
}

TEST_F(KeyWrapTest, ConversationKeyOfTheWrongLengthIsRefused) {
    EXPECT_EQ(envelopeError([&] {
                  wrapConversationKey(kConversationId, QByteArray(16, 'k'), 1, PeerIdentity::of(bob), kUserB, alice,
                                      kUserA);
              }),
              "conversation key is 16 bytes, want 32");
}

TEST_F(KeyWrapTest, GoldenWrapEnvelopeOpens) {
    const QString golden = QStringLiteral(
        "AQG6GTg2z/H06GbBOXFdMGQI0mp2921jijmvwQAQhNJUEQABAgMEBQYHCAkKCwwNDg+c2iQxhSZCTOT2hRSrrEra54bA+QpRNOUmn9mqSrKNFP2Z"
        "zxvhjW9oCFFkFOzLOOU=");
    // This envelope was made for epoch 3, so the helper's default epoch of 1 would not open it.
    EXPECT_EQ(bobUnwraps(golden, 3), kConversationKey);
    // Writing the parsed envelope again must give the same text, so parsing loses no field.
    EXPECT_EQ(WrapEnvelope::fromBase64(golden).toBase64(), golden);
}

} // namespace
} // namespace belmiq
