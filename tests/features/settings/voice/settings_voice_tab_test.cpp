#include "core/constants/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "features/settings/widgets/settings_frame_parts.h"
#include "features/settings/widgets/settings_switch.h"
#include "features/settings/widgets/voice/settings_voice_tab.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "shared/widgets/rebind_key_dialog.h"
#include "tests/features/settings/voice/settings_engine_fixture.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;
using rtcweave::native::DeviceEntry;

namespace {

// The voice tab of the dialog opened from the home's gear, over the engine with devices of
// this test's making.
class SettingsVoiceTabTest : public belmiq::testing::SettingsEngineTest {
protected:
    SettingsVoiceTabTest()
        : SettingsEngineTest({
              {"mic-usb", "audioinput", "USB Headset"},
              {"mic-usb", "audioinput", "USB Headset (again)"},
              {"", "audioinput", "Nameless"},
              {"mic-array", "audioinput", ""},
              {"out-usb", "audiooutput", "USB Headset"},
              {"cam-0", "videoinput", "Webcam"}}) {}

    SettingsVoiceTab* openVoiceTab() { return openTab<SettingsVoiceTab>("settings_tab_voice", "settings_page_voice"); }
    // A key as X11 reports it: the toolkit's key and the keyboard's keycode.
    static void press(QWidget* target, Qt::Key key, quint32 x11Keycode) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, x11Keycode, 0, 0);
        QApplication::sendEvent(target, &event);
    }

};

// Each id once, the default first, a nameless device by its id, none without an id; a stored
// device that is gone shows as the default and stays stored until the user chooses; the
// default deletes the choice, a speaker becomes the engine's output.
TEST_F(SettingsVoiceTabTest, ThePickersListEachDeviceOnceAndStoreWhatIsChosen) {
    store("voice_input_device_id", "mic-unplugged");
    SettingsVoiceTab* tab = openVoiceTab();
    ASSERT_NE(tab, nullptr);
    auto* inputs = inDialog<QComboBox>("voice_input_device");
    auto* outputs = inDialog<QComboBox>("voice_output_device");
    EXPECT_EQ(entries(inputs), (QStringList{"Default=", "USB Headset=mic-usb", "mic-array=mic-array"}));
    EXPECT_EQ(entries(outputs), (QStringList{"Default=", "USB Headset=out-usb"}));
    EXPECT_EQ(inputs->currentIndex(), 0);
    EXPECT_EQ(stored("voice_input_device_id"), "mic-unplugged");

    choose(inputs, "mic-usb");
    EXPECT_TRUE(waitUntil([&] { return stored("voice_input_device_id") == "mic-usb"; }));
    choose(inputs, "");
    EXPECT_TRUE(waitUntil([&] { return !stored("voice_input_device_id"); })) << "the default deletes it";
    choose(outputs, "out-usb");
    EXPECT_TRUE(waitUntil([&] { return stored("voice_output_device_id") == "out-usb"; }));
    EXPECT_TRUE(waitUntil([&] { return engine.audioOutput() == "out-usb"; }));
}

// What is stored shows clamped; a profile tile, the switches and the sliders store their
// values; the reset puts the sound back and leaves devices, push-to-talk and keys alone.
TEST_F(SettingsVoiceTabTest, ProfilesSwitchesAndTheResetStoreTheirValues) {
    store("voice_input_volume", "1.7");
    store("voice_output_volume", "2.5");
    store("voice_input_profile", "isolation");
    store("voice_output_device_id", "out-usb");
    store("voice_mute_key_id", "70");
    SettingsVoiceTab* tab = openVoiceTab();
    ASSERT_NE(tab, nullptr);
    auto* mic = inDialog<QSlider>("voice_mic_volume");
    auto* speaker = inDialog<QSlider>("voice_speaker_volume");
    EXPECT_EQ(mic->toolTip(), "100%");
    EXPECT_EQ(speaker->toolTip(), "200%");
    auto* expensive = inDialog<VoiceProfileTile>("voice_profile_isolation_expensive");
    EXPECT_TRUE(expensive->isSelected()) << "the old profile name reads as the stronger isolation";

    struct Case {
        const char* tile;
        const char* noiseCancellation;
    };
    for (const Case& c : {Case{"voice_profile_studio", "false"}, Case{"voice_profile_isolation_simple", "true"}}) {
        inDialog<VoiceProfileTile>(c.tile)->click();
        EXPECT_TRUE(waitUntil([&] { return stored("voice_noise_cancellation") == c.noiseCancellation; })) << c.tile;
        EXPECT_TRUE(inDialog<VoiceProfileTile>(c.tile)->isSelected());
        EXPECT_FALSE(expensive->isSelected());
    }
    mic->setValue(7);
    EXPECT_TRUE(waitUntil([&] { return stored("voice_input_volume") == "0.35"; }));
    speaker->setValue(30);
    EXPECT_TRUE(waitUntil([&] { return stored("voice_output_volume") == "1.5"; }));

    // Push-to-talk shows its key row; turning it off hides the row and keeps the binding.
    auto* pttRow = screen->findChild<QWidget*>("push_to_talk_key_row");
    EXPECT_FALSE(pttRow->isVisible());
    inDialog<SettingsSwitch>("push_to_talk")->click();
    EXPECT_TRUE(waitUntil([&] { return stored("voice_push_to_talk") == "true" && pttRow->isVisible(); }));
    inDialog<SettingsSwitch>("voice_mute_sounds")->click();
    EXPECT_TRUE(waitUntil([&] { return stored("voice_mute_sounds_enabled") == "false"; }));

    inDialog<QPushButton>("voice_reset_audio_defaults")->click();
    EXPECT_TRUE(waitUntil([&] { return stored("voice_auto_sensitivity") == "true"; }));
    EXPECT_EQ(stored("voice_input_volume"), "1.0");
    EXPECT_EQ(stored("voice_output_volume"), "1.0");
    EXPECT_EQ(stored("voice_mute_sounds_enabled"), "true");
    EXPECT_EQ(stored("voice_input_profile"), "isolation_expensive");
    EXPECT_EQ(stored("voice_noise_cancellation"), "true");
    EXPECT_EQ(stored("voice_screen_share_volume"), "1.0");
    EXPECT_EQ(stored("voice_sensitivity_threshold"), "-40.0");
    EXPECT_EQ(mic->toolTip(), "100%");
    EXPECT_TRUE(expensive->isSelected());
    EXPECT_EQ(stored("voice_output_device_id"), "out-usb");
    EXPECT_EQ(stored("voice_push_to_talk"), "true");
    EXPECT_EQ(stored("voice_mute_key_id"), "70");
}

// A key is bound through the capture dialog with its physical key; a key another action holds
// is refused and the dialog waits on; the same key again for the same action is fine; the
// unbind removes both halves.
TEST_F(SettingsVoiceTabTest, KeysAreBoundThroughTheCaptureDialogAndAKeyInUseIsRefused) {
    store("voice_ptt_key_id", QString::number(int(Qt::Key_G)).toLatin1().constData());
    SettingsVoiceTab* tab = openVoiceTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(inDialog<QLabel>("mute_key_value")->text(), l10n::tr("settings_not_bound"));

    inDialog<QPushButton>("mute_key_rebind")->click();
    QPointer<RebindKeyDialog> dialog = shownDialog<RebindKeyDialog>();
    ASSERT_NE(dialog, nullptr);
    press(dialog, Qt::Key_G, 42); // held by push-to-talk, which is off: still refused
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(stored("voice_mute_key_id"));
    press(dialog, Qt::Key_F, 41);
    EXPECT_TRUE(waitUntil([&] { return stored("voice_mute_physical_key_code") == QString::number(0x70009); }));
    EXPECT_EQ(stored("voice_mute_key_id"), QString::number(int(Qt::Key_F)));
    EXPECT_TRUE(waitUntil([&] { return inDialog<QLabel>("mute_key_value")->text() == "F"; }));

    inDialog<QPushButton>("mute_key_rebind")->click();
    dialog = shownDialog<RebindKeyDialog>();
    press(dialog, Qt::Key_F, 41);
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "its own key again is accepted";

    inDialog<QPushButton>("deafen_key_rebind")->click();
    dialog = shownDialog<RebindKeyDialog>();
    press(dialog, Qt::Key_F, 41);
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible()) << "mute holds it";
    dialog->findChild<QPushButton*>("rebind_key_cancel")->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog; }));
    EXPECT_FALSE(stored("voice_deafen_key_id"));

    inDialog<QPushButton>("mute_key_unbind")->click();
    EXPECT_TRUE(waitUntil([&] { return !stored("voice_mute_key_id") && !stored("voice_mute_physical_key_code"); }));
}

// The test loops the microphone through the engine: the meter moves, monitoring is on from the
// start, and the dialog's closing ends the loop.
TEST_F(SettingsVoiceTabTest, TheMicrophoneTestMovesTheMeterAndEndsWithTheDialog) {
    SettingsVoiceTab* tab = openVoiceTab();
    ASSERT_NE(tab, nullptr);
    auto* button = inDialog<QPushButton>("voice_test_mic");
    button->click();
    EXPECT_EQ(button->text(), l10n::tr("voice_stop_test"));
    auto* meter = inDialog<MicLevelMeter>("voice_mic_level");
    EXPECT_TRUE(waitUntil([&] { return meter->level() > 0; }, 10000));
    EXPECT_TRUE(tab->model().micMonitoring());
    EXPECT_TRUE(inDialog<QToolButton>("voice_monitor")->isVisible());
    screen->close();
    EXPECT_TRUE(waitUntil([&] { return !screen; }));
    EXPECT_TRUE(waitUntil([&] { return engine.openPeerCount() == 0; }, 10000)) << "the loop ended";
}

TEST_F(SettingsVoiceTabTest, PicturesOfTheVoiceTab) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    store("voice_push_to_talk", "true");
    store("voice_ptt_key_id", QString::number(int(Qt::Key_F)).toLatin1().constData());
    store("voice_input_profile", "isolation_simple");
    ASSERT_NE(openVoiceTab(), nullptr);
    inDialog<QPushButton>("voice_test_mic")->click();
    auto* meter = inDialog<MicLevelMeter>("voice_mic_level");
    waitUntil([&] { return meter->level() > 0; }, 10000);
    struct Look {
        const char* name;
        AppBrightnessMode mode;
        int width;
    };
    for (const Look& look : {Look{"dark", AppBrightnessMode::dark, 1280}, Look{"light", AppBrightnessMode::light, 1280},
                             Look{"dark", AppBrightnessMode::dark, 560}}) {
        ThemeProvider::instance().brightness().setMode(look.mode);
        applyAppTheme(buildAppTheme(AppColors::palette()));
        gate->resize(look.width, 900);
        screen->goToTab(SettingsTab::voice);
        QTest::qWait(400);
        EXPECT_TRUE(screen->grab().save(
            QStringLiteral("%1/settings_voice_%2_%3.png").arg(folder, QString::fromLatin1(look.name)).arg(look.width)));
    }
    ThemeProvider::instance().brightness().setMode(AppBrightnessMode::dark);
}

} // namespace
