#include "features/settings/widgets/settings_frame_parts.h"
#include "features/settings/widgets/voice/settings_video_tab.h"
#include "features/voice/services/share/screen_share_profile.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/settings/voice/settings_engine_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;
using rtcweave::native::DeviceEntry;

namespace {

// The video tab of the dialog opened from the home's gear, over the engine with cameras of this
// test's making; the engine captures its test pattern for each of them.
class SettingsVideoTabTest : public belmiq::testing::SettingsEngineTest {
protected:
    SettingsVideoTabTest()
        : SettingsEngineTest({
              {"cam-front", "videoinput", "Integrated Camera"},
              {"cam-front", "videoinput", "Integrated Camera (again)"},
              {"cam-back", "videoinput", "Rear camera (Back)"},
              {"", "videoinput", "Nameless"},
              {"cam-usb", "videoinput", ""},
              {"mic-usb", "audioinput", "USB Headset"}}) {}

    SettingsVideoTab* openVideoTab() { return openTab<SettingsVideoTab>("settings_tab_video", "settings_page_video"); }
    QComboBox* loadedPicker() const {
        auto* picker = inDialog<QComboBox>("voice_camera_device");
        EXPECT_TRUE(waitUntil([&] { return picker && picker->isEnabled(); }));
        return picker;
    }
    // The tab's own preview, started with its button and showing frames.
    rtcweave::TrackPtr startOwnPreview(SettingsVideoTab* tab) {
        auto* test = inDialog<QPushButton>("voice_camera_test");
        EXPECT_EQ(test->text(), "Test");
        test->click();
        EXPECT_TRUE(waitUntil([&] { return tab->previewOn(); }, 10000));
        EXPECT_FALSE(tab->previewIsLive());
        EXPECT_TRUE(waitUntil([&] { return tab->findChild<CameraPreviewBox*>()->showsVideo(); }, 10000))
            << "the pattern is drawn";
        EXPECT_EQ(test->text(), l10n::tr("voice_stop_test"));
        return tab->previewStream() ? tab->previewStream()->videoTracks.value(0) : nullptr;
    }

};

// Each camera id once after the default, a nameless one by its id, none without an id; a stored
// camera that is gone shows as the default and stays stored until the user chooses; the
// default deletes the choice.
TEST_F(SettingsVideoTabTest, ThePickerListsEachCameraOnceAndStoresWhatIsChosen) {
    store("voice_camera_device_id", "cam-unplugged");
    ASSERT_NE(openVideoTab(), nullptr);
    QComboBox* picker = loadedPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(entries(picker), (QStringList{"Default=", "Integrated Camera=cam-front", "Rear camera (Back)=cam-back",
                                            "cam-usb=cam-usb"}));
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(stored("voice_camera_device_id"), "cam-unplugged");

    choose(picker, "cam-back");
    EXPECT_TRUE(waitUntil([&] { return stored("voice_camera_device_id") == "cam-back"; }));
    choose(picker, "");
    EXPECT_TRUE(waitUntil([&] { return !stored("voice_camera_device_id"); })) << "the default deletes it";
}

// The tab's own capture moves to a chosen camera, and the default returns it to the default
// camera facing the way the last one faced (a "Back" label faces back); stopping the preview
// and leaving the tab each end the capture.
TEST_F(SettingsVideoTabTest, TheOwnPreviewFollowsTheChosenCameraAndEndsWithTheTab) {
    store("voice_camera_device_id", "cam-front");
    SettingsVideoTab* tab = openVideoTab();
    ASSERT_NE(tab, nullptr);
    QComboBox* picker = loadedPicker();
    const rtcweave::TrackPtr track = startOwnPreview(tab);
    ASSERT_TRUE(track);
    const auto setting = [&](const char* name) { return track->settings.value(QString::fromLatin1(name)).toString(); };
    EXPECT_EQ(setting("deviceId"), "cam-front");
    // A picture of the tab for looking at; set BELMIQ_SHOTS_DIR.
    if (const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !folder.isEmpty())
        screen->grab().save(QDir(folder).filePath("settings_video_tab.png"));

    choose(picker, "cam-back");
    EXPECT_TRUE(waitUntil([&] { return setting("deviceId") == "cam-back"; }, 10000));
    choose(picker, "");
    EXPECT_TRUE(waitUntil([&] { return setting("deviceId").isEmpty(); }, 10000));
    EXPECT_EQ(setting("facingMode"), "environment");
    EXPECT_TRUE(tab->previewOn());
    EXPECT_EQ(tab->previewStream()->videoTracks.value(0), track) << "the same capture, moved";

    inDialog<QPushButton>("voice_camera_test")->click();
    EXPECT_FALSE(tab->previewOn());
    EXPECT_EQ(inDialog<QPushButton>("voice_camera_test")->text(), "Test");
    EXPECT_TRUE(waitUntil([&] { return !engine.localTrack(track->id); })) << "the stop ends the capture";

    const rtcweave::TrackPtr second = startOwnPreview(tab);
    ASSERT_TRUE(second);
    EXPECT_NE(second->id, track->id);
    inDialog<SettingsRailRow>("settings_tab_voice")->click();
    EXPECT_TRUE(waitUntil([&] { return !engine.localTrack(second->id); })) << "leaving the tab ends the capture";
    inDialog<SettingsRailRow>("settings_tab_video")->click();
    EXPECT_EQ(inDialog<QPushButton>("voice_camera_test")->text(), "Test");
}

// The share section edits the next share's starting options: the panel shows what is stored,
// each change goes to the store at once as the seven screen-share settings, and the bitrate's
// hint follows the automatic rate of what is chosen.
TEST_F(SettingsVideoTabTest, TheShareSectionStoresTheNextSharesOptions) {
    store("screen_share_bitrate", "7000");
    store("screen_share_bitrate_mode", "manual");
    ASSERT_NE(openVideoTab(), nullptr);
    const auto pick = [&](const char* name, int index) {
        QComboBox* box = inDialog<QComboBox>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    const auto hint = [&](const char* key, int fps, const char* resolution) {
        l10n::TrArgs args;
        args.append({"kbps", QString::number(ScreenShareProfile::autoBitrateKbps(
                                 fps, ScreenShareOptimizeFor::motion, QString::fromLatin1(resolution)))});
        args.append({"resolution", QString::fromLatin1(resolution)});
        args.append({"fps", QString::number(fps)});
        return l10n::trArgs(QString::fromLatin1(key), args);
    };
    const auto shownHint = [&] {
        QLabel* label = inDialog<QLabel>("ss_bitrate_hint");
        return label ? label->text() : QString();
    };

    QComboBox* bitrate = inDialog<QComboBox>("ss_bitrate");
    ASSERT_NE(bitrate, nullptr);
    EXPECT_EQ(bitrate->count(), 14) << "automatic, the twelve choices and the stored 7000";
    EXPECT_EQ(bitrate->currentData().toInt(), 7000);
    EXPECT_EQ(shownHint(), hint("screen_share_bitrate_manual_hint", 30, "720p"));
    // A picture of the section for looking at; set BELMIQ_SHOTS_DIR.
    if (const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR"); !folder.isEmpty()) {
        waitUntil([] { return false; }, 300); // the section's new layout settles
        screen->grab().save(QDir(folder).filePath("settings_video_share_section.png"));
    }

    pick("ss_resolution", 2);
    EXPECT_TRUE(waitUntil([&] { return stored("screen_share_resolution") == "1080p"; }));
    EXPECT_TRUE(
        waitUntil([&] { return shownHint() == hint("screen_share_bitrate_manual_hint", 30, "1080p"); }));
    pick("ss_fps", 2);
    EXPECT_TRUE(waitUntil([&] { return stored("screen_share_max_fps") == "60"; }));
    pick("ss_bitrate", 0);
    EXPECT_TRUE(waitUntil([&] { return stored("screen_share_bitrate_mode") == "auto"; }));
    EXPECT_EQ(stored("screen_share_bitrate"), "7000") << "the automatic choice keeps the manual value";
    EXPECT_TRUE(
        waitUntil([&] { return shownHint() == hint("screen_share_bitrate_auto_hint", 60, "1080p"); }));

    for (const char* row : {"ss_sound", "ss_cursor"}) {
        QWidget* found = inDialog<QWidget>(QString::fromLatin1(row));
        ASSERT_NE(found, nullptr) << row;
        found->findChild<QAbstractButton*>()->click();
    }
    EXPECT_TRUE(waitUntil([&] {
        return stored("screen_share_audio") == "false" && stored("screen_share_show_cursor") == "true";
    }));
    EXPECT_EQ(stored("screen_share_resolution"), "1080p") << "each write carries all seven";
    EXPECT_EQ(stored("screen_share_optimize_for"), "motion");
}

} // namespace
