/*
 * Checks the binary layouts of the encryption envelopes: how malformed input is refused, where the
 * fields sit, and which associated data is bound to a ciphertext. The refusals form a table of
 * parse calls, run by one parameterised test that compares the error text. The layout tests build
 * bytes by hand, parse them and write them back, so reading and writing are held to the same
 * offsets. Devices exchange and store these bytes, so a change that breaks an expectation here
 * also breaks data that already exists.
 */
#include "core/crypto/envelope.h"

#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::base64Of;
using testing::envelopeError;
using testing::hexOf;

// `length` bytes starting with the version and algorithm bytes given.
QByteArray headed(int length, char version = 1, char algorithm = 1) {
    // The filler is neither a valid version nor algorithm, so a parser reading the wrong offset
    // does not pass by luck. `length` must be at least 1, as the first byte is always written.
    QByteArray bytes(length, '\x07');
    bytes[0] = version;
    if (length > 1)
        bytes[1] = algorithm;
    return bytes;
}

// `parse` is a callable so that the error is raised inside the test body, where it can be caught,
// and not while the table is being built.
struct ParseCase {
    const char* name;
    std::function<void()> parse;
    const char* message;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class EnvelopeParseErrorTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EnvelopeParseErrorTest, RaisesItsMessage) {
    EXPECT_EQ(envelopeError(GetParam().parse), GetParam().message);
}

// A case is meant to break one rule and satisfy those checked before it. headed(46, 1, 3), for
// example, is long enough and has version 1, so only algorithm 3 is left to object to. Algorithm
// 255 must be reported as 255 and not -1, which catches a byte read as a signed char. Fixed-size
// envelopes are tried one byte short, and the wrap also one byte long. The names become part of
// the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, EnvelopeParseErrorTest,
    ::testing::Values(
        ParseCase{"MessageNotBase64", [] { MessageEnvelope::fromBase64(QStringLiteral("AQE*")); },
                  "content_enc is not valid base64"},
        ParseCase{"MessageUrlSafeAlphabet", [] { MessageEnvelope::fromBase64(QStringLiteral("AQE-_w==")); },
                  "content_enc is not valid base64"},
        ParseCase{"MessageWithoutPadding", [] { MessageEnvelope::fromBase64(QStringLiteral("AQE")); },
                  "content_enc is not valid base64"},
        ParseCase{"MessageNonLatinCharacter", [] { MessageEnvelope::fromBase64(QStringLiteral("AQ\u00e9E")); },
                  "content_enc is not valid base64"},
        ParseCase{"MessageOf30Bytes", [] { MessageEnvelope::fromBase64(base64Of(headed(30))); },
                  "message envelope too short"},
        ParseCase{"MessageEmpty", [] { MessageEnvelope::fromBase64(QString()); }, "message envelope too short"},
        ParseCase{"MessageVersion", [] { MessageEnvelope::fromBase64(base64Of(headed(46, 2))); },
                  "unsupported envelope version 2"},
        ParseCase{"MessageAlgorithm", [] { MessageEnvelope::fromBase64(base64Of(headed(46, 1, 3))); },
                  "unsupported alg 3"},
        ParseCase{"FileOf26Bytes", [] { FileEnvelope::fromBytes(headed(26)); }, "file envelope too short"},
        ParseCase{"FileVersion", [] { FileEnvelope::fromBytes(headed(42, 0)); }, "unsupported file version 0"},
        ParseCase{"FileAlgorithm", [] { FileEnvelope::fromBytes(headed(42, 1, char(255))); },
                  "unsupported file alg 255"},
        ParseCase{"WrapNotBase64", [] { WrapEnvelope::fromBase64(QStringLiteral("@@@@")); },
                  "wrapped_key is not valid base64"},
        ParseCase{"WrapOf97Bytes", [] { WrapEnvelope::fromBase64(base64Of(headed(97))); },
                  "wrap envelope is 97 bytes, want 98"},
        ParseCase{"WrapOf99Bytes", [] { WrapEnvelope::fromBytes(headed(99)); }, "wrap envelope is 99 bytes, want 98"},
        ParseCase{"WrapVersion", [] { WrapEnvelope::fromBytes(headed(98, 2)); }, "unsupported wrap version 2"},
        ParseCase{"WrapAlgorithm", [] { WrapEnvelope::fromBytes(headed(98, 1, 2)); }, "unsupported wrap alg 2"},
        ParseCase{"BackupNotBase64", [] { BackupEnvelope::fromBase64(QStringLiteral("not base64")); },
                  "backup blob is not valid base64"},
        ParseCase{"BackupOf72Bytes", [] { BackupEnvelope::fromBase64(base64Of(headed(72))); },
                  "backup envelope is 72 bytes, want 73"},
        ParseCase{"BackupVersion", [] { BackupEnvelope::fromBytes(headed(73, 9)); }, "unsupported backup version 9"},
        ParseCase{"BackupKeyDerivation", [] { BackupEnvelope::fromBytes(headed(73, 1, 2)); }, "unsupported kdf 2"},
        ParseCase{"IdentityNotBase64", [] { PeerIdentity::fromBase64(QStringLiteral("A=B")); },
                  "identity_pub is not valid base64"},
        ParseCase{"IdentityOf64Bytes", [] { PeerIdentity::fromBase64(base64Of(headed(64))); },
                  "identity_pub is 64 bytes, want 65"},
        ParseCase{"IdentityPrefix", [] { PeerIdentity::fromBytes(headed(65, 2)); }, "unknown identity_pub prefix 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UuidBytesTest, DashesAndCaseDoNotMatter) {
    const QByteArray expected = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_EQ(uuidBytes(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0")), expected);
    EXPECT_EQ(uuidBytes(QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0")), expected);
    EXPECT_EQ(uuidBytes(QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0")), expected);
}

TEST(UuidBytesTest, AnythingElseIsNotAUuid) {
    // Dropping dashes must not mean dropping everything else: the spaced form is refused, as is a
    // `g` in the last place. The last text has 34 hex digits instead of 32. The message repeats
    // the input unchanged.
    for (const char* text : {"1234abcd", "", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg", "0f1e2d3c 4b5a 6978 8796 a5b4c3d2e1f0",
                             "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f000"})
        EXPECT_EQ(envelopeError([&] { uuidBytes(QString::fromLatin1(text)); }), std::string("not a UUID: ") + text);
}

TEST(EnvelopeLayoutTest, FieldsSitAtTheirOffsets) {
    QByteArray bytes = headed(50);
    // The epoch is big-endian in bytes 2 to 5: 00 00 01 00 reads as 256, where the opposite order
    // would give 65536. The 50 bytes split into 2 of header, 4 of epoch, 24 of salt and 20 sealed.
    bytes[2] = 0x00, bytes[3] = 0x00, bytes[4] = 0x01, bytes[5] = 0x00;
    const MessageEnvelope message = MessageEnvelope::fromBytes(bytes);
    EXPECT_EQ(message.epoch, 256u);
    EXPECT_EQ(message.salt, bytes.mid(6, 24));
    EXPECT_EQ(message.sealed, bytes.mid(30));
    EXPECT_EQ(message.toBytes(), bytes);

    QByteArray backupBytes = headed(73);
    // Seven bytes replace seven, so the length stays 73: 00008000 is 32768 KiB of memory, 0003 the
    // iterations and 01 the parallelism.
    backupBytes.replace(2, 7, QByteArray::fromHex("00008000000301"));
    const BackupEnvelope backup = BackupEnvelope::fromBytes(backupBytes);
    EXPECT_EQ(backup.memoryKib, 32768u);
    EXPECT_EQ(backup.iterations, 3u);
    EXPECT_EQ(backup.parallelism, 1u);
    EXPECT_EQ(backup.toBytes(), backupBytes);
}

TEST(AssociatedDataTest, HasTheLengthsAndLabelsOfEachKind) {
    using testing::kConversationId;
    using testing::kUserA;
    using testing::kUserB;
    // The 50 bytes are a 12-character label, version and algorithm, two ids of 16 bytes and the
    // epoch in 4. Sealing and opening must build the same bytes, or authentication fails.
    const QByteArray message = messageAssociatedData(kConversationId, kUserA, 0x01020304);
    EXPECT_EQ(message.size(), 50);
    EXPECT_EQ(hexOf(message.left(14)), hexOf(QByteArray("belmiq/dm/v1\x01\x01")));
    EXPECT_EQ(hexOf(message.right(4)), "01020304");
    EXPECT_EQ(hexOf(fileAssociatedData()), hexOf(QByteArray("belmiq/file/v1\x01\x01")));
    const QByteArray key(32, 'x');
    // Three ids of 16 bytes and three keys of 32 account for 144 of the 167 bytes.
    EXPECT_EQ(conversationKeyAssociatedData({kConversationId, 1, kUserA, key, kUserB, key, key}).size(), 167);
    // The label has 16 characters and 2 header bytes. The cost parameters follow in the same
    // seven-byte form as in the backup envelope, so altering them there makes the backup fail to
    // open.
    EXPECT_EQ(hexOf(backupAssociatedData(32768, 3, 1)), hexOf(QByteArray("belmiq/backup/v1\x01\x01", 18)) + "00008000000301");
}

} // namespace
} // namespace belmiq
