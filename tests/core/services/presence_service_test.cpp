#include "core/models/user_status.h"
#include "core/services/presence_service.h"
#include "core/services/session_record_context.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

// A community server beside the fixture's core server, accepting its sessions.
class PresenceTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        ASSERT_TRUE(community.listen());
        community.acceptTokensOf(*server);
    }
    void TearDown() override {
        RecordContext::setInstance(nullptr);
        EndpointsTest::TearDown();
    }
    Json storedStatusOn(devserver::DevServer& on) const {
        return on.state().profiles.value(ownId(), Json::object()).value("status", Json());
    }

    devserver::DevServer community;
    PresenceService presence{config};
};

} // namespace

TEST_F(PresenceTest, CoreModeSendsEveryChoiceToTheCoreServer) {
    initEndpoints();
    signIn();
    awaitTask(presence.updateUserStatus("idle"));
    awaitTask(presence.updateUserStatus("idle"));
    EXPECT_EQ(server->api().requestCount("POST /profiles/me/presence"), 2);
    EXPECT_EQ(storedStatusOn(*server), "idle");
}

TEST_F(PresenceTest, SelfHostedModeSendsOnlyAChangeToTheSelectedServer) {
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", community.url().toString());
    initEndpoints();
    const Json pair = community.auth().signIn("ada@example.com");
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));

    awaitTask(presence.updateUserStatus("dnd"));
    awaitTask(presence.updateUserStatus("dnd"));
    EXPECT_EQ(community.api().requestCount("PATCH /profiles/me"), 1);
    EXPECT_EQ(storedStatusOn(community), "dnd");
    awaitTask(presence.updateUserStatus("online"));
    EXPECT_EQ(storedStatusOn(community), "online");
    EXPECT_EQ(server->api().requestCount("POST /profiles/me/presence"), 0);
}

TEST_F(PresenceTest, AFailureIsPrintedAndNotRaised) {
    initEndpoints(); // signed out: the core server refuses
    DebugPrintCapture output;
    awaitTask(presence.updateUserStatus("idle"));
    EXPECT_TRUE(output.contains("Error updating user status: ")) << output.lines().join('\n').toStdString();
}

TEST_F(PresenceTest, RecordsReadTheSessionAndTheSelectedServer) {
    initEndpoints();
    signIn();
    SessionRecordContext context(config, presence);
    RecordContext::setInstance(&context);
    EXPECT_EQ(context.signedInUserId().toStdString(), ownId());
    awaitTask(config.setCurrentCommunityBaseUrl(community.url().toString()));
    EXPECT_EQ(context.resolveAttachmentUrl("uploads/a.png"), community.url().toString() + "/uploads/a.png");

    // The records' own status update goes out through the presence service.
    awaitTask(updateUserStatus("idle"));
    EXPECT_EQ(storedStatusOn(*server), "idle");
}
