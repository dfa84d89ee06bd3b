#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/preferences.h"
#include "features/voice/widgets/voice_action_row.h"
#include "features/voice/widgets/voice_channel_inputs.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/native/device_catalog.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/packages/rtcweave/native/engine_run.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;
using rtcweave::native::DeviceEntry;
using rtcweave::testing::runOnEngine;

namespace {

using l10n::tr;

// The items of the next menu of one name that opens, with "✓" after a checked one; the item
// of `wanted` is chosen, an empty `wanted` dismisses the menu. The menu runs its own event
// loop, so it is answered from a timer. With BELMIQ_SHOTS_DIR set, the open menu is saved as
// `shot`.
class MenuAnswer : public QObject {
public:
    MenuAnswer(QString name, QString wanted, QString shot = {})
        : _name(std::move(name))
        , _wanted(std::move(wanted))
        , _shot(std::move(shot)) {
        connect(&_poll, &QTimer::timeout, this, [this] { answer(); });
        _poll.start(5);
    }
    bool seen() const { return _seen; }
    QStringList offered() const { return _offered; }

private:
    void answer() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->objectName() != _name)
            return;
        _poll.stop();
        for (QAction* action : menu->actions()) {
            _offered << action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString());
            if (action->text() == _wanted)
                menu->setActiveAction(action);
        }
        _seen = true;
        if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty() && !_shot.isEmpty())
            menu->grab().save(QString::fromLocal8Bit(shots) + u'/' + _shot);
        QTest::keyClick(menu, _wanted.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    }

    QString _name, _wanted, _shot;
    QTimer _poll;
    bool _seen = false;
    QStringList _offered;
};

// The connected room over the engine with cameras of this test's making: one named, one
// without a label, one without an id, and a microphone.
class VoiceCameraPickerTest : public ::testing::Test {
protected:
    VoiceCameraPickerTest()
        : devices(std::make_shared<rtcweave::native::ScriptedDeviceCatalog>(QList<DeviceEntry>{
              {"cam-front", "videoinput", "Integrated Camera"},
              {"", "videoinput", "Nameless"},
              {"cam-usb", "videoinput", ""},
              {"mic-usb", "audioinput", "USB Headset"}}))
        , engine(rtcweave::native::EngineOptions{false, true, 440.0, "appsink", 1000, devices}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~VoiceCameraPickerTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        Clock::setInstance(&clock);
        Preferences::setInstance(&prefs);
        prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
        in.channel = {{"id", "v1"}, {"name", "lounge"}, {"type", "voice"}};
        in.isConnected = true;
        in.localIdentity = QStringLiteral("me");
        in.cameraEnabled = true;
        in.onToggleCamera = [this] { ran << QStringLiteral("camera"); };
        in.onToggleScreenShare = [this] { ran << QStringLiteral("share"); };
        in.onSelectCamera = [this](const QString& id) { ran << QStringLiteral("select ") + id; };
    }
    void TearDown() override {
        view.reset();
        Preferences::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    void showRoom(int width) {
        view = std::make_unique<VoiceChannelView>();
        view->resize(width, 700);
        view->setInputs(in);
        view->show();
        QCoreApplication::processEvents();
    }
    VoiceActionButton* shown(const char* name) const {
        for (auto* button : view->findChildren<VoiceActionButton*>(QString::fromLatin1(name)))
            if (button->isVisible())
                return button;
        return nullptr;
    }
    // Holds the button down for the long press and lets go.
    void hold(QWidget* button) {
        QTest::mousePress(button, Qt::LeftButton);
        clock.advance(VoiceActionButton::kLongPressMs);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    // What a long press on `button` offers, choosing `wanted`.
    QStringList pickAfterHolding(QWidget* button, const QString& wanted) {
        MenuAnswer answer(QStringLiteral("voice_camera_picker"), wanted);
        hold(button);
        EXPECT_TRUE(waitUntil([&] { return answer.seen(); }, 10000)) << "the picker opens";
        return answer.offered();
    }

    std::shared_ptr<rtcweave::native::ScriptedDeviceCatalog> devices;
    rtcweave::native::GstWebRtcEngine engine;
    ManualClock clock;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    VoiceChannelInputs in;
    QStringList ran;
    std::unique_ptr<VoiceChannelView> view;
};

const QStringList kCameras{QStringLiteral("Default"), QStringLiteral("Integrated Camera"), QStringLiteral("cam-usb")};

// Held down while the camera is on, the camera button lists the default and every camera with
// an id (by its label, else its id) and moves to the one chosen; the release is no click. A
// dismissed picker changes nothing; with the camera off a hold is a plain press.
TEST_F(VoiceCameraPickerTest, HoldingTheCameraButtonOffersTheCamerasWhileItIsOn) {
    showRoom(1280);
    VoiceActionButton* camera = shown("voice_room_camera");
    ASSERT_TRUE(camera);
    EXPECT_EQ(pickAfterHolding(camera, QStringLiteral("cam-usb")), kCameras);
    EXPECT_EQ(pickAfterHolding(camera, QStringLiteral("Default")), kCameras);
    EXPECT_EQ(pickAfterHolding(camera, QString()), kCameras);
    EXPECT_EQ(ran, (QStringList{"select cam-usb", "select "})) << "no toggle, nothing on a dismissal";

    ran.clear();
    in.cameraEnabled = false;
    view->setInputs(in);
    hold(camera);
    EXPECT_EQ(ran, QStringList{"camera"});

    ran.clear();
    in.cameraEnabled = true;
    in.canUseCamera = false;
    view->setInputs(in);
    hold(camera);
    EXPECT_TRUE(ran.isEmpty()) << "without the right the button does nothing";
}

// The narrow window's one video button: while the camera is on its menu ends with the switch,
// which opens the picker, and a long press opens the picker at once; with the camera off
// neither is there and a hold opens the menu.
TEST_F(VoiceCameraPickerTest, TheNarrowVideoButtonSwitchesCamerasWhileTheCameraIsOn) {
    showRoom(900);
    VoiceActionButton* video = shown("voice_room_video");
    ASSERT_TRUE(video);
    {
        MenuAnswer menu(QStringLiteral("voice_video_menu"), tr("voice_switch_camera"),
                        QStringLiteral("voice_video_menu_switch.png"));
        MenuAnswer picker(QStringLiteral("voice_camera_picker"), QStringLiteral("Integrated Camera"),
                          QStringLiteral("voice_camera_picker.png"));
        QTest::mouseClick(video, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return picker.seen(); }, 10000));
        EXPECT_EQ(menu.offered(), (QStringList{tr("voice_camera_settings") + QStringLiteral(" ✓"),
                                               tr("voice_share_screen"), tr("voice_switch_camera")}));
        EXPECT_EQ(picker.offered(), kCameras);
    }
    EXPECT_EQ(pickAfterHolding(video, QStringLiteral("cam-usb")), kCameras);
    EXPECT_EQ(ran, (QStringList{"select cam-front", "select cam-usb"}));

    ran.clear();
    in.cameraEnabled = false;
    view->setInputs(in);
    MenuAnswer menu(QStringLiteral("voice_video_menu"), QString());
    hold(video);
    ASSERT_TRUE(waitUntil([&] { return menu.seen(); }));
    EXPECT_EQ(menu.offered(), (QStringList{tr("voice_camera_settings"), tr("voice_share_screen")}));
    EXPECT_TRUE(ran.isEmpty());
}

// With the camera on and a share running, the narrow video button shows both signs and its
// menu mark: the row gives it the width it asks for.
TEST_F(VoiceCameraPickerTest, TheNarrowVideoButtonWidensForItsSecondSign) {
    in.cameraEnabled = false;
    showRoom(900);
    VoiceActionButton* video = shown("voice_room_video");
    ASSERT_TRUE(video);
    const int alone = video->sizeHint().width();
    for (const bool sharing : {false, true}) {
        in.cameraEnabled = true;
        in.screenSharing = sharing;
        view->setInputs(in);
        EXPECT_TRUE(waitUntil([&] { return video->width() == video->sizeHint().width(); }))
            << video->width() << " of " << video->sizeHint().width() << (sharing ? " sharing" : "");
    }
    EXPECT_GT(video->width(), alone) << "the share's sign beside the camera's";
}

// With no camera listed the picker does not open, and a hold still runs no toggle.
TEST_F(VoiceCameraPickerTest, WithoutACameraListedNothingOpens) {
    devices->setDevices({{"", "videoinput", "Nameless"}, {"mic-usb", "audioinput", "USB Headset"}});
    showRoom(1280);
    VoiceActionButton* camera = shown("voice_room_camera");
    ASSERT_TRUE(camera);
    MenuAnswer stray(QStringLiteral("voice_camera_picker"), QString());
    hold(camera);
    // The engine answers in order: once a later query is answered, so is the hold's.
    runOnEngine(rtcweave::MediaDeviceNative::instance().enumerateDevices());
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(stray.seen()) << stray.offered().join(" | ").toStdString();
    EXPECT_TRUE(ran.isEmpty());
}

// The share button held down while sharing opens the running share's menu, as its corner
// button does; the release is no click. Not sharing, a hold is a press.
TEST_F(VoiceCameraPickerTest, HoldingTheShareButtonWhileSharingOpensTheShareMenu) {
    in.screenSharing = true;
    in.onChangeScreenShareQuality = [this] { ran << QStringLiteral("quality"); };
    showRoom(1280);
    VoiceActionButton* share = shown("voice_room_share");
    ASSERT_TRUE(share);
    MenuAnswer menu(QStringLiteral("screen_share_menu_items"), tr("screen_share_quality"));
    hold(share);
    ASSERT_TRUE(waitUntil([&] { return menu.seen(); }));
    EXPECT_EQ(menu.offered(), (QStringList{tr("screen_share_quality"), tr("screen_share_stop")}));
    EXPECT_EQ(ran, QStringList{"quality"});

    ran.clear();
    in.screenSharing = false;
    view->setInputs(in);
    hold(share);
    EXPECT_EQ(ran, QStringList{"share"});
}

// A device list that cannot be read opens nothing either.
TEST(VoiceCameraPickerFailureTest, AFailingDeviceQueryOpensNothing) {
    rtcweave::WebRTC::resetForTesting();
    ManualClock clock;
    Clock::setInstance(&clock);
    DebugPrintCapture debug;
    VoiceChannelInputs in;
    in.isConnected = true;
    in.cameraEnabled = true;
    QStringList ran;
    in.onToggleCamera = [&] { ran << QStringLiteral("camera"); };
    in.onSelectCamera = [&](const QString& id) { ran << id; };
    VoiceActionRow row;
    row.resize(600, 64);
    row.setInputs(in, false);
    row.show();
    auto* camera = row.findChild<VoiceActionButton*>(QStringLiteral("voice_room_camera"));
    ASSERT_TRUE(camera);
    QTest::mousePress(camera, Qt::LeftButton);
    clock.advance(VoiceActionButton::kLongPressMs);
    QTest::mouseRelease(camera, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return debug.contains(QStringLiteral("[VOICE] camera picker")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(ran.isEmpty());
    Clock::setInstance(nullptr);
}

} // namespace
