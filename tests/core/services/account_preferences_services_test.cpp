/*
 * Runs the account services for notification switches, feedback, staff actions and voice volumes
 * against the development server, checking both the returned value and what the server stored.
 * scriptNext sets the answer to the next request on one route, which is how refusals and failures
 * are played. Every test signs in with an account of its own, and the cache of notification
 * switches is emptied around it. The last test changes to the self-hosted mode, where volumes are
 * kept in the device settings.
 */
#include "core/api/api_exception.h"
#include "core/services/account_preferences_services.h"
#include "core/services/reward_events.h"
#include "core/utils/debug_print.h"
#include "tests/core/services/process_core_fixture.h"

#include <QSignalSpy>

#include <cmath>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class AccountPreferencesTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        // The cache belongs to the class and not to an account, so switches loaded by one test
        // would still be seen by the next.
        NotificationPrefsService::resetCache();
        // The first test in the process signs in as prefs1, the next as prefs2, so none finds
        // settings left by another.
        user = signIn(QStringLiteral("prefs%1@example.com").arg(++accounts));
    }
    void TearDown() override {
        NotificationPrefsService::resetCache();
        ProcessCoreTest::TearDown();
    }
    devserver::AccountSettingsRoutes& settings() { return coreServer().accountSettings(); }
    // Indexing creates the entry for an account that has none yet, so the result can be assigned
    // to at once.
    Json& mySettings() { return settings().settings[user.toStdString()]; }

    // Static because GoogleTest builds a new fixture object for each test, which would start a
    // plain member at 0 again.
    static inline int accounts = 0;
    QString user;
};

TEST_F(AccountPreferencesTest, OnlyTheTextFalseTurnsAPushSwitchOff) {
    EXPECT_TRUE(NotificationPrefsService::isEnabled("push_all"));
    // isEnabled answers from the cache, so this change on the server shows only after load().
    mySettings() = {{"push_all", "false"}, {"push_direct_messages", "FALSE"}, {"push_voice_waiting", "0"}};
    awaitTask(NotificationPrefsService::load());
    EXPECT_FALSE(NotificationPrefsService::isEnabled("push_all"));
    EXPECT_TRUE(NotificationPrefsService::isEnabled("push_direct_messages"));
    EXPECT_TRUE(NotificationPrefsService::isEnabled("push_voice_waiting"));

    EXPECT_TRUE(awaitTask(NotificationPrefsService::setEnabled("push_friend_requests", false)));
    EXPECT_EQ(mySettings()["push_friend_requests"], "false");
    EXPECT_TRUE(awaitTask(NotificationPrefsService::setEnabled("push_friend_requests", true)));
    // On is stored by removing the key, since a key that is absent already reads as on.
    EXPECT_FALSE(mySettings().contains("push_friend_requests"));

    settings().scriptNext("PUT /settings", {500, {{"error", "down"}}});
    DebugPrintCapture log;
    EXPECT_FALSE(awaitTask(NotificationPrefsService::setEnabled("push_channel_messages", false)));
    // After a failed write the switch still reads as it did before.
    EXPECT_TRUE(NotificationPrefsService::isEnabled("push_channel_messages"));
}

TEST_F(AccountPreferencesTest, FeedbackNeedsFortyCharactersWithoutARating) {
    const int before = settings().requestCount("POST /feedback");
    // One character below the limit is refused without a request, as the unchanged count shows.
    EXPECT_EQ(awaitTask(FeedbackService::send("bug", QString(39, 'x'))), FeedbackResult::tooShort);
    EXPECT_EQ(settings().requestCount("POST /feedback"), before);
    // A rating lifts the length rule, so even an empty message goes out, together with its
    // metrics.
    EXPECT_EQ(awaitTask(FeedbackService::send("screen_share", "", 4, Json{{"fps", 30}})), FeedbackResult::sent);
    EXPECT_EQ(settings().feedback.back()["rating"], 4);
    EXPECT_EQ(settings().feedback.back()["metrics"]["fps"], 30);

    // Attached after the rated feedback, so only what is sent from here on is counted.
    QSignalSpy celebrations(&RewardEvents::instance(), &RewardEvents::celebrate);
    // The two spaces at either end are trimmed off, and exactly 40 characters are enough.
    EXPECT_EQ(awaitTask(FeedbackService::send("idea", "  " + QString(40, 'y') + "  ")), FeedbackResult::sent);
    EXPECT_EQ(settings().feedback.back()["message"], QString(40, 'y').toStdString());
    EXPECT_EQ(celebrations.count(), 1); // the first written feedback grants a reward
    // 45 characters pass the check on the device, so this tooShort comes from the server's 400.
    // Any doubt about the length is gone, so the 500 after it gives the plain failure.
    settings().scriptNext("POST /feedback", {400, {{"error", "too_short"}}});
    EXPECT_EQ(awaitTask(FeedbackService::send("idea", QString(45, 'z'))), FeedbackResult::tooShort);
    settings().scriptNext("POST /feedback", {500, {{"error", "down"}}});
    EXPECT_EQ(awaitTask(FeedbackService::send("idea", QString(45, 'z'))), FeedbackResult::failed);
}

TEST_F(AccountPreferencesTest, StaffAnswersMapToTheirKeys) {
    devserver::StaffRoutes& staff = coreServer().staff();
    EXPECT_EQ(awaitTask(StaffService::amIStaff()), false);
    staff.staff.insert(user);
    EXPECT_EQ(awaitTask(StaffService::amIStaff()), true);
    // A failed request gives nullopt, which keeps "could not tell" apart from a plain no.
    staff.scriptNext("GET /admin/me", {500, {{"error", "down"}}});
    EXPECT_EQ(awaitTask(StaffService::amIStaff()), std::nullopt);

    // The three users differ in what stands against a ban: nothing for the target, the staff role
    // for the colleague, and being the caller for the third.
    staff.users["target"] = {{"username", "tee"}};
    staff.users["colleague"] = {{"username", "col"}};
    staff.users[user.toStdString()] = {{"username", "me"}};
    staff.staff.insert("colleague");
    const auto ban = [](const char* id) { return awaitTask(StaffService::setUserBan(id, true, "")).messageKey; };
    EXPECT_EQ(ban("target"), "account_banned");
    EXPECT_EQ(awaitTask(StaffService::loadUser("target"))->bannedAt.has_value(), true);
    // The temporary byte array lives until the end of the full expression, so its pointer stays
    // valid while ban() waits for the answer.
    EXPECT_EQ(ban(user.toUtf8().constData()), "staff_cannot_ban_self");
    EXPECT_EQ(ban("colleague"), "staff_cannot_ban_staff");
    EXPECT_EQ(ban("nobody"), "staff_target_gone");
    EXPECT_EQ(awaitTask(StaffService::resetAvatar("target")).messageKey, "avatar_reset");
    EXPECT_EQ(awaitTask(StaffService::setServerListingBan("srv", false, "")).messageKey, "listing_ban_lifted");
    // A code without a key of its own and a network failure both fall back to the general key.
    EXPECT_EQ(staffResultFromError(std::make_exception_ptr(ApiException(409, "x", QString("OTHER")))), "action_failed");
    EXPECT_EQ(staffResultFromError(std::make_exception_ptr(NetworkException("down"))), "action_failed");
    // Once off the staff list, the same signed-in user is turned down at the next action.
    staff.staff.remove(user);
    EXPECT_EQ(awaitTask(StaffService::resetDisplayName("target")).messageKey, "staff_not_allowed");
}

// 3.0 and -1 are moved to the ends of the range, 2.0 and 0.0, and still count as success. Every
// ordered comparison with NaN is false, so no bound would catch it and it needs a refusal of its
// own.
TEST_F(AccountPreferencesTest, VoiceVolumesAreClampedAndNaNIsRefused) {
    EXPECT_TRUE(awaitTask(VoiceVolumeService::setPreference("u1", 3.0)));
    EXPECT_TRUE(awaitTask(VoiceVolumeService::setPreference("u2", -1)));
    EXPECT_FALSE(awaitTask(VoiceVolumeService::setPreference("u3", std::nan(""))));
    const auto volumes = awaitTask(VoiceVolumeService::loadPreferences());
    EXPECT_EQ(volumes.value("u1"), 2.0);
    EXPECT_EQ(volumes.value("u2"), 0.0);
    EXPECT_FALSE(volumes.contains("u3"));

    settings().scriptNext("PUT /settings/voice/volumes", {500, {{"error", "down"}}});
    DebugPrintCapture log;
    EXPECT_FALSE(awaitTask(VoiceVolumeService::setPreference("u1", 1.0)));

    // The row without a target_user_id is skipped and the other kept, so one volume is left.
    settings().scriptNext("GET /settings/voice/volumes", {200, {{"data", {{{"target_user_id", "a"}, {"volume", 1}},
                                                                          {{"volume", 1}}}}}});
    EXPECT_EQ(awaitTask(VoiceVolumeService::loadPreferences()).size(), 1);
    // A volume that is not a number voids the whole answer, the good row for "a" included.
    settings().scriptNext("GET /settings/voice/volumes",
                          {200, {{"data", {{{"target_user_id", "a"}, {"volume", 1}}, {{"target_user_id", "b"}, {"volume", "x"}}}}}});
    EXPECT_TRUE(awaitTask(VoiceVolumeService::loadPreferences()).isEmpty());
}

TEST_F(AccountPreferencesTest, SelfHostedVolumesLiveOnTheDevice) {
    AppModeController::enterRivovur();
    EXPECT_TRUE(awaitTask(VoiceVolumeService::setPreference("peer", 1.0)));
    // Stored as text under the prefix and the user id; 1.0 keeps its decimal point.
    EXPECT_EQ(deviceSettings.get("voice_volume.peer"), "1.0");
    // Here an unreadable entry is only left out and the others stay, unlike a bad volume in the
    // server's answer.
    deviceSettings.set("voice_volume.odd", "loud");
    const auto volumes = awaitTask(VoiceVolumeService::loadPreferences());
    EXPECT_EQ(volumes.size(), 1);
    EXPECT_EQ(volumes.value("peer"), 1.0);
    // 50 characters satisfy the length rule, so the failure comes from the mode.
    EXPECT_EQ(awaitTask(FeedbackService::send("bug", QString(50, 'b'))), FeedbackResult::failed);
    EXPECT_FALSE(awaitTask(NotificationPrefsService::setEnabled("push_all", false)));
}

} // namespace
