/*
 * Derives the digits and the QR payload that two users compare to confirm each other's keys. Each
 * user's identity and id give a 30-digit fingerprint, and two fingerprints joined make the
 * 60-digit safety number. Both users must arrive at the same result whichever of them is passed
 * first, so each output puts its two halves in a fixed order.
 */
#include "core/crypto/safety_number.h"

#include "core/crypto/envelope.h"
#include "core/crypto/identity.h"
#include "tests/core/crypto/crypto_test_support.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::kUserA;
using testing::kUserB;
using testing::seedA;
using testing::seedB;

class SafetyNumberTest : public ::testing::Test {
protected:
    const PeerIdentity alice = PeerIdentity::of(Identity::fromSeed(seedA()));
    const PeerIdentity bob = PeerIdentity::of(Identity::fromSeed(seedB()));
};

TEST_F(SafetyNumberTest, GoldenDigitsKeepLeadingZeros) {
    EXPECT_EQ(userFingerprint(alice, kUserA).toStdString(), "681261342564170714245576804207");
    EXPECT_EQ(userFingerprint(bob, kUserB).toStdString(), "089274508939883482709553406122");
    // Bob's half comes first although Alice is passed first and has the smaller user id: 0892...
    // sorts before 6812.... Digits are kept as text, since a number would lose Bob's leading zero.
    EXPECT_EQ(safetyNumber(alice, kUserA, bob, kUserB).toStdString(),
              "089274508939883482709553406122681261342564170714245576804207");
}

TEST_F(SafetyNumberTest, BothDirectionsGiveTheSameNumber) {
    EXPECT_EQ(safetyNumber(alice, kUserA, bob, kUserB), safetyNumber(bob, kUserB, alice, kUserA));
    EXPECT_EQ(safetyNumberQrPayload(alice, kUserA, bob, kUserB), safetyNumberQrPayload(bob, kUserB, alice, kUserA));
}

TEST_F(SafetyNumberTest, ChangingOneUserChangesOnlyTheirHalf) {
    const QString bobDigits = userFingerprint(bob, kUserB);
    const QString aliceDigits = userFingerprint(alice, kUserA);
    const PeerIdentity newAlice = PeerIdentity::of(Identity::fromSeed(QByteArray(32, 'n')));
    const QString changedKey = safetyNumber(newAlice, kUserA, bob, kUserB);
    // The key is unchanged here, so a new user id alone has to change the fingerprint.
    const QString changedId = safetyNumber(alice, QStringLiteral("22222222-2222-2222-2222-222222222222"), bob, kUserB);
    for (const QString& number : {changedKey, changedId}) {
        EXPECT_EQ(number.size(), 60);
        // Only containment is checked, because the changed half may sort before or after Bob's.
        EXPECT_TRUE(number.contains(bobDigits));
        EXPECT_FALSE(number.contains(aliceDigits));
    }
}

TEST_F(SafetyNumberTest, FormatsGroupsOfFive) {
    const QString digits = safetyNumber(alice, kUserA, bob, kUserB);
    const QString shown = formatSafetyNumber(digits);
    // 60 digits in 12 groups need 11 spaces, which makes 71 characters.
    EXPECT_EQ(shown.size(), 71);
    EXPECT_EQ(shown.split(u' ').size(), 12);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("08927 45089 ")));
    // Only full groups are shown; the trailing 67 is dropped.
    EXPECT_EQ(formatSafetyNumber(QStringLiteral("1234567")), QStringLiteral("12345"));
    EXPECT_EQ(formatSafetyNumber(QString()), QString());
}

TEST_F(SafetyNumberTest, PayloadPutsTheSmallerUserIdFirst) {
    const QByteArray payload = QByteArray::fromBase64(safetyNumberQrPayload(bob, kUserB, alice, kUserA).toLatin1());
    // 1 + 65 + 16 + 65 + 16 = 163: a leading byte, then a key blob and a 16-byte user id for each
    // user. Unlike the digits, the payload is ordered by user id, so Alice comes first here.
    ASSERT_EQ(payload.size(), 163);
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(payload.mid(1, 65), alice.toBytes());
    EXPECT_EQ(payload.mid(66, 16), uuidBytes(kUserA));
    EXPECT_EQ(payload.mid(82, 65), bob.toBytes());
    EXPECT_EQ(payload.mid(147, 16), uuidBytes(kUserB));
}

} // namespace
} // namespace belmiq
