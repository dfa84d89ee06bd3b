/*
 * Seals message bodies and attachment files and checks that they open only with the right key and
 * context. A message is bound to its conversation, its sender and an epoch that can be read before
 * any key is chosen. A file depends on its own random key alone. Failed opens name what was being
 * opened, "message" or "attachment", while keys of the wrong length are refused earlier with an
 * envelope error.
 */
#include "core/crypto/message_crypto.h"

#include "core/crypto/envelope.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::base64Of;
using testing::decryptionFailure;
using testing::envelopeError;
using testing::expectEveryFlippedByteFailsToOpen;
using testing::kConversationId;
using testing::kConversationKey;
using testing::kUserA;
using testing::kUserB;


TEST(MessageCryptoTest, SealedBodyOpensWithTheSameContext) {
    const QString sealed = sealMessage(kConversationId, kConversationKey, 9, "hello", kUserA);
    EXPECT_EQ(openMessage(sealed, kConversationId, kConversationKey, kUserA), QByteArray("hello"));
    // A receiver needs the epoch to pick the conversation key, so it is readable without one. As
    // peekEpoch is given no key, the value is confirmed only once openMessage succeeds.
    EXPECT_EQ(peekEpoch(sealed), 9u);
    // The overhead is 46 bytes and "hello" adds 5, so the sealed text is not padded.
    EXPECT_EQ(MessageEnvelope::fromBase64(sealed).toBytes().size(), 46 + 5);
    EXPECT_NE(sealed, sealMessage(kConversationId, kConversationKey, 9, "hello", kUserA)) << "a fresh salt each time";
}

TEST(MessageCryptoTest, EmptyBodyGivesA46ByteEnvelope) {
    const QString sealed = sealMessage(kConversationId, kConversationKey, 0, {}, kUserA);
    EXPECT_EQ(QByteArray::fromBase64(sealed.toLatin1()).size(), 46);
    // An empty body is still authenticated; an empty result here means success, because a failed
    // open throws.
    EXPECT_TRUE(openMessage(sealed, kConversationId, kConversationKey, kUserA).isEmpty());
}

TEST(MessageCryptoTest, AnotherSenderConversationOrKeyDoesNotOpen) {
    const QString sealed = sealMessage(kConversationId, kConversationKey, 1, "hi", kUserA);
    const QString otherConversation = QStringLiteral("00000000-0000-0000-0000-000000000001");
    // Each line changes one input and keeps the other two, so each of them is shown to matter by
    // itself.
    EXPECT_EQ(decryptionFailure([&] { openMessage(sealed, kConversationId, kConversationKey, kUserB); }), "message");
    EXPECT_EQ(decryptionFailure([&] { openMessage(sealed, otherConversation, kConversationKey, kUserA); }), "message");
    EXPECT_EQ(decryptionFailure([&] { openMessage(sealed, kConversationId, QByteArray(32, 'x'), kUserA); }), "message");
}

TEST(MessageCryptoTest, EveryFlippedByteFailsToOpen) {
    // The envelope is decoded first so that the flips also cover its header, including the epoch
    // stored in clear.
    const QByteArray envelope =
        QByteArray::fromBase64(sealMessage(kConversationId, kConversationKey, 5, "tamper me", kUserA).toLatin1());
    expectEveryFlippedByteFailsToOpen(
        envelope, [](const QByteArray& bytes) { openMessage(base64Of(bytes), kConversationId, kConversationKey, kUserA); },
        "message");
}

TEST(MessageCryptoTest, EnvelopeShorterThanATagParsesButDoesNotOpen) {
    // 40 bytes is 6 fewer than the envelope of an empty body, so a whole tag cannot fit. Parsing
    // lets this through and the open reports it like any other damaged message, so callers have
    // one failure to handle.
    QByteArray bytes(40, '\0');
    bytes[0] = 1, bytes[1] = 1;
    EXPECT_EQ(decryptionFailure([&] { openMessage(base64Of(bytes), kConversationId, kConversationKey, kUserA); }),
              "message");
}

TEST(MessageCryptoTest, KeysOfTheWrongLengthAreRefused) {
    // The length is checked before sealing, so a bad key cannot produce an envelope that nobody
    // can open.
    EXPECT_EQ(envelopeError([] { sealMessage(kConversationId, QByteArray(31, 'k'), 0, "x", kUserA); }),
              "conversation key is 31 bytes, want 32");
    EXPECT_EQ(envelopeError([] { sealFile("x", QByteArray(16, 'k')); }), "file key is 16 bytes, want 32");
}

TEST(MessageCryptoTest, GoldenMessageEnvelopeOpens) {
    const QString golden = QStringLiteral(
        "AQEAAAAHZGVmZ2hpamtsbW5vcHFyc3R1dnd4eXp7W3NTZoOSu1Te2Yi/HLLhNu5HBIkTUJGw/vvrEVPDw1MWJUZ56fe3OUdS7LVb2GhnI47Jn6dl");
    // The epoch, the plaintext and the re-encoded text are all pinned, so a change to the layout
    // or the key derivation shows up here even if new messages still round-trip.
    EXPECT_EQ(peekEpoch(golden), 7u);
    EXPECT_EQ(openMessage(golden, kConversationId, kConversationKey, kUserA),
              QByteArray(R"({"v":1,"cid":"c-1","ts":5,"t":"hello"})"));
    EXPECT_EQ(MessageEnvelope::fromBase64(golden).toBase64(), golden);
}

TEST(FileCryptoTest, SealedFileOpensWithItsKeyOnly) {
    const QByteArray key = generateFileKey();
    ASSERT_EQ(key.size(), 32);
    const QByteArray file(1000, 'f');
    const QByteArray sealed = sealFile(file, key);
    // The overhead is 42 bytes, 4 fewer than for a message, whose envelope also carries an epoch.
    EXPECT_EQ(sealed.size(), 42 + file.size());
    EXPECT_EQ(openFile(sealed, key), file);
    // A second generated key differs from the first, so this also shows that file keys are not
    // constant.
    EXPECT_EQ(decryptionFailure([&] { openFile(sealed, generateFileKey()); }), "attachment");
}

TEST(FileCryptoTest, EveryFlippedByteFailsToOpen) {
    const QByteArray key = generateFileKey();
    expectEveryFlippedByteFailsToOpen(
        sealFile("attachment bytes", key), [&](const QByteArray& bytes) { openFile(bytes, key); }, "attachment");
}

TEST(FileCryptoTest, GoldenFileEnvelopeOpens) {
    const QByteArray golden = QByteArray::fromBase64(
        "AQHIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/Fys9Y3xZi9Rv8VjMgSQp9R4iGKuy8TxogCQ==");
    // The key is 32 bytes of 0x24, fixed so that the stored envelope can be opened in any run.
    EXPECT_EQ(openFile(golden, QByteArray(32, '\x24')), QByteArray("file bytes"));
    EXPECT_EQ(FileEnvelope::fromBytes(golden).toBytes(), golden);
}

} // namespace
} // namespace belmiq
