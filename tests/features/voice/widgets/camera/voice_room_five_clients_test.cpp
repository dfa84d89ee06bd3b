#include "core/constants/app_colors.h"
#include "core/theme/theme_palette.h"
#include "core/utils/preferences.h"
#include "features/voice/widgets/home_voice_room.h"
#include "features/voice/widgets/voice_bubble_chart.h"
#include "features/voice/widgets/voice_channel_content.h"
#include "features/voice/widgets/voice_channel_view.h"
#include "rtcweave/native/gst_webrtc_engine.h"
#include "rtcweave/web_rtc.h"
#include "tests/features/voice/media_room_join.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// This area's tests run the WebRTC engine; the camera tiles test asks for the full unwinder.

namespace belmiq {
namespace {

using belmiq::devserver::Json;
using belmiq::testing::awaitTask;
using belmiq::testing::joinMediaRoom;
using belmiq::testing::waitUntil;

constexpr int kClients = 5;

// Five members of one voice channel on the devserver's media double, all in this process; the
// first one looks at the room.
class VoiceRoomFiveClientsTest : public ::testing::Test {
protected:
    VoiceRoomFiveClientsTest()
        : engine(rtcweave::native::EngineOptions{true, true, 440.0, "appsink", 200}) {
        rtcweave::WebRTC::resetForTesting();
    }
    ~VoiceRoomFiveClientsTest() override { rtcweave::WebRTC::resetForTesting(); }

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        Preferences::setInstance(&prefs);
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<RoomClient>());
            ids << joinMediaRoom(server, network, *clients.back(), QStringLiteral("member%1@example.com").arg(i));
        }
    }

    void TearDown() override {
        view.reset();
        // The views release their camera textures in the background.
        QCoreApplication::processEvents();
        for (const std::unique_ptr<RoomClient>& client : clients)
            client->disconnect();
        EXPECT_TRUE(waitUntil([this] { return engine.openPeerCount() == 0; }, 10000));
        Preferences::setInstance(nullptr);
    }

    // What the first member's voice room is handed, as the home screen builds it from the room.
    VoiceChannelInputs firstMembersRoom() const {
        const RoomClient* room = clients.front().get();
        VoiceChannelInputs in;
        in.channel = {{"id", "9"}, {"name", "lounge"}, {"type", "voice"}};
        in.isConnected = true;
        in.localIdentity = room->localParticipant().identity;
        in.participants = QList<RoomParticipant>{room->localParticipant()} + room->remoteParticipants();
        in.cameraStream = [room](const RoomParticipant& p) { return voiceRoomCameraStream(room, p); };
        return in;
    }

    // Every member still in the room sees the others (and nobody who left), with the camera of
    // `cameraOf` received.
    bool everyoneSeesEachOther(const QString& cameraOf) const {
        for (const std::unique_ptr<RoomClient>& client : clients) {
            if (client->state() != RoomConnectionState::connected)
                continue;
            int others = 0;
            for (const std::unique_ptr<RoomClient>& other : clients)
                others += other != client && other->state() == RoomConnectionState::connected;
            if (client->remoteParticipants().size() != others)
                return false;
            if (client->localParticipant().identity == cameraOf)
                continue;
            const RoomParticipant* seen = client->remoteParticipant(cameraOf);
            const RoomTrackPublication* camera = seen ? seen->track(RoomTrackSource::camera) : nullptr;
            if (!camera || !client->remoteTrack(cameraOf, camera->sid))
                return false;
        }
        return true;
    }

    VoiceBubble* bubble(const QString& identity) const {
        return view->findChild<VoiceBubble*>(QStringLiteral("bubble_") + identity);
    }

    rtcweave::native::GstWebRtcEngine engine;
    devserver::DevServer server;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    std::vector<std::unique_ptr<RoomClient>> clients;
    QStringList ids;
    std::unique_ptr<VoiceChannelView> view;
};

TEST_F(VoiceRoomFiveClientsTest, FiveMembersSeeEachOtherTheCameraSpeechAndALeave) {
    QElapsedTimer took;
    took.start();
    const QString eve = ids.last();
    awaitTask(clients.back()->setCameraEnabled(true, {{"targetWidth", 320}, {"targetHeight", 240}}));
    ASSERT_TRUE(waitUntil([&] { return everyoneSeesEachOther(eve); }, 20000))
        << "each member sees the other four and receives the camera";

    // The first member's room: five bubbles, the camera's picture (the colour bars' middle bar)
    // inside its member's bubble, the others' avatars.
    view = std::make_unique<VoiceChannelView>();
    view->resize(1000, 640);
    view->setInputs(firstMembersRoom());
    view->show();
    view->content().setMode(VoiceViewMode::bubbles);
    // The offscreen platform makes no window active, which would hold the chart still.
    view->content().bubbleChart()->setPaused(false);
    ASSERT_EQ(view->content().bubbleChart()->bubbles().size(), kClients);
    ASSERT_TRUE(bubble(eve));
    ASSERT_TRUE(waitUntil([&] { return bubble(eve)->showsCamera(); }, 10000));
    QColor middle;
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage drawn = bubble(eve)->grab().toImage();
            middle = drawn.pixelColor(bubble(eve)->circleCentre().toPoint());
            return middle.green() > 200 && middle.red() < 60 && middle.blue() < 60;
        },
        8000))
        << "the bubble's middle " << middle.name().toStdString();
    EXPECT_FALSE(bubble(ids[1])->showsCamera());

    // The media server says the fifth member speaks: everyone hears of it, and in the first
    // member's chart the speaker's bubble outgrows the rest.
    QNetworkRequest speakers(QUrl(server.url().toString() + "/_test/livekit/speakers"));
    speakers.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const Json body = {{"room", "channel_9"}, {"speakers", {{{"identity", eve.toStdString()}, {"level", 0.8}}}}};
    network.post(speakers, QByteArray::fromStdString(body.dump()))->setParent(&network);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const std::unique_ptr<RoomClient>& client : clients) {
                const RoomParticipant* seen = client->remoteParticipant(eve);
                if (client != clients.back() && !(seen && seen->speaking))
                    return false;
            }
            return true;
        },
        10000));
    view->setInputs(firstMembersRoom());
    ASSERT_TRUE(waitUntil(
        [&] {
            VoiceBubbleChart* chart = view->content().bubbleChart();
            return chart->radiusFor(eve) > chart->radiusFor(ids[1]) + 10;
        },
        10000));
    EXPECT_TRUE(bubble(eve)->facts().speaking);
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty()) {
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_five_bubbles.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black, true));
        view->setInputs(firstMembersRoom());
        waitUntil([] { return false; }, 300);
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_five_bubbles_light.png"));
        AppColors::setPalette(paletteFor(AppThemeType::black));
    }

    // The list: a tile for each of the five, the camera live in its own.
    view->content().setMode(VoiceViewMode::list);
    const QList<VoiceMemberItem*> tiles = view->content().items();
    ASSERT_EQ(tiles.size(), kClients);
    EXPECT_EQ(tiles.first()->shape(), VoiceMemberItem::Shape::tile);
    const auto evesTile = std::find_if(tiles.begin(), tiles.end(),
                                       [&](VoiceMemberItem* tile) { return tile->facts().identity == eve; });
    ASSERT_NE(evesTile, tiles.end());
    EXPECT_TRUE(waitUntil([&] { return (*evesTile)->showsCamera(); }, 10000));
    if (const QByteArray shots = qgetenv("BELMIQ_SHOTS_DIR"); !shots.isEmpty())
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/voice_room_five_tiles.png"));

    // One leaves: the other four see it, and the room shows four.
    clients[1]->disconnect();
    ASSERT_TRUE(waitUntil([&] { return everyoneSeesEachOther(eve); }, 10000)) << "the leave reaches everyone";
    view->content().setMode(VoiceViewMode::bubbles);
    view->setInputs(firstMembersRoom());
    EXPECT_EQ(view->content().bubbleChart()->bubbles().size(), kClients - 1);
    EXPECT_FALSE(bubble(ids[1]));
    std::printf("five members: joined, camera, speech and a leave in %lld ms\n", took.elapsed());
}

} // namespace
} // namespace belmiq
