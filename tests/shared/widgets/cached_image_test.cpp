/*
 * Checks which addresses keep their animation, how a first frame is shrunk while decoding, and how
 * ImageStore loads, caches and evicts pictures. Tests on the fixture name a picture on a local
 * server, build a request for that name and poll the store until the entry is ready or failed. The
 * server's hit counts then tell a download from an answer out of memory or disk. Loading is
 * asynchronous: a first image() call comes back empty, so the result can be read only after a
 * wait.
 */
#include "core/cache/image_disk_cache.h"
#include "core/config/app_mode_controller.h"
#include "core/utils/clock.h"
#include "core/utils/platform/server_origins.h"
#include "shared/widgets/cached_image.h"
#include "shared/widgets/still_image.h"
#include "tests/shared/widgets/picture_server.h"
#include "tests/support/case_name.h"
#include "tests/support/drip_server.h"
#include "tests/support/wait.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::PictureServer;
using belmiq::testing::waitUntil;

namespace {

struct CappedCase {
    const char* name;
    QString url;
    bool capped;
};

class CappedAnimatedImage : public ::testing::TestWithParam<CappedCase> {};

TEST_P(CappedAnimatedImage, LooksAtThePathOnly) {
    EXPECT_EQ(still_image::isCappedAnimatedImage(GetParam().url), GetParam().capped);
}

// Letter case and the query play no part: "B.ANIM.GIF?x=1" matches by the end of its path, while
// "b.png?f=x.anim.gif" has the suffix only behind the question mark. An address without scheme or
// host is still judged by how it ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, CappedAnimatedImage,
    ::testing::Values(CappedCase{"upper case with a query", "https://cdn.example/a/B.ANIM.GIF?x=1", true},
                      CappedCase{"a plain gif", "https://cdn.example/a/b.gif", false},
                      CappedCase{"the suffix only in the query", "https://cdn.example/b.png?f=x.anim.gif", false},
                      CappedCase{"not a URL", "folder/cat.anim.gif", true}),
    belmiq::testing::NamedCase{});

TEST(StillImage, AnimationIsKeptOnlyWhenAskedCappedOrSelfHosted) {
    EXPECT_TRUE(still_image::keepsAnimation("https://x/a.gif", true));
    EXPECT_FALSE(still_image::keepsAnimation("https://x/a.gif", false));
    EXPECT_TRUE(still_image::keepsAnimation("https://x/a.anim.gif", false));
    AppModeController::enterRivovur();
    EXPECT_TRUE(still_image::keepsAnimation("https://x/a.gif", false)) << "every image animates in self-hosted mode";
    // The mode is set through static calls and would outlast this test, so it is put back. The
    // checks above are EXPECTs, which lets this line run even when one of them fails.
    AppModeController::exitToCore();

    // The requests differ only in the animation flag. If the key left it out, whichever picture
    // loaded first would be shown for both.
    ImageRequest still{"https://x/a.gif", {}, {}, false, {}};
    ImageRequest moving{"https://x/a.gif", {}, {}, true, {}};
    EXPECT_NE(still.entryKey(), moving.entryKey()) << "a still picture and the moving one are separate entries";
}

// A 400x200 picture in a 100x100 bound is scaled by the smaller of 100/400 and 100/200, a quarter,
// which gives 100x50. Bytes that are no picture give a null image.
TEST(StillImage, DecodesOnceScaledDownToItsBound) {
    const QByteArray bytes = PictureServer::png(Qt::blue, QSize(400, 200));
    EXPECT_EQ(still_image::decodeFirstFrame(bytes, QSize(100, 100)).size(), QSize(100, 50));
    EXPECT_EQ(still_image::decodeFirstFrame(bytes, QSize(1000, 1000)).size(), QSize(400, 200)) << "never scaled up";
    EXPECT_TRUE(still_image::decodeFirstFrame("not a picture", {}).isNull());
}

class ImageStoreTest : public ::testing::Test {
protected:
    // Equal names and bounds give equal requests, so a test may build a request anew to ask about
    // an entry loaded earlier.
    ImageRequest requestFor(const QString& name, QSize bound = {}) {
        ImageRequest request;
        request.url = pictures.url(name);
        request.decodeBound = bound;
        return request;
    }
    // Each poll calls image() again: the first one starts the load, and later ones also count as a
    // use of the entry. The wait ends on a picture or a failure; a null result stands for a
    // failure or a timeout.
    QImage await(ImageStore& store, const ImageRequest& request) {
        std::optional<QImage> image;
        waitUntil([&] { return (image = store.image(request)) || store.state(request) == ImageState::failed; });
        return image.value_or(QImage());
    }

    // Googletest builds a new fixture for each test, so names such as "red" and their hit counts
    // do not carry over.
    PictureServer pictures;
};

QByteArray encoded(const char* format) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture from an address (avatars, emoji, message images) is decoded only when its bytes
// are PNG, JPEG, GIF or WebP, whatever its name says: the other decoders, SVG's above all, can
// cost seconds for a small picture.
TEST(ImageStoreFormats, OnlyThePictureFormatsOfTheWebAreDecodedFromAnAddress) {
    // Qt writes no GIF: one red pixel with a local table of four colours.
    const QByteArray gif = QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00"
                                      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x81"
                                      "\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00"
                                      "\x02\x02\x44\x01\x00\x3B",
                                      41);
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="red"/></svg>)";
    const struct {
        const char* name;
        QByteArray bytes;
        bool decoded;
    } cases[] = {
        {"png", encoded("PNG"), true},
        {"jpeg", encoded("JPEG"), true},
        {"gif", gif, true},
        {"webp", encoded("WEBP"), true},
        {"svg", svg, false},
        {"bmp", encoded("BMP"), false},
        {"tiff", encoded("TIFF"), false},
        {"ico", encoded("ICO"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // encoded() leaves the bytes empty when Qt has no writer for a format. Empty bytes would
        // fail to decode as well, and the refused formats would then pass without having been
        // tried.
        ASSERT_FALSE(c.bytes.isEmpty());
        const QByteArray bytes = c.bytes;
        // The loader passed in answers with the same bytes whatever the address, so no server is
        // involved and a difference between avatar.png and avatar.svg could come only from the
        // name.
        ImageStore store([bytes](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return bytes; });
        for (const char* shownAs : {"avatar.png", "avatar.svg"}) {
            ImageRequest request;
            request.url = QStringLiteral("https://cdn.example/") + QLatin1String(shownAs);
            store.image(request);
            ASSERT_TRUE(waitUntil([&] { return store.state(request) != ImageState::loading; }));
            EXPECT_EQ(store.state(request), c.decoded ? ImageState::ready : ImageState::failed) << shownAs;
        }
    }
}

// A server that sends a byte now and then keeps the transfer alive; the image still fails
// after a minute and frees its place.
TEST_F(ImageStoreTest, AnImageThatNeverFinishesFailsAfterAMinute) {
    ManualClock clock{QDateTime::currentDateTimeUtc()};
    Clock::setInstance(&clock);
    belmiq::testing::DripServer drip;
    server_origins::add(drip.url()); // the app's own server, which may sit on this machine
    ImageStore store;
    ImageRequest request;
    request.url = drip.url(QStringLiteral("/img/slow"));
    EXPECT_FALSE(store.image(request));
    // The clock moves only once the server has begun its answer, so that the minute runs out
    // during a transfer and not before one.
    ASSERT_TRUE(waitUntil([&] { return drip.answered() == 1; }));
    // The loop stops at 10, 20, 30, 40 and 50 seconds, with a byte sent at each. The advance after
    // it reaches 60, where the bytes received so far no longer help.
    for (int passed = 10; passed < 60; passed += 10) {
        clock.advance(10000);
        drip.drip();
        EXPECT_NE(store.state(request), ImageState::failed) << passed << " s";
    }
    clock.advance(10000);
    EXPECT_TRUE(waitUntil([&] { return store.state(request) == ImageState::failed; }));
    // Once a later image has arrived, the network thread has also freed the aborted transfer.
    pictures.pictures["red"] = PictureServer::png(Qt::red);
    EXPECT_FALSE(await(store, requestFor("red")).isNull());
    Clock::setInstance(nullptr);
}

TEST_F(ImageStoreTest, LoadsOnceAndAnnouncesTheArrival) {
    pictures.pictures["red"] = PictureServer::png(Qt::red, QSize(64, 32));
    ImageStore store;
    QSignalSpy ready(&store, &ImageStore::imageReady);
    const ImageRequest request = requestFor("red", QSize(16, 16));
    EXPECT_FALSE(store.image(request)) << "nothing in memory at first";
    EXPECT_FALSE(store.image(request));
    ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }));
    // The signal carries the entry key, which is what a listener compares with its own request.
    EXPECT_EQ(ready.at(0).at(0).toString(), request.entryKey());
    const auto image = store.image(request);
    ASSERT_TRUE(image);
    // 64x32 within 16x16 is scaled by a quarter to 16x8, so the pixel read at (4, 4) lies inside
    // the picture.
    EXPECT_EQ(image->size(), QSize(16, 8));
    EXPECT_EQ(image->pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(pictures.hits.value("red"), 1) << "asking twice while loading fetches once";
}

// The only worker of the pool is held busy: a downloaded picture then waits for it while the
// interface thread goes on, which it could not if the picture were decoded there.
TEST_F(ImageStoreTest, APictureIsDecodedOffTheInterfaceThread) {
    pictures.pictures["red"] = PictureServer::png(Qt::red, QSize(64, 32));
    QThreadPool& pool = *QThreadPool::globalInstance();
    // The pool is shared by the whole process, so its size is kept here to be restored at the end.
    const int workers = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    // A semaphore starts without permits, so the task below blocks its worker until release() is
    // called.
    QSemaphore busy;
    pool.start([&busy] { busy.acquire(); });
    // Runs on an early return from an ASSERT too. The release must come before waitForDone(),
    // which would otherwise wait for ever, and the wait must end before the semaphore goes,
    // because the task refers to it. On the normal path this is a second release, which only
    // leaves a spare permit.
    const auto freeThePool = qScopeGuard([&] {
        busy.release();
        pool.waitForDone();
        pool.setMaxThreadCount(workers);
    });

    ImageStore store;
    const ImageRequest request = requestFor("red");
    EXPECT_FALSE(store.image(request));
    ASSERT_TRUE(waitUntil([&] { return pictures.hits.value("red") == 1; }));
    // A hit shows that the request came in, not that its bytes are back. Without this pause the
    // state could be loading merely because the answer was still on its way.
    waitUntil([] { return false; }, 200); // the answer has been read
    EXPECT_EQ(store.state(request), ImageState::loading);

    busy.release();
    EXPECT_EQ(await(store, request).pixelColor(4, 4), QColor(Qt::red));
}

TEST_F(ImageStoreTest, AFailureIsRememberedUntilEvicted) {
    ImageStore store;
    QSignalSpy failed(&store, &ImageStore::imageFailed);
    const ImageRequest request = requestFor("missing");
    EXPECT_TRUE(await(store, request).isNull());
    EXPECT_EQ(failed.count(), 1);
    // Asking for a failed entry returns nothing and starts no new download, so the count stays at
    // 1. Only after evict() does the next request reach the server, which by then has the picture.
    EXPECT_FALSE(store.image(request));
    EXPECT_EQ(pictures.hits.value("missing"), 1);
    store.evict(request);
    pictures.pictures["missing"] = PictureServer::png(Qt::green);
    EXPECT_FALSE(await(store, request).isNull());
    EXPECT_EQ(pictures.hits.value("missing"), 2);
}

TEST_F(ImageStoreTest, KeepsWithinItsCountAndByteCaps) {
    for (const char* name : {"a", "b", "c"})
        pictures.pictures[name] = PictureServer::png(Qt::gray, QSize(10, 10)); // 400 bytes decoded
    // The limits are, in order, the number of images, the bytes they take in memory and the size
    // of one download. With an empty loader the store fetches from the server itself.
    ImageStore byCount({}, ImageStoreLimits{2, 1 << 20, 1 << 20});
    await(byCount, requestFor("a"));
    await(byCount, requestFor("b"));
    byCount.image(requestFor("a")); // a is now the most recently used
    await(byCount, requestFor("c"));
    EXPECT_EQ(byCount.imageCount(), 2);
    // The entry is looked up with state(), since image() would start loading b again.
    EXPECT_EQ(byCount.state(requestFor("b")), ImageState::absent) << "the least recently used goes first";
    EXPECT_EQ(byCount.state(requestFor("a")), ImageState::ready);

    // Each picture takes 10 x 10 x 4 = 400 bytes. Two make 800, a third would make 1200 and pass
    // the cap of 1000, so one has to go; the count limit of 100 plays no part.
    ImageStore byBytes({}, ImageStoreLimits{100, 1000, 1 << 20});
    for (const char* name : {"a", "b", "c"})
        await(byBytes, requestFor(name));
    EXPECT_EQ(byBytes.imageCount(), 2);
    EXPECT_LE(byBytes.memoryBytes(), 1000);
}

// A restart: the memory is empty, the disk cache of the last run is not, and nothing is
// downloaded again, whatever signature the address carries this time.
TEST_F(ImageStoreTest, AStartWithAWarmDiskCacheDownloadsNothing) {
    pictures.pictures["avatar"] = PictureServer::png(Qt::red, QSize(32, 32));
    QTemporaryDir folder;
    const auto signedRequest = [&](const QString& signature) {
        ImageRequest request = requestFor("avatar");
        request.url += "?X-Amz-Signature=" + signature;
        return request;
    };
    {
        // The inner scope ends the first store and its cache, so only the folder carries over. The
        // cache is declared before the store that holds a pointer to it and is therefore destroyed
        // after it.
        ImageDiskCache disk(folder.path());
        ImageStore firstRun;
        firstRun.setDiskCache(&disk);
        ASSERT_FALSE(await(firstRun, signedRequest("first")).isNull());
    }
    EXPECT_EQ(pictures.hits.value("avatar"), 1);

    ImageDiskCache disk(folder.path());
    ImageStore nextRun;
    nextRun.setDiskCache(&disk);
    const QImage again = await(nextRun, signedRequest("second"));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again.pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(pictures.hits.value("avatar"), 1);
}

TEST_F(ImageStoreTest, ADownloadOverTheLimitFails) {
    pictures.pictures["big"] = PictureServer::png(Qt::red, QSize(200, 200));
    // Decoded, the picture would take 200 x 200 x 4 = 160000 bytes, well within the memory cap of
    // 1048576, so only the 64 byte download limit can make it fail.
    ImageStore store({}, ImageStoreLimits{10, 1 << 20, 64});
    EXPECT_TRUE(await(store, requestFor("big")).isNull());
    EXPECT_EQ(store.state(requestFor("big")), ImageState::failed);
}

} // namespace
