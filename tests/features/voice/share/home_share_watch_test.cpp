#include "core/livekit/belmiq_voice_client.h"
#include "features/channels/widgets/channel_list_model.h"
#include "features/channels/widgets/channel_list_view.h"
#include "features/channels/widgets/channel_row_delegate.h"
#include "features/channels/widgets/channel_rows_view.h"
#include "features/voice/services/share/screen_share_session.h"
#include "features/voice/services/share/screen_share_watcher.h"
#include "features/voice/services/voice_session.h"
#include "features/voice/widgets/share/screen_share_fullscreen.h"
#include "features/voice/widgets/share/screen_share_renderer.h"
#include "features/voice/widgets/share/screen_share_volume_dialog.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/home/screens/signed_in_voice_home_fixture.h"
#include "tests/features/voice/media_room_join.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <cstdio>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::joinMediaRoom;
using belmiq::testing::waitUntil;

namespace {

// The home screen over rooms that carry media, beside another member who shares the engine's
// test pattern into the voice channel's room of the media-room double.
class HomeShareWatchTest : public belmiq::testing::SignedInVoiceHomeTest {
protected:
    HomeShareWatchTest()
        : engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink"}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~HomeShareWatchTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        SignedInVoiceHomeTest::SetUp();
        BelmiqVoiceClient::instance().setRoomOptions({});
        // The wish to watch lasts 20 s from the click, and a loaded machine can take longer to
        // join and carry the share; the case waits for the share itself instead.
        VoiceSession::instance().setPendingWatchWindowForTesting(kJoinMs + kShareArrivalMs);
    }
    void TearDown() override {
        VoiceSession::instance().setPendingWatchWindowForTesting(0);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<ScreenShareFullscreen*>(window))
                window->close();
        share.reset();
        sharerRoom.disconnect();
        SignedInVoiceHomeTest::TearDown();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
    }

    // The other member joins the channel's room; the channel's presence already lists them as
    // sharing (the announcement runs ahead of the picture).
    void joinAnotherMember() {
        sharerId = joinMediaRoom(coreServer(), network, sharerRoom, QStringLiteral("sharer@example.com"),
                                 QStringLiteral("channel_v9"), QStringLiteral("Sharer"));
        ASSERT_FALSE(sharerId.isEmpty());
        // Seated as by its last ping just now, so the server's sweep keeps it for the case.
        coreServer().community().voice.seats.insert(sharerId, {QStringLiteral("v9"),
                                                               {{"user_id", sharerId.toStdString()},
                                                                {"username", "Sharer"},
                                                                {"mic_enabled", true},
                                                                {"screen_sharing", true}},
                                                               nullptr,
                                                               QDateTime::currentMSecsSinceEpoch()});
    }
    // The member's share of the engine's test pattern, without sound.
    void startTheirShare() {
        ScreenShareHooks hooks;
        hooks.room = [this] { return &sharerRoom; };
        hooks.mayStream = [] { return true; };
        hooks.voiceState = [](bool) {};
        hooks.notice = [this](const QString& text) { notices << text; };
        hooks.started = [] {};
        hooks.loadOptions = []() -> QCoro::Task<ScreenShareOptions> {
            ScreenShareOptions options;
            options.shareSound = false;
            co_return options;
        };
        hooks.saveOptions = [](ScreenShareOptions) -> QCoro::Task<bool> { co_return true; };
        share = std::make_unique<ScreenShareSession>(std::move(hooks));
        awaitTask(share->toggle());
        ASSERT_TRUE(share->sharing()) << notices.join(u'\n').toStdString();
    }

    // The home screen shows the sharing member's line under the channel; its share mark joins.
    void joinByTheShareMark() {
        ASSERT_TRUE(showHome());
        const QString key = QStringLiteral("member:v9:") + sharerId;
        auto* column = gate->findChild<ChannelListView*>();
        std::optional<QRect> mark;
        ASSERT_TRUE(waitUntil([&] {
            if (!column)
                return false;
            for (const ChannelListRow& row : column->rows().rowsModel().rows())
                if (row.key == key)
                    mark = column->rows().delegate().buttonsOf(row, column->rows().rowRect(key)).watch;
            return mark.has_value();
        })) << "the sharing member's line carries the share mark";
        QTest::mouseClick(column->rows().viewport(), Qt::LeftButton, {}, mark->center());
        VoiceSession& voice = VoiceSession::instance();
        ASSERT_TRUE(waitUntil([&] { return voice.isConnected() && !voice.isJoining(); }, kJoinMs));
    }
    // The viewer's picture once its frames arrive.
    static ScreenShareRenderer* playingPicture(ScreenShareFullscreen& viewer) {
        ScreenShareRenderer* picture = nullptr;
        waitUntil(
            [&] {
                picture = nullptr;
                for (ScreenShareRenderer* shown : viewer.findChildren<ScreenShareRenderer*>())
                    if (shown->isVisible() && shown->renderer()->value().width > 0)
                        picture = shown;
                return picture != nullptr;
            },
            30000);
        return picture;
    }

    static ScreenShareFullscreen* openViewer() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* viewer = qobject_cast<ScreenShareFullscreen*>(window); viewer && viewer->isVisible())
                return viewer;
        return nullptr;
    }

    // How long the join may take here, and then the share to reach the room.
    static constexpr int kJoinMs = 60000;
    static constexpr int kShareArrivalMs = 90000;

    rtcweave::native::GstWebRtcEngine engine;
    QNetworkAccessManager network;
    RoomClient sharerRoom;
    QString sharerId;
    std::unique_ptr<ScreenShareSession> share;
    QStringList notices;
};

// The share mark on the sharing member's line joins the channel with the user's microphone; the
// member's share that arrives after the join opens on the full-screen viewer by itself.
TEST_F(HomeShareWatchTest, TheShareMarkJoinsAndTheShareArrivingLaterOpensFullScreen) {
    joinAnotherMember();
    ASSERT_NO_FATAL_FAILURE(joinByTheShareMark());
    VoiceSession& voice = VoiceSession::instance();
    EXPECT_EQ(voice.channelId(), QStringLiteral("v9"));
    ASSERT_TRUE(voice.room()->localParticipant().track(RoomTrackSource::microphone)) << "the microphone went out";
    EXPECT_EQ(voice.pendingWatch(), sharerId) << "no share yet: the wish waits";
    EXPECT_FALSE(openViewer());

    QElapsedTimer sinceShare;
    sinceShare.start();
    startTheirShare();
    const RoomParticipant* sharer = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            sharer = voice.room()->remoteParticipant(sharerId);
            const RoomTrackPublication* track =
                sharer ? sharer->track(RoomTrackSource::screenShare) : nullptr;
            return track && ScreenShareSession::shareStream(*voice.room(), sharerId, track->sid, nullptr);
        },
        kShareArrivalMs))
        << "the member's share reaches the room";
    ScreenShareFullscreen* viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (viewer = openViewer()) != nullptr; }))
        << "pending watch: " << voice.pendingWatch().toStdString();
    const qint64 shareToViewerMs = sinceShare.elapsed();
    EXPECT_TRUE(voice.pendingWatch().isEmpty());
    EXPECT_EQ(viewer->findChild<QLabel*>(QStringLiteral("screen_share_fullscreen_title"))->text(),
              QStringLiteral("Sharer"));
    auto* picture = viewer->findChild<ScreenShareRenderer*>();
    ASSERT_TRUE(picture);
    const auto shared =
        ScreenShareSession::shareStream(*voice.room(), sharerId, sharer->track(RoomTrackSource::screenShare)->sid, nullptr);
    ASSERT_TRUE(shared && picture->stream());
    EXPECT_EQ(picture->stream()->id, shared->id) << "the viewer shows the member's share";
    EXPECT_EQ(picture->stream()->videoTracks.first()->id, shared->videoTracks.first()->id);
    ASSERT_TRUE(waitUntil([&] { return picture->renderer()->value().width > 0; }, 30000))
        << "the share's frames reach the viewer";
    std::printf("[share] a share started after the join: full-screen viewer after %lld ms, its first picture "
                "after %lld ms\n",
                static_cast<long long>(shareToViewerMs), static_cast<long long>(sinceShare.elapsed()));
    EXPECT_EQ(QSize(int(picture->renderer()->value().width), int(picture->renderer()->value().height)),
              QSize(1280, 720));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        viewer->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/home_share_watch_viewer.png"));
}

} // namespace

namespace {

// The viewer follows the member's share: when it stops, the page stays open saying so and
// measures nothing, and a right click anywhere on it asks for the share's loudness.
TEST_F(HomeShareWatchTest, AStoppedShareLeavesTheViewerOpenSayingSo) {
    joinAnotherMember();
    ASSERT_NO_FATAL_FAILURE(startTheirShare());
    ASSERT_NO_FATAL_FAILURE(joinByTheShareMark());
    ScreenShareFullscreen* viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (viewer = openViewer()) != nullptr; }, kShareArrivalMs));
    ASSERT_TRUE(playingPicture(*viewer));
    ASSERT_TRUE(waitUntil([&] { return viewer->watcher()->status().has_value(); }, 10000))
        << "the share is measured";
    QWidget* noShare = viewer->findChild<QWidget*>(QStringLiteral("screen_share_no_longer_sharing"));
    ASSERT_TRUE(noShare);
    EXPECT_FALSE(noShare->isVisible());

    awaitTask(share->toggle());
    ASSERT_FALSE(share->sharing());
    EXPECT_TRUE(waitUntil([&] { return noShare->isVisible(); }, 30000)) << "the page says the share ended";
    EXPECT_FALSE(viewer->watcher()->status()) << "and measures nothing";
    EXPECT_FALSE(viewer->watcher()->trackSid());
    for (ScreenShareRenderer* picture : viewer->findChildren<ScreenShareRenderer*>())
        EXPECT_FALSE(picture->isVisible()) << "the last frame of the ended share is not left standing";
    EXPECT_TRUE(viewer->isVisible()) << "it stays open until the user closes it";
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        viewer->grab().save(QString::fromLocal8Bit(shots) +
                            QStringLiteral("/home_share_viewer_no_longer_sharing.png"));

    // The share's loudness: a right click anywhere on the page asks for it, and a plain click
    // does only on a narrow window.
    const auto volumeDialog = []() -> QWidget* {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<ScreenShareVolumeDialog*>(window) && window->isVisible())
                return window;
        return nullptr;
    };
    struct Click {
        int width;
        Qt::MouseButton button;
        bool opens;
    };
    viewer->showNormal();
    for (const Click& c : {Click{1280, Qt::LeftButton, false}, Click{1280, Qt::RightButton, true},
                           Click{900, Qt::LeftButton, true}, Click{900, Qt::RightButton, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 px, button %2").arg(c.width).arg(int(c.button)).toStdString());
        viewer->resize(c.width, 720);
        ASSERT_TRUE(waitUntil([&] { return viewer->width() == c.width; }));
        QTest::mouseClick(viewer, c.button, {}, viewer->rect().center());
        if (!c.opens) {
            EXPECT_FALSE(waitUntil([&] { return volumeDialog() != nullptr; }, 500));
            continue;
        }
        QWidget* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = volumeDialog()) != nullptr; }));
        dialog->close();
        ASSERT_TRUE(waitUntil([&] { return volumeDialog() == nullptr; }));
    }
}

} // namespace
