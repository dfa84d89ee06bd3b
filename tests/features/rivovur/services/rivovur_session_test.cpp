#include "core/api/api_exception.h"
#include "features/rivovur/services/rivovur_session.h"
#include "core/api/api_config.h"
#include "core/config/app_mode_controller.h"
#include "core/services/presence_service.h"
#include "core/utils/navigator.h"
#include "features/rivovur/screens/rivovur_change_password_screen.h"
#include "features/rivovur/screens/rivovur_gate.h"
#include "tests/core/api/await_task.h"
#include "tests/features/rivovur/self_hosted_fixture.h"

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

namespace {

class RivovurSessionFlowTest : public belmiq::testing::SelfHostedFixture {
protected:
    Json signInAnswer(const QString& username, const QString& password) {
        return awaitTask(RivovurService::login(baseUrl(), username, password));
    }
    void enter(Navigator* navigator, const Json& answer, const QString& username,
               RivovurSessionCompletion completion = {}) {
        awaitTask(enterRivovurSession(navigator, awaitTask(RivovurService::fetchInfo(baseUrl())), completion, answer,
                                      username));
    }
    QString statusOnServer(const QString& userId) {
        return jsonToQString(server->state().profiles[userId.toStdString()].value("status", Json("")));
    }
};

} // namespace

TEST_F(RivovurSessionFlowTest, EverySignInSendsTheStatusAgain) {
    const QString id = server->selfHosted().addAccount("ann", "correct horse");
    auto ignore = [](const RivovurSessionResult&) {};
    enter(nullptr, signInAnswer("ann", "correct horse"), "ann", ignore);
    awaitTask(PresenceService::instance().updateUserStatus("away"));
    EXPECT_EQ(statusOnServer(id), "away");

    // The same status again is not sent...
    server->state().profiles[id.toStdString()]["status"] = "online";
    awaitTask(PresenceService::instance().updateUserStatus("away"));
    EXPECT_EQ(statusOnServer(id), "online");
    // ...until a new session starts.
    enter(nullptr, signInAnswer("ann", "correct horse"), "ann", ignore);
    awaitTask(PresenceService::instance().updateUserStatus("away"));
    EXPECT_EQ(statusOnServer(id), "away");
}

TEST_F(RivovurSessionFlowTest, AnInlineSignInShowsTheGateAndLeavingReturnsToCoreMode) {
    server->selfHosted().addAccount("ann", "correct horse", true);
    Navigator root;
    root.makeRoot();
    root.push(new QWidget);
    enter(&root, signInAnswer("ann", "correct horse"), "ann");
    ASSERT_EQ(root.depth(), 2);
    EXPECT_NE(qobject_cast<RivovurGate*>(root.pages()[0]), nullptr);
    EXPECT_NE(qobject_cast<RivovurChangePasswordScreen*>(root.pages()[1]), nullptr);
    EXPECT_TRUE(AppModeController::isRivovur());
    WsClient* socket = ApiConfig::instance().communityWs();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->state(), WsConnectionState::connected);

    awaitTask(leaveRivovur());
    EXPECT_FALSE(AppModeController::isRivovur());
    EXPECT_EQ(root.depth(), 1);
    EXPECT_NE(socket->state(), WsConnectionState::connected);
}
