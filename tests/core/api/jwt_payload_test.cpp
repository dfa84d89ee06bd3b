/*
 * Checks which strings JwtPayload::decode accepts, how single claims are read and when
 * isExpiringSoon reports a token as due. The tokens are built here with a dummy signature and the
 * times are fixed numbers, so no server or real clock takes part. Expiry is checked both without
 * and with the time at which the token arrived, which changes the margin.
 */
#include "core/api/jwt_payload.h"

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

QString part(const QByteArray& text) {
    // The parts of a JWT are base64url without padding, so the decoder has to manage without the
    // equals signs.
    return QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString tokenWith(const QByteArray& payload) {
    return part(R"({"alg":"none"})") + "." + part(payload) + ".sig";
}

} // namespace

TEST(JwtPayload, ReadsTheClaimsOfAThreePartToken) {
    // Three bytes of "é" make a payload whose base64url needs restored padding.
    const auto payload = JwtPayload::decode(tokenWith(R"({"sub":"u-1","email":"\u00e9@x.io","guest":true,"exp":1.9e9})"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->subject(), "u-1");
    EXPECT_EQ(payload->email(), QString::fromUtf8("\xc3\xa9@x.io"));
    EXPECT_TRUE(payload->isGuest());
    EXPECT_EQ(payload->expiresAt(), 1900000000);
}

TEST(JwtPayload, AnyOtherShapeHasNoPayload) {
    const QString body = part(R"({"sub":"u-1","exp":1})");
    // In order: two parts, four parts, characters outside base64url, a JSON array, text that is no
    // JSON, and a null string.
    const QStringList tokens = {"a." + body, "a." + body + ".b.c", "a.%%%.b", "a." + part("[1]") + ".b",
                                "a." + part("not json") + ".b", QString()};
    for (const QString& token : tokens) {
        EXPECT_FALSE(JwtPayload::decode(token)) << token.toStdString();
        EXPECT_FALSE(isExpiringSoon(token, 100)) << "a token without a payload never expires";
    }
}

TEST(JwtPayload, ClaimsOfTheWrongTypeCountAsAbsent) {
    // A wrong type costs only that claim, not the whole payload; a guest claim that is the string
    // "true" reads as false.
    const auto payload = JwtPayload::decode(tokenWith(R"({"sub":5,"email":null,"guest":"true","exp":"9"})"));
    ASSERT_TRUE(payload);
    EXPECT_FALSE(payload->subject());
    EXPECT_FALSE(payload->email());
    EXPECT_FALSE(payload->isGuest());
    EXPECT_FALSE(payload->expiresAt());
}

TEST(JwtPayload, ExpiresSoonWithinAMinute) {
    const qint64 now = 1'700'000'000;
    struct Case {
        qint64 exp;
        bool expiring;
    };
    // The margin of 60 s is inclusive: 60 s left is soon, 61 s is not, and a token 5 s past its
    // end counts as well.
    for (const Case& c : {Case{now + 59, true}, Case{now + 60, true}, Case{now + 61, false}, Case{now - 5, true}}) {
        const QString token = tokenWith(QByteArray("{\"exp\":") + QByteArray::number(c.exp) + "}");
        EXPECT_EQ(isExpiringSoon(token, now), c.expiring) << c.exp - now;
    }
}

TEST(JwtPayload, AShortLivedTokenExpiresSoonInTheSecondHalfOfItsLife) {
    const qint64 arrived = 1'700'000'000;
    struct Case {
        qint64 life;
        qint64 elapsed;
        bool expiring;
    };
    // With the arrival known, the margin is the smaller of 60 s and half the life. A life of 30 s
    // gives 15 s, so the token is due at 15 s and not at 14 s; a life of 300 s gives 60 s, so it
    // is due at 240 s. A life of zero or less is due at once.
    for (const Case& c : {Case{30, 14, false}, Case{30, 15, true}, Case{300, 239, false},
                          Case{300, 240, true}, Case{0, 0, true}, Case{-10, 0, true}}) {
        const QString token = tokenWith(QByteArray("{\"exp\":") + QByteArray::number(arrived + c.life) + "}");
        EXPECT_EQ(isExpiringSoon(token, arrived + c.elapsed, arrived), c.expiring)
            << c.life << " " << c.elapsed;
    }
}
