#include "core/api/api_exception.h"
#include "features/rivovur/services/rivovur_session.h"
#include "tests/core/api/await_task.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

QString tokenWithPayload(const QByteArray& payload) {
    return QStringLiteral("e30.") +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

} // namespace

TEST(RivovurSession, ReadsTheSubjectOfAThreePartToken) {
    EXPECT_EQ(subjectOfToken(tokenWithPayload(R"({"sub":"local-7"})")), "local-7");
    EXPECT_EQ(subjectOfToken(tokenWithPayload(R"({"sub":""})")), std::nullopt);
    EXPECT_EQ(subjectOfToken(tokenWithPayload(R"({"sub":7})")), std::nullopt);
    EXPECT_EQ(subjectOfToken(tokenWithPayload("not json")), std::nullopt);
    EXPECT_EQ(subjectOfToken("a.b"), std::nullopt);
    EXPECT_EQ(subjectOfToken("a.b.c.d"), std::nullopt);
}

TEST(RivovurSession, AnAnswerWithoutTokensChangesNothing) {
    RivovurServerInfo info;
    info.url = "https://a.example";
    bool completed = false;
    try {
        awaitTask(enterRivovurSession(nullptr, info, [&completed](const RivovurSessionResult&) { completed = true; },
                                      Json{{"access_token", "x"}}, "ann"));
        FAIL() << "an answer without a refresh token was accepted";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.status, 500);
        EXPECT_EQ(error.error, "invalid auth response");
    }
    EXPECT_FALSE(completed);
}

TEST(RivovurSession, NamesTheHostWhoseSessionExpired) {
    EXPECT_EQ(sessionExpiredMessage("chat.example"), "Your session on chat.example expired. Sign in again.");
}
