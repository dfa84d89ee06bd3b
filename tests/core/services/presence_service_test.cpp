/*
 * Checks where a user's status and game activity are sent, and when a repeated status is left out.
 * In core mode every choice goes to the core server; in self-hosted mode a status goes to the
 * selected community server, and only when it differs from the last one sent. Activity records go
 * to the core server alone. The tests read the servers' request counts and stored profiles, and
 * they set the mode and the selected server before initEndpoints(), which builds the endpoints
 * from them.
 */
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
    // With acceptTokensOf() a session from the core server also opens the community server, so a
    // test can sign in once and use both.
    void SetUp() override {
        EndpointsTest::SetUp();
        ASSERT_TRUE(community.listen());
        community.acceptTokensOf(*server);
    }
    void TearDown() override {
        // One test installs a context that lives on its own stack. The pointer has to be cleared
        // before another test could reach through it.
        RecordContext::setInstance(nullptr);
        EndpointsTest::TearDown();
    }
    // Uses value() with defaults rather than [], so a missing profile or status gives JSON null
    // and nothing is added to the server's state.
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
    // The same status twice makes two requests: in core mode repeats are not filtered out.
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
    // Equal to the last status sent, so it is dropped and the count stays at 1. The later change
    // to "online" goes out again.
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
    // A relative path is joined to the selected community's address with one slash, not to the
    // core server's address.
    EXPECT_EQ(context.resolveAttachmentUrl("uploads/a.png"), community.url().toString() + "/uploads/a.png");

    // The records' own status update goes out through the presence service.
    awaitTask(updateUserStatus("idle"));
    EXPECT_EQ(storedStatusOn(*server), "idle");
}

TEST_F(PresenceTest, GameActivityIsPublishedToTheCoreServerOnly) {
    initEndpoints();
    signIn();
    ActivitySnapshot chess{"process:chess", "Chess", std::nullopt, QString("Ranked"),
                           QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC), std::nullopt};
    chess.join = JoinTarget{"roblox", {{"placeId", "42"}, {"gameInstanceId", "g-1"}}};
    awaitTask(presence.publishActivityRecord(chess));
    awaitTask(presence.publishActivityRecord(std::nullopt));
    // A reference to the server's growing list, not a copy. That is why entries 2 and 3, which are
    // sent further down, can be read through the same name.
    const Json& updates = server->account().presenceUpdates;
    ASSERT_EQ(updates.size(), 2u);
    // The start time of 9:30 UTC is sent with milliseconds and a Z. Fields that are not set, such
    // as the details, are left out of the message instead of being sent as null.
    EXPECT_EQ(updates[0]["started_at"], "2025-03-01T09:30:00.000Z");
    EXPECT_EQ(updates[0]["state"], "Ranked");
    EXPECT_FALSE(updates[0].contains("details"));
    EXPECT_EQ(updates[0]["join"], Json::parse(R"({"platform":"roblox","params":{"gameInstanceId":"g-1","placeId":"42"}})"));
    EXPECT_FALSE(updates[0].contains("status")) << "an activity record carries no status";
    // Publishing nullopt still sends a message: a game record with empty key and name, which makes
    // the server clear the stored activity.
    EXPECT_EQ(updates[1], Json::parse(R"({"game_key":"","activity_name":"","activity_kind":"game","user_id":")" + ownId() + "\"}"));
    EXPECT_TRUE(server->state().profiles[ownId()]["activity_name"].is_null()) << "cleared";

    // The probe is asked when a status is sent, and its answer travels as activity_live. With no
    // probe set the field is missing altogether, not false.
    presence.setActivityLiveProbe([] { return true; });
    awaitTask(presence.updateUserStatus("away"));
    EXPECT_EQ(updates[2]["activity_live"], true);
    presence.setActivityLiveProbe(nullptr);
    awaitTask(presence.updateUserStatus("busy"));
    EXPECT_FALSE(updates[3].contains("activity_live"));
}

TEST_F(PresenceTest, SelfHostedModePublishesNoActivityAndResendsAfterAServerChange) {
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", community.url().toString());
    initEndpoints();
    const Json pair = community.auth().signIn("ada@example.com");
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    awaitTask(presence.publishActivityRecord(std::nullopt));
    EXPECT_EQ(community.api().requestCount("POST /profiles/me/presence"), 0);
    awaitTask(presence.updateUserStatus("away"));
    // Makes the service forget that "away" was already sent. Without it the next call would be
    // dropped as a repeat and the count would be 1 instead of 2.
    presence.forgetLastSentStatus();
    awaitTask(presence.updateUserStatus("away"));
    EXPECT_EQ(community.api().requestCount("PATCH /profiles/me"), 2);
}
