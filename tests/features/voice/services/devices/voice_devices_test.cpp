#include "core/utils/debug_print.h"
#include "features/settings/screens/settings_screen.h"
#include "features/settings/widgets/voice/settings_video_tab.h"
#include "features/voice/services/voice_settings_link.h"
#include "features/voice/widgets/home_voice_room.h"
#include "features/voice/widgets/voice_action_row.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/voice/services/voice_session_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::waitUntil;
using rtcweave::native::DeviceEntry;

namespace {

const DeviceEntry kHeadsetMic{"mic-usb", "audioinput", "USB Headset"};
const DeviceEntry kBuiltInMic{"mic-builtin", "audioinput", "Built-in Microphone"};
const DeviceEntry kHeadsetOut{"out-usb", "audiooutput", "USB Headset"};
const DeviceEntry kSpeakers{"out-speakers", "audiooutput", "Speakers"};
const DeviceEntry kFrontCamera{"cam-front", "videoinput", "Integrated Camera"};
const DeviceEntry kBackCamera{"cam-back", "videoinput", "Rear camera (Back)"};

// The session with real media over the engine, whose devices this test plugs and unplugs.
class VoiceDevicesTest : public belmiq::testing::VoiceSessionTest {
protected:
    VoiceDevicesTest()
        : devices(std::make_shared<rtcweave::native::ScriptedDeviceCatalog>(
              QList<DeviceEntry>{kHeadsetMic, kBuiltInMic, kHeadsetOut, kSpeakers, kFrontCamera, kBackCamera}))
        , engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink", 1000, devices}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~VoiceDevicesTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        VoiceSessionTest::SetUp();
        client.setRoomOptions({});
        setting(QStringLiteral("voice_input_profile"), QStringLiteral("none"));
        setting(QStringLiteral("voice_input_device_id"), kHeadsetMic.deviceId);
        setting(QStringLiteral("voice_output_device_id"), kHeadsetOut.deviceId);
    }
    void TearDown() override {
        VoiceSessionTest::TearDown();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
    }

    QString micDevice() const {
        const rtcweave::TrackPtr mic = session->room()->publishedTrack(RoomTrackSource::microphone);
        return mic ? mic->settings.value(QStringLiteral("deviceId")).toString() : QStringLiteral("(none)");
    }
    // Lets the engine's reports and the session's steps run without moving the clock.
    static void settle() { waitUntil([] { return false; }, 200); }

    std::shared_ptr<rtcweave::native::ScriptedDeviceCatalog> devices;
    rtcweave::native::GstWebRtcEngine engine;
};

// The headset is pulled out mid-call: its removal comes as a burst of changes (the output goes
// first, then comes back as the speakers' profile settles). After the last one and 400 ms the
// microphone is on the default device, the user is told once, and the saved output, listed
// again by then, is taken back from whatever took the playout meanwhile.
TEST_F(VoiceDevicesTest, AnUnpluggedMicrophoneFallsBackToTheDefaultOnceTheBurstHasSettled) {
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    ASSERT_TRUE(session->micPublished()) << notices.join(" | ").toStdString();
    ASSERT_EQ(micDevice(), kHeadsetMic.deviceId);
    ASSERT_TRUE(waitUntil([&] { return engine.audioOutput() == kHeadsetOut.deviceId; })) << "the join selects it";
    // Something else takes the playout meanwhile.
    awaitTask(rtcweave::MediaDeviceNative::instance().selectAudioOutput(kSpeakers.deviceId));

    devices->setDevices({kBuiltInMic, kSpeakers});
    clock.advance(150);
    devices->setDevices({kBuiltInMic, kSpeakers});
    clock.advance(150);
    devices->setDevices({kBuiltInMic, kHeadsetOut, kSpeakers});
    settle();
    clock.advance(399);
    settle();
    EXPECT_EQ(micDevice(), kHeadsetMic.deviceId) << "nothing moves while changes keep coming";
    EXPECT_TRUE(notices.isEmpty());

    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return micDevice().isEmpty(); })) << micDevice().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{l10n::tr(QStringLiteral("voice_mic_device_lost"))});
    EXPECT_EQ(engine.audioOutput(), kHeadsetOut.deviceId) << "the last list of the burst was handled";

    // A change that leaves the microphone's device listed moves nothing and says nothing.
    awaitTask(session->switchMicDevice(kBuiltInMic.deviceId));
    devices->setDevices({kBuiltInMic, kSpeakers});
    settle();
    clock.advance(400);
    settle();
    EXPECT_EQ(micDevice(), kBuiltInMic.deviceId);
    EXPECT_EQ(notices.size(), 1);
}

// Switching devices by hand: nothing before the join has finished; then the microphone moves
// with its voice processing kept, and an output switch with nobody sending only says so.
TEST_F(VoiceDevicesTest, AMicrophoneSwitchKeepsItsProcessingAndAnOutputSwitchNeedsSomeoneToPlay) {
    EXPECT_FALSE(awaitTask(session->switchMicDevice(kBuiltInMic.deviceId)));
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    ASSERT_TRUE(session->micPublished());
    const rtcweave::TrackPtr mic = session->room()->publishedTrack(RoomTrackSource::microphone);
    QVariantMap before = mic->settings;

    EXPECT_TRUE(awaitTask(session->switchMicDevice(kBuiltInMic.deviceId)));
    EXPECT_EQ(micDevice(), kBuiltInMic.deviceId);
    before.insert(QStringLiteral("deviceId"), kBuiltInMic.deviceId);
    EXPECT_EQ(mic->settings, before);
    EXPECT_EQ(session->room()->publishedTrack(RoomTrackSource::microphone), mic) << "the same track goes on";

    DebugPrintCapture log;
    awaitTask(session->switchAudioOutput(kSpeakers.deviceId));
    EXPECT_EQ(log.lines(), QStringList{"[VOICE] output switched to out-speakers, nobody sending audio"});
}

// The camera goes out as one encoding capped at 1.7 Mbit/s, whatever the engine would pick.
TEST_F(VoiceDevicesTest, TheCameraIsSentAsOneEncodingAtMost1700Kbits) {
    grant(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak | 0x8000);
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    awaitTask(session->toggleCamera());
    ASSERT_TRUE(session->cameraEnabled()) << notices.join(" | ").toStdString();
    // The engine's own account of the sender, read afresh.
    const rtcweave::SenderPtr sender = awaitTask(session->room()->publishedSender(RoomTrackSource::camera));
    ASSERT_TRUE(sender);
    ASSERT_EQ(sender->parameters.encodings.size(), 1);
    EXPECT_EQ(sender->parameters.encodings.first().maxBitrate, 1700000);
}

// The camera turns between its facings and moves to a chosen device while it runs: a flip
// faces away from where the capture looks (by the device's label when one was chosen) and
// forgets the chosen device.
TEST_F(VoiceDevicesTest, TheRunningCameraFlipsAndMovesToAChosenDevice) {
    grant(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak | 0x8000);
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    awaitTask(session->toggleCamera());
    ASSERT_TRUE(session->cameraEnabled()) << notices.join(" | ").toStdString();
    const rtcweave::TrackPtr camera = session->liveCameraTrack();
    ASSERT_TRUE(camera);
    const auto facing = [&] { return camera->settings.value(QStringLiteral("facingMode")).toString(); };
    EXPECT_EQ(facing(), "user");

    awaitTask(session->flipCamera());
    EXPECT_EQ(facing(), "environment");
    awaitTask(session->flipCamera());
    EXPECT_EQ(facing(), "user");

    awaitTask(session->switchCameraDevice(kBackCamera.deviceId));
    EXPECT_EQ(camera->settings.value(QStringLiteral("deviceId")), kBackCamera.deviceId);
    EXPECT_EQ(deviceSettings->get(QStringLiteral("voice_camera_device_id")), kBackCamera.deviceId);
    awaitTask(session->flipCamera());
    EXPECT_EQ(facing(), "user") << "the chosen camera's label says back";
    EXPECT_EQ(camera->settings.value(QStringLiteral("deviceId")).toString(), "");
    EXPECT_EQ(deviceSettings->get(QStringLiteral("voice_camera_device_id")), std::nullopt);
    EXPECT_EQ(session->liveCameraTrack(), camera) << "the same published track goes on";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(" | ").toStdString();
}

// The settings dialog's video tab while the camera is on in the room: its preview shows the
// published camera rather than capturing another, its picker moves that camera, and neither
// stopping the preview nor closing the dialog stops what the room sends.
TEST_F(VoiceDevicesTest, TheVideoTabShowsAndMovesTheLiveCameraAndLeavesItRunning) {
    grant(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak | 0x8000);
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    awaitTask(session->toggleCamera());
    const rtcweave::TrackPtr camera = session->liveCameraTrack();
    ASSERT_TRUE(camera) << notices.join(" | ").toStdString();

    QWidget window;
    window.resize(1100, 760);
    window.show();
    SettingsScreenArgs args;
    args.initialTab = SettingsTab::video;
    args.voice = voiceSettingsCallbacks(*session);
    QPointer<SettingsScreen> dialog = SettingsScreen::open(&window, std::move(args));
    SettingsVideoTab* tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return dialog && (tab = dialog->findChild<SettingsVideoTab*>()); }));
    auto* picker = tab->findChild<QComboBox*>("voice_camera_device");
    ASSERT_TRUE(waitUntil([&] { return picker->isEnabled(); }));

    tab->findChild<QPushButton*>("voice_camera_test")->click();
    ASSERT_TRUE(waitUntil([&] { return tab->previewOn(); }));
    EXPECT_TRUE(tab->previewIsLive());
    EXPECT_EQ(tab->previewStream(), session->liveCameraStream());

    const int back = picker->findData(kBackCamera.deviceId);
    picker->setCurrentIndex(back);
    emit picker->activated(back);
    EXPECT_TRUE(waitUntil([&] {
        return camera->settings.value(QStringLiteral("deviceId")) == kBackCamera.deviceId;
    }, 10000)) << "the published camera moves";
    EXPECT_EQ(deviceSettings->get(QStringLiteral("voice_camera_device_id")), kBackCamera.deviceId);

    tab->findChild<QPushButton*>("voice_camera_test")->click();
    EXPECT_FALSE(tab->previewOn());
    dialog->close();
    EXPECT_TRUE(waitUntil([&] { return !dialog; }));
    settle();
    EXPECT_TRUE(engine.localTrack(camera->id)) << "the room's camera goes on";
    EXPECT_TRUE(session->cameraEnabled());
    EXPECT_EQ(session->liveCameraTrack(), camera);
}

// In the room, the camera button held down while the camera is on lists the cameras, and the
// one chosen takes over the published camera and is remembered.
TEST_F(VoiceDevicesTest, HoldingTheRoomsCameraButtonMovesTheLiveCameraToTheChosenOne) {
    grant(belmiq::testing::kVoiceConnect | belmiq::testing::kVoiceSpeak | 0x8000);
    awaitTask(session->connectToVoice(channelMap(QStringLiteral("v1")), std::nullopt));
    awaitTask(session->toggleCamera());
    const rtcweave::TrackPtr camera = session->liveCameraTrack();
    ASSERT_TRUE(camera) << notices.join(" | ").toStdString();

    std::unique_ptr<QWidget> room(makeHomeVoiceRoom(HomeVoiceRoomSources{*session, nullptr, {}, std::nullopt},
                                                    Channel::fromJson(channelMap(QStringLiteral("v1"))), nullptr));
    room->resize(1280, 700);
    room->show();
    VoiceActionButton* button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        button = room->findChild<VoiceActionButton*>(QStringLiteral("voice_room_camera"));
        return button && button->isVisible() && button->look().fill == VoiceFill::accent;
    }));
    QStringList offered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->objectName() != u"voice_camera_picker")
            return;
        answer.stop();
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == kBackCamera.label)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    answer.start(5);
    QTest::mousePress(button, Qt::LeftButton);
    clock.advance(VoiceActionButton::kLongPressMs);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] {
        return camera->settings.value(QStringLiteral("deviceId")) == kBackCamera.deviceId;
    }, 10000)) << offered.join(" | ").toStdString();
    EXPECT_EQ(offered, (QStringList{l10n::tr(QStringLiteral("voice_default_device")), kFrontCamera.label,
                                    kBackCamera.label}));
    EXPECT_EQ(deviceSettings->get(QStringLiteral("voice_camera_device_id")), kBackCamera.deviceId);
    EXPECT_TRUE(session->cameraEnabled()) << "the hold is no press: the camera stays on";
    EXPECT_EQ(session->liveCameraTrack(), camera);
}

} // namespace
