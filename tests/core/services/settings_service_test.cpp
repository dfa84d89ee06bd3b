/*
 * Checks SettingsService, which keeps voice and screen share settings as text on the device and
 * imports the account's list once after sign-in. Tests write to the device store and read through
 * the getters, or the other way round, so both the parsing rules and the stored forms are covered.
 * The import tests count GET /settings requests and look at the marker in the preferences. The
 * service's import state is static and outlives a test, so the fixture resets it before and after
 * each one.
 */
#include "core/services/settings_service.h"
#include "tests/core/services/process_core_fixture.h"

#include <functional>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class SettingsServiceTest : public belmiq::testing::ProcessCoreTest {
protected:
    void SetUp() override {
        ProcessCoreTest::SetUp();
        SettingsService::resetImportState();
    }
    void TearDown() override {
        SettingsService::resetImportState();
        ProcessCoreTest::TearDown();
    }
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void store(const QString& key, const QString& value) { ASSERT_TRUE(deviceSettings.set(key, value)); }
    // Tests take this count at the start and compare differences, so earlier requests do not
    // matter.
    int settingsReads() const { return coreServer().accountSettings().requestCount("GET /settings"); }
};

// What a getter reads, as text, for a comparison with the expected value.
struct GetterCase {
    const char* name;
    const char* key;
    std::optional<QString> stored; // none: not stored
    // A callable, since a QCoro task starts when it is created and the value has to be stored
    // before the getter runs.
    std::function<QCoro::Task<QString>()> read;
    QString expected;
};

QCoro::Task<QString> asText(QCoro::Task<QString> task) {
    const QString value = co_await std::move(task);
    co_return value;
}
// QString::number drops a trailing ".0", so a volume of 1.0 is "1" in the table although the store
// holds "1.0".
QCoro::Task<QString> asText(QCoro::Task<double> task) {
    const double value = co_await std::move(task);
    co_return QString::number(value);
}
QCoro::Task<QString> asText(QCoro::Task<bool> task) {
    const bool value = co_await std::move(task);
    co_return value ? QStringLiteral("true") : QStringLiteral("false");
}
QCoro::Task<QString> asText(QCoro::Task<int> task) {
    const int value = co_await std::move(task);
    co_return QString::number(value);
}
QCoro::Task<QString> asText(QCoro::Task<std::optional<QString>> task) {
    const auto value = co_await std::move(task);
    co_return value.value_or(QStringLiteral("<none>"));
}
QCoro::Task<QString> asText(QCoro::Task<std::optional<qint64>> task) {
    const auto value = co_await std::move(task);
    co_return value ? QString::number(*value) : QStringLiteral("<none>");
}

// The getter's return type picks the asText overload, and each call of the lambda starts a new
// read.
#define READ(getter) [] { return asText(SettingsService::getter()); }

// Numbers are limited to their range and fall back to the default when unreadable: an input volume
// of "1.7" gives 1, "abc" gives 1, and a notification volume of "-3" gives 0. "nan" needs a rule
// of its own, because it parses as a number but cannot be limited by comparison. The output volume
// may go above 1, so there "1.7" stays.
TEST_F(SettingsServiceTest, GettersApplyTheirRulesAndDefaults) {
    // The switches do not share one rule, so a common parser would change results. Push to talk is
    // on for "true" in any case and off for "yes"; mute sounds is off only for "false" in any
    // case. The microphone is on when absent but off for "TRUE", and the bitrate is automatic
    // unless the text is exactly "manual".
    const GetterCase cases[] = {
        {"input volume over range", "voice_input_volume", "1.7", READ(getVoiceInputVolume), "1"},
        {"input volume unreadable", "voice_input_volume", "abc", READ(getVoiceInputVolume), "1"},
        {"input volume NaN", "voice_input_volume", "nan", READ(getVoiceInputVolume), "1"},
        {"output volume in range", "voice_output_volume", "1.7", READ(getVoiceOutputVolume), "1.7"},
        {"screen share volume absent", "voice_screen_share_volume", std::nullopt, READ(getVoiceScreenShareVolume), "1"},
        {"notification volume absent", "notification_sound_volume", std::nullopt, READ(getNotificationSoundVolume), "0.5"},
        {"notification volume negative", "notification_sound_volume", "-3", READ(getNotificationSoundVolume), "0"},
        {"profile isolation", "voice_input_profile", "isolation", READ(getVoiceInputProfile), "isolation_expensive"},
        {"profile empty", "voice_input_profile", "", READ(getVoiceInputProfile), "isolation_expensive"},
        {"profile studio", "voice_input_profile", "studio", READ(getVoiceInputProfile), "studio"},
        {"push to talk TRUE", "voice_push_to_talk", "TRUE", READ(getVoicePushToTalk), "true"},
        {"push to talk yes", "voice_push_to_talk", "yes", READ(getVoicePushToTalk), "false"},
        {"mute sounds yes", "voice_mute_sounds_enabled", "yes", READ(getVoiceMuteSoundsEnabled), "true"},
        {"mute sounds False", "voice_mute_sounds_enabled", "False", READ(getVoiceMuteSoundsEnabled), "false"},
        {"mic absent", "voice_mic_enabled", std::nullopt, READ(getVoiceMicEnabled), "true"},
        {"mic TRUE", "voice_mic_enabled", "TRUE", READ(getVoiceMicEnabled), "false"},
        {"deafened true", "voice_deafened", "true", READ(getVoiceDeafened), "true"},
        {"input device empty", "voice_input_device_id", "", READ(getVoiceInputDeviceId), "<none>"},
        {"camera device", "voice_camera_device_id", "cam-1", READ(getVoiceCameraDeviceId), "cam-1"},
        {"ptt key", "voice_ptt_key_id", "162", READ(getVoicePttKeyId), "162"},
        {"ptt key empty", "voice_ptt_key_id", "", READ(getVoicePttKeyId), "<none>"},
        {"deafen code junk", "voice_deafen_physical_key_code", "x1", READ(getVoiceDeafenPhysicalKeyCode), "<none>"},
        {"background effect absent", "voice_background_effect", std::nullopt, READ(getVoiceBackgroundEffect), "none"},
        {"resolution empty", "screen_share_resolution", "", READ(getScreenShareResolution), "720p"},
        {"fps 45", "screen_share_max_fps", "45", READ(getScreenShareMaxFps), "45"},
        {"fps junk", "screen_share_max_fps", "fast", READ(getScreenShareMaxFps), "30"},
        {"bitrate absent", "screen_share_bitrate", std::nullopt, READ(getScreenShareBitrate), "1700"},
        {"bitrate mode Manual", "screen_share_bitrate_mode", "Manual", READ(getScreenShareBitrateAuto), "true"},
        {"bitrate mode manual", "screen_share_bitrate_mode", "manual", READ(getScreenShareBitrateAuto), "false"},
        {"show cursor TRUE", "screen_share_show_cursor", "TRUE", READ(getScreenShareShowCursor), "false"},
        {"audio no", "screen_share_audio", "no", READ(getScreenShareAudio), "true"},
        {"audio false", "screen_share_audio", "false", READ(getScreenShareAudio), "false"},
    };
    for (const GetterCase& c : cases) {
        // Several cases use the same key, so the old value is removed first; a case with nothing
        // stored would otherwise read what an earlier one left.
        deviceSettings.remove(c.key);
        if (c.stored)
            store(c.key, *c.stored);
        EXPECT_EQ(awaitTask(c.read()), c.expected) << c.name;
    }
}

TEST_F(SettingsServiceTest, SettersStoreTheirFormsAndRefuseNaN) {
    // 3 is limited to 2 before it is stored, and whole numbers keep their decimal part: "2.0", and
    // "1.0" below.
    EXPECT_TRUE(awaitTask(SettingsService::setVoiceOutputVolume(3)));
    EXPECT_EQ(deviceSettings.get("voice_output_volume"), "2.0");
    EXPECT_TRUE(awaitTask(SettingsService::setVoiceInputVolume(1)));
    EXPECT_EQ(deviceSettings.get("voice_input_volume"), "1.0");
    // NaN is refused outright, leaving no entry, so the getter goes on giving its default.
    EXPECT_FALSE(awaitTask(SettingsService::setNotificationSoundVolume(std::nan(""))));
    EXPECT_FALSE(deviceSettings.has("notification_sound_volume"));
    EXPECT_TRUE(awaitTask(SettingsService::setVoiceSensitivityThreshold()));
    EXPECT_EQ(deviceSettings.get("voice_sensitivity_threshold"), "-40.0");

    EXPECT_TRUE(awaitTask(SettingsService::setVoiceInputDeviceId("mic-2")));
    // An empty device id removes the entry instead of storing an empty text.
    EXPECT_TRUE(awaitTask(SettingsService::setVoiceInputDeviceId("")));
    EXPECT_FALSE(deviceSettings.has("voice_input_device_id"));

    // One key is held in two entries, and clearing has to remove both, or half of the old binding
    // would remain.
    awaitTask(SettingsService::setVoiceMuteKeyId(77));
    awaitTask(SettingsService::setVoiceMutePhysicalKeyCode(458));
    EXPECT_EQ(awaitTask(SettingsService::getVoiceMuteKeyId()), 77);
    EXPECT_TRUE(awaitTask(SettingsService::clearVoiceMuteKey()));
    EXPECT_FALSE(deviceSettings.has("voice_mute_key_id"));
    EXPECT_FALSE(deviceSettings.has("voice_mute_physical_key_code"));
}

TEST_F(SettingsServiceTest, ScreenShareOptionsGoThroughTheirEntries) {
    ScreenShareOptions options;
    // The fourth value turns the automatic bitrate off, which is stored as the mode "manual" next
    // to the 4000.
    options.settings = {"1080p", 60, 4000, false, ScreenShareOptimizeFor::text};
    options.showCursor = true;
    options.shareSound = false;
    ASSERT_TRUE(awaitTask(SettingsService::setScreenShareOptions(options)));
    EXPECT_EQ(deviceSettings.get("screen_share_bitrate_mode"), "manual");
    EXPECT_EQ(awaitTask(SettingsService::getScreenShareOptions()), options);

    // Values outside the offered choices take the defaults there, not in the single getters.
    store("screen_share_max_fps", "45");
    store("screen_share_resolution", "4k");
    store("screen_share_bitrate", "0");
    // The combined read accepts only offered choices: 45 becomes 30, "4k" becomes "720p" and a
    // bitrate of 0 becomes 1700. The single getter still returns 45, so the two reads can differ
    // for the same entry.
    const ScreenShareOptions read = awaitTask(SettingsService::getScreenShareOptions());
    EXPECT_EQ(read.settings.fps, 30);
    EXPECT_EQ(read.settings.resolution, "720p");
    EXPECT_EQ(read.settings.manualBitrateKbps, 1700);
    EXPECT_EQ(awaitTask(SettingsService::getScreenShareMaxFps()), 45);
}

// The image, a little over 9000 characters, comes back whole from its getter but has no entry in
// getAllSettings. Code that copies settings by that list has to fetch the image separately.
TEST_F(SettingsServiceTest, ABlobHeldImageIsReadAlthoughTheListLeavesItOut) {
    const QString image = "data:image/png;base64," + QString(9000, 'A');
    ASSERT_TRUE(awaitTask(SettingsService::setVoiceBackgroundImage(image)));
    EXPECT_EQ(awaitTask(SettingsService::getVoiceBackgroundImage()), image);
    for (const Json& entry : awaitTask(SettingsService::getAllSettings()))
        EXPECT_NE(entry["key"], "voice_background_image");
}

TEST_F(SettingsServiceTest, BatchesSkipEmptyKeysAndLetTheLaterEntryWin) {
    // An entry with an empty key is passed over and does not fail the batch: the result is true
    // and nothing is stored.
    EXPECT_TRUE(awaitTask(SettingsService::setSettingsBatch(Json::array({{{"key", ""}, {"value", "x"}}}))));
    EXPECT_TRUE(deviceSettings.all().isEmpty());
    ASSERT_TRUE(awaitTask(SettingsService::setSettingsBatch(
        Json::array({{{"key", "voice_input_profile"}, {"value", "studio"}},
                     {{"key", "voice_noise_cancellation"}},
                     {{"key", "voice_input_profile"}, {"value", "isolation"}}}))));
    // The batch stores the text as given; turning "isolation" into "isolation_expensive" is left
    // to the getter. An entry without a value is stored as an empty text.
    EXPECT_EQ(deviceSettings.get("voice_input_profile"), "isolation");
    EXPECT_EQ(deviceSettings.get("voice_noise_cancellation"), "");
}

TEST_F(SettingsServiceTest, TheAccountListIsImportedOnceAfterSignInWithDeviceValuesWinning) {
    const int readsBefore = settingsReads();
    store("voice_output_volume", "0.3");
    EXPECT_DOUBLE_EQ(awaitTask(SettingsService::getVoiceOutputVolume()), 0.3);
    // A getter called while signed out neither asks the server nor sets the marker, so the import
    // is still open for the first call after sign-in.
    EXPECT_EQ(settingsReads(), readsBefore); // nobody signed in: nothing asked
    EXPECT_FALSE(preferences.contains(SettingsService::kImportedKey));

    const QString user = signIn("import@example.com");
    coreServer().accountSettings().settings[user.toStdString()] = {
        {"voice_output_volume", "1.9"}, {"voice_push_to_talk", "true"}, {"screen_share_max_fps", "60"}};
    // The first getter after sign-in runs the import and then answers from the imported values.
    // The account's 1.9 does not replace the device's 0.3, while the frame rate, which the device
    // lacked, becomes 60.
    EXPECT_TRUE(awaitTask(SettingsService::getVoicePushToTalk()));
    EXPECT_DOUBLE_EQ(awaitTask(SettingsService::getVoiceOutputVolume()), 0.3);
    EXPECT_EQ(awaitTask(SettingsService::getScreenShareMaxFps()), 60);
    EXPECT_EQ(preferences.getBool(SettingsService::kImportedKey), true);
    EXPECT_EQ(settingsReads(), readsBefore + 1);

    // A later run on this device imports nothing again.
    SettingsService::resetImportState();
    // The reset clears only the state in memory. The marker in the preferences is still there and
    // keeps this getter from asking the server again.
    awaitTask(SettingsService::getVoiceDeafened());
    EXPECT_EQ(settingsReads(), readsBefore + 1);
}

TEST_F(SettingsServiceTest, AFailedImportIsTriedAgainOnTheNextCall) {
    signIn("retry@example.com");
    const int readsBefore = settingsReads();
    // Makes only the next answer a 500, so the retry below reaches the normal one.
    coreServer().accountSettings().scriptNext("GET /settings", {500, {{"error", "down"}}});
    // A failed import does not stop the setter: the value is stored on the device, and the marker
    // stays unset so that the next call tries again.
    EXPECT_TRUE(awaitTask(SettingsService::setVoiceDeafened(true)));
    EXPECT_FALSE(preferences.contains(SettingsService::kImportedKey));
    EXPECT_TRUE(awaitTask(SettingsService::getVoiceDeafened()));
    EXPECT_EQ(preferences.getBool(SettingsService::kImportedKey), true);
    // Two reads: the failed one during the setter and the successful one during the getter.
    EXPECT_EQ(settingsReads(), readsBefore + 2);
}

// The user is signed in, so the mode is the only reason why nothing is fetched. With the marker
// unset, the import has not been used up.
TEST_F(SettingsServiceTest, SelfHostedModeFetchesNothingAndLeavesTheMarkerUnset) {
    signIn("hosted@example.com");
    const int readsBefore = settingsReads();
    AppModeController::enterRivovur();
    awaitTask(SettingsService::getVoicePushToTalk());
    EXPECT_EQ(settingsReads(), readsBefore);
    EXPECT_FALSE(preferences.contains(SettingsService::kImportedKey));
}

TEST_F(SettingsServiceTest, CallersDuringAnImportShareIt) {
    signIn("share@example.com");
    const int readsBefore = settingsReads();
    // Both getters start before either is awaited. The second finds the import under way and has
    // to wait for it and not start its own, hence one request for two callers.
    auto first = SettingsService::getVoiceMicEnabled();
    auto second = SettingsService::getVoiceDeafened();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(settingsReads(), readsBefore + 1);
}

} // namespace
