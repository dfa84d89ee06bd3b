#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "core/utils/preferences.h"
#include "features/voice/widgets/voice_camera_view.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "rtcweave/media_device_native.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/packages/rtcweave/native/engine_run.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;
using rtcweave::testing::runOnEngine;

namespace {

bool nearColour(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 32 && std::abs(actual.green() - expected.green()) < 32 &&
           std::abs(actual.blue() - expected.blue()) < 32;
}

RoomParticipant cameraParticipant(const QString& identity, bool camera, bool share = false) {
    RoomParticipant p;
    p.sid = QStringLiteral("PA_") + identity;
    p.identity = identity;
    p.name = identity;
    if (camera) {
        RoomTrackPublication publication;
        publication.sid = QStringLiteral("TR_") + identity;
        publication.source = RoomTrackSource::camera;
        p.tracks << publication;
    }
    if (share) {
        RoomTrackPublication publication;
        publication.sid = QStringLiteral("TS_") + identity;
        publication.source = RoomTrackSource::screenShare;
        p.tracks << publication;
    }
    return p;
}

// A room whose member's camera is the engine's test pattern (the colour bars).
class VoiceCameraTilesTest : public ::testing::Test {
protected:
    // The engine's test camera starts a GStreamer pipeline; on a loaded machine its first
    // decoded frame can take far longer than on a quiet one.
    static constexpr int kFirstFrameMs = 60000;

    VoiceCameraTilesTest()
        : engine(rtcweave::native::EngineOptions{false, true, 440.0, "appsink", 200}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~VoiceCameraTilesTest() override {
        view.reset();
        // The tiles release their textures in the background.
        QCoreApplication::processEvents();
        if (camera) {
            for (const rtcweave::TrackPtr& track : camera->getTracks())
                runOnEngine(track->stop());
            runOnEngine(camera->dispose());
        }
        rtcweave::WebRTC::resetForTesting();
    }
    void SetUp() override {
        Preferences::setInstance(&prefs);
        prefs.setString(QStringLiteral("voiceViewMode"), QStringLiteral("list"));
        camera = runOnEngine(rtcweave::MediaDeviceNative::instance().getUserMedia(
            {{"audio", false}, {"video", QVariantMap{{"targetWidth", 320}, {"targetHeight", 240}}}}));
        in.channel = {{"id", "v1"}, {"name", "lounge"}, {"type", "voice"}};
        in.isConnected = true;
        in.localIdentity = QStringLiteral("me");
        in.participants = {cameraParticipant("me", false), cameraParticipant("ann", true)};
        in.cameraStream = [this](const RoomParticipant& p) {
            return p.identity == u"ann" ? camera : nullptr;
        };
    }
    void TearDown() override { Preferences::setInstance(nullptr); }
    void showRoom() {
        view = std::make_unique<VoiceChannelView>();
        view->resize(1280, 700);
        view->setInputs(in);
        view->show();
        QCoreApplication::processEvents();
    }
    VoiceMemberItem* tile(const QString& identity) const {
        for (VoiceMemberItem* item : view->content().items())
            if (item->facts().identity == identity)
                return item;
        return nullptr;
    }

    rtcweave::native::GstWebRtcEngine engine;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    rtcweave::StreamPtr camera;
    VoiceChannelInputs in;
    std::unique_ptr<VoiceChannelView> view;
};

TEST_F(VoiceCameraTilesTest, AMembersCameraTileShowsTheLivePictureUnderItsLabel) {
    showRoom();
    VoiceMemberItem* ann = tile(QStringLiteral("ann"));
    ASSERT_TRUE(ann);
    ASSERT_EQ(ann->shape(), VoiceMemberItem::Shape::tile);
    EXPECT_FALSE(tile(QStringLiteral("me"))->camera()) << "no camera, the avatar";
    ASSERT_TRUE(waitUntil([&] { return ann->showsCamera(); }, kFirstFrameMs));
    // The colour bars fill the tile: its middle is the middle (green) bar, its left edge white.
    QImage drawn;
    ASSERT_TRUE(waitUntil(
        [&] {
            drawn = ann->grab().toImage();
            return nearColour(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(0, 255, 0));
        },
        kFirstFrameMs))
        << "middle pixel " << drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).name().toStdString();
    EXPECT_TRUE(nearColour(drawn.pixelColor(12, drawn.height() / 3), QColor(255, 255, 255)))
        << drawn.pixelColor(12, drawn.height() / 3).name().toStdString();
    // The name label stays above the picture.
    EXPECT_FALSE(nearColour(drawn.pixelColor(30, drawn.height() - 4 - 8 - 11), QColor(255, 255, 0)));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_camera_tile.png"));

    // The same stream on a rebuild keeps the picture; a camera turned off gives the avatar back.
    VoiceCameraView* shown = ann->camera();
    view->setInputs(in);
    EXPECT_EQ(ann->camera(), shown);
    in.participants[1] = cameraParticipant("ann", false);
    in.participants[0] = cameraParticipant("me", true);
    in.cameraEnabled = true;
    view->setInputs(in);
    QCoreApplication::processEvents();
    ASSERT_TRUE(tile(QStringLiteral("ann")));
    EXPECT_FALSE(tile(QStringLiteral("ann"))->camera());
}

// Beside a share the members stand in a list; a member whose camera is on shows it as the row's
// round thumbnail, the others their avatars; once the camera is off the avatar comes back.
TEST_F(VoiceCameraTilesTest, BesideAShareARowsThumbnailIsTheLiveCamera) {
    in.participants << cameraParticipant("bob", false, true);
    showRoom();
    VoiceMemberItem* ann = tile(QStringLiteral("ann"));
    ASSERT_TRUE(ann);
    ASSERT_EQ(ann->shape(), VoiceMemberItem::Shape::row) << "a share turns the tiles into the member list";
    EXPECT_FALSE(tile(QStringLiteral("bob"))->camera());
    ASSERT_TRUE(waitUntil([&] { return ann->showsCamera(); }, kFirstFrameMs));
    // The thumbnail is the 40 px circle at the row's start: its middle the colour bars' middle bar,
    // the corners of its square the row's own.
    const QPoint middle = ann->camera()->geometry().center();
    EXPECT_EQ(ann->camera()->size(), QSize(40, 40));
    QImage drawn;
    ASSERT_TRUE(waitUntil(
        [&] {
            drawn = ann->grab().toImage();
            return nearColour(drawn.pixelColor(middle), QColor(0, 255, 0));
        },
        kFirstFrameMs))
        << "thumbnail middle " << drawn.pixelColor(middle).name().toStdString();
    const QRect circle = ann->camera()->geometry();
    const QColor edge = drawn.pixelColor(circle.left() + 3, circle.center().y());
    EXPECT_FALSE(nearColour(drawn.pixelColor(circle.topLeft() + QPoint(1, 1)), edge)) << "cut to the circle";
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_camera_thumbnail.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black, true));
        view->setInputs(in);
        waitUntil([] { return false; }, 300);
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_camera_thumbnail_light.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }

    in.participants[1] = cameraParticipant("ann", false);
    view->setInputs(in);
    EXPECT_FALSE(tile(QStringLiteral("ann"))->camera()) << "the camera off: the avatar";
}

} // namespace
