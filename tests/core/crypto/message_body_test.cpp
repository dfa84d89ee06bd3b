/*
 * Turns message bodies into compact JSON and back, and pins down how forgiving the reader is.
 * Absent keys get defaults and numbers are converted, but a text or timestamp of the wrong type
 * fails the read. When the caller names the row's client message id, the cid inside the body has
 * to match it before anything is returned.
 */
#include "core/crypto/message_body.h"

#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::envelopeError;

TEST(MessageBodyTest, WritesKeysInOrderWithoutWhitespace) {
    MessageBody body;
    body.cid = QStringLiteral("c-1");
    body.ts = 1700000000123;
    body.text = QStringLiteral("héllo");
    AttachmentRef attachment;
    attachment.k = QStringLiteral("uploads/x");
    attachment.n = QStringLiteral("a.png");
    attachment.m = QStringLiteral("image/png");
    attachment.s = 10;
    attachment.fk = QStringLiteral("a2V5");
    body.attachment = attachment;
    // The exact bytes are compared, so key order matters. The é stays as UTF-8 and is not escaped,
    // and v and alg are written as 1 although the test never sets them.
    EXPECT_EQ(body.toBytes().toStdString(),
              R"({"v":1,"cid":"c-1","ts":1700000000123,"t":"héllo","att":{"k":"uploads/x","n":"a.png",)"
              R"("m":"image/png","s":10,"fk":"a2V5","alg":1}})");
    const MessageBody read = MessageBody::fromBytes(body.toBytes(), QStringLiteral("c-1"));
    EXPECT_EQ(read.text, body.text);
    ASSERT_TRUE(read.attachment);
    EXPECT_EQ(read.attachment->k, attachment.k);
    EXPECT_EQ(read.attachment->fk, attachment.fk);
}

TEST(MessageBodyTest, EmptyTextIsLeftOutAndReadsBackEmpty) {
    MessageBody body;
    body.cid = QStringLiteral("c");
    // Empty text and a missing attachment are left out, but a zero ts is still written.
    EXPECT_EQ(body.toBytes(), QByteArray(R"({"v":1,"cid":"c","ts":0})"));
    EXPECT_TRUE(MessageBody::fromBytes(body.toBytes()).text.isEmpty());
}

TEST(MessageBodyTest, MissingKeysTakeTheirDefaults) {
    const MessageBody body = MessageBody::fromBytes(R"({"t":"only text"})");
    EXPECT_EQ(body.version, 1);
    EXPECT_TRUE(body.cid.isEmpty());
    EXPECT_EQ(body.ts, 0);
    EXPECT_EQ(body.text, QStringLiteral("only text"));
    EXPECT_FALSE(body.attachment);
}

TEST(MessageBodyTest, NumbersAreReadLeniently) {
    // Whole numbers may be written as doubles. A fractional size is cut towards zero, 12.9 to 12,
    // while dur remains a floating-point value. The attachment counts as present even without its
    // k, n and fk.
    const MessageBody body = MessageBody::fromBytes(R"({"v":1.0,"ts":1700000000000.0,"att":{"s":12.9,"dur":3}})");
    EXPECT_EQ(body.ts, 1700000000000);
    ASSERT_TRUE(body.attachment);
    EXPECT_EQ(body.attachment->s, 12);
    EXPECT_EQ(body.attachment->dur, 3.0);
    EXPECT_EQ(body.attachment->m, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(body.attachment->alg, 1);
}

TEST(MessageBodyTest, AttachmentThatIsNotAnObjectIsIgnored) {
    // A malformed attachment costs only the attachment; the wrong types in the next test fail the
    // whole body.
    EXPECT_FALSE(MessageBody::fromBytes(R"({"t":"x","att":"nope"})").attachment);
}

TEST(MessageBodyTest, ValueOfTheWrongTypeFailsTheRead) {
    EXPECT_THROW(MessageBody::fromBytes(R"({"t":5})"), JsonFormatError);
    EXPECT_THROW(MessageBody::fromBytes(R"({"ts":"5"})"), JsonFormatError);
}

TEST(MessageBodyTest, RowBindingMustMatch) {
    const QByteArray bound = R"({"cid":"c-1","t":"x"})";
    const QByteArray unbound = R"({"t":"x"})";
    // A missing cid and a different cid give the same message.
    const std::string mismatch = "message body cid does not match the row client_msg_id";
    EXPECT_EQ(MessageBody::fromBytes(bound, QStringLiteral("c-1")).text, QStringLiteral("x"));
    EXPECT_EQ(envelopeError([&] { MessageBody::fromBytes(bound, QStringLiteral("c-2")); }), mismatch);
    // A body without a binding could be moved into any row, so a row that names an id refuses it.
    EXPECT_EQ(envelopeError([&] { MessageBody::fromBytes(unbound, QStringLiteral("c-1")); }), mismatch);
    // A null id is not the same as no argument. Passed explicitly it is compared with "c-1" and
    // refused, while leaving the argument out skips the check, as when the empty-text test above
    // reads a body whose cid is "c".
    EXPECT_EQ(envelopeError([&] { MessageBody::fromBytes(bound, QString()); }), mismatch);
    // Without an expected id there is nothing to bind to.
    EXPECT_EQ(MessageBody::fromBytes(unbound).text, QStringLiteral("x"));
}

TEST(MessageBodyTest, BytesThatAreNotAJsonObjectAreRefused) {
    // The byte 0xff cannot occur in UTF-8, so this fails as invalid JSON and is not repaired with
    // a replacement character.
    EXPECT_EQ(envelopeError([] { MessageBody::fromBytes("{\"t\":\"\xff\"}"); }), "message body is not valid JSON");
    EXPECT_EQ(envelopeError([] { MessageBody::fromBytes("{\"t\":"); }), "message body is not valid JSON");
    EXPECT_EQ(envelopeError([] { MessageBody::fromBytes(R"(["t"])"); }), "message body is not a JSON object");
    // A lone string is valid JSON, so it gets past the parser and is refused for not being an
    // object.
    EXPECT_EQ(envelopeError([] { MessageBody::fromBytes("\"text\""); }), "message body is not a JSON object");
}

} // namespace
} // namespace belmiq
