/*
 * Drives VideoThumbnails without real video: a factory installed for each test hands out fake
 * players that become ready only when the test emits the signal. Each fake registers itself in the
 * fixture's list of weak pointers, so a test can reach a player it did not create and count both
 * those made and those still existing. One test follows players through preparing, eviction and
 * playing; the other follows poster addresses through sharing, success and failure. The factory
 * has to be in place before the first frame is asked for.
 */
#include "core/utils/debug_print.h"
#include "shared/widgets/fullscreen_video_viewer.h"
#include "shared/widgets/video_thumbnails.h"
#include "tests/core/services/endpoints_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

// A player that is ready when the test says so.
class StillVideo : public VideoBackend {
public:
    // An entry turns null when its player is deleted but stays in the list, so size() counts the
    // players ever made.
    explicit StillVideo(QList<QPointer<StillVideo>>& made) { made.append(this); }
    void setSource(const QUrl& source) override { this->source = source; }
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    void setVolume(double volume) override { this->volume = volume; }
    bool isPlaying() const override { return false; }
    qint64 positionMs() const override { return 0; }
    qint64 durationMs() const override { return 1000; }
    QImage frame() const override {
        QImage image(16, 9, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        return image;
    }
    QUrl source;
    // Starts outside the range of a volume, so a 0 seen later proves that it was set.
    double volume = -1;
};

class VideoThumbnailsTest : public belmiq::testing::EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        VideoBackend::setFactory([this] { return std::make_unique<StillVideo>(players); });
    }
    void TearDown() override {
        // The factory captures this fixture and must not outlive it.
        VideoBackend::setFactory({});
        EndpointsTest::TearDown();
    }
    int alive() const {
        return int(std::count_if(players.begin(), players.end(),
                                 [](const QPointer<StillVideo>& p) { return !p.isNull(); }));
    }

    QList<QPointer<StillVideo>> players;
    VideoThumbnails thumbnails{config};
};

TEST_F(VideoThumbnailsTest, AtMostTwoFirstFramePlayersLiveAndAPlayingOneIsNeverReleased) {
    EXPECT_FALSE(thumbnails.liveFrame("https://v.example/a.mp4")) << "the first ask prepares the player";
    ASSERT_EQ(players.size(), 1);
    EXPECT_EQ(players[0]->volume, 0) << "muted";
    emit players[0]->ready();
    EXPECT_TRUE(thumbnails.liveFrame("https://v.example/a.mp4"));
    thumbnails.liveFrame("https://v.example/b.mp4");
    EXPECT_EQ(thumbnails.liveOrder(), QStringList({"https://v.example/a.mp4", "https://v.example/b.mp4"}));

    QSignalSpy changed(&thumbnails, &VideoThumbnails::changed);
    thumbnails.liveFrame("https://v.example/c.mp4");
    EXPECT_EQ(thumbnails.liveOrder(), QStringList({"https://v.example/b.mp4", "https://v.example/c.mp4"}));
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toString(), "https://v.example/a.mp4")
        << "the oldest goes back to its placeholder";
    // No event loop runs here, so players handed to deleteLater() go only once their events are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alive(), 2);
    EXPECT_FALSE(thumbnails.liveFrame("https://v.example/a.mp4"))
        << "an evicted one does not start again by itself";
    EXPECT_EQ(players.size(), 3);

    // A playing one leaves the order but keeps its player.
    thumbnails.setPlaying("https://v.example/b.mp4", true);
    thumbnails.liveFrame("https://v.example/d.mp4");
    thumbnails.liveFrame("https://v.example/e.mp4");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With b out of the order, d joins c, and then e pushes c out. Of five players made, b, d and
    // e remain.
    EXPECT_EQ(thumbnails.liveOrder(), QStringList({"https://v.example/d.mp4", "https://v.example/e.mp4"}));
    EXPECT_EQ(alive(), 3) << "two live ones and the playing one";
}

TEST_F(VideoThumbnailsTest, ADirectMessagePosterIsPresignedOncePerKey) {
    initEndpoints();
    signIn();
    server->account().objects.put("dm/clip.mp4.jpg", "jpeg", "image/jpeg");
    auto first = thumbnails.dmPosterUrl("dm/clip.mp4");
    // Asked before the first answer is awaited, so the two requests overlap.
    auto second = thumbnails.dmPosterUrl("dm/clip.mp4");
    const std::optional<QString> a = awaitTask(std::move(first));
    const std::optional<QString> b = awaitTask(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->startsWith("/files/dm/clip.mp4.jpg?sig="));
    EXPECT_EQ(awaitTask(thumbnails.dmPosterUrl("dm/clip.mp4")), a);
    // One request serves the overlapping pair and the later call. It is counted before the failing
    // key below, which would add its own.
    EXPECT_EQ(server->api().requestCount("GET /uploads/presign"), 1);

    DebugPrintCapture log;
    EXPECT_EQ(awaitTask(thumbnails.dmPosterUrl("dm/none.mp4")), std::nullopt);
    EXPECT_TRUE(thumbnails.isPosterMissing("dm/none.mp4.jpg"));
    EXPECT_TRUE(log.contains("[VideoThumbnail] dm poster presign error key=dm/none.mp4.jpg err="));
    // The flag decides whether the given key or the whole address names the cached poster.
    EXPECT_EQ(VideoThumbnails::posterCacheKey("https://v.example/a.mp4", QString("k1"), true), "k1.jpg");
    EXPECT_EQ(VideoThumbnails::posterCacheKey("https://v.example/a.mp4", QString("k1"), false),
              "https://v.example/a.mp4.jpg");
}

} // namespace
