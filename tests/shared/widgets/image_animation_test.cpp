/*
 * Checks how animated and still pictures are decoded, timed and limited. Small GIFs and a PNG made
 * of bare headers are built in memory and passed inside the request; the test then waits for the
 * store to settle and reads its state. A manual clock installed for each store test moves the
 * timeline, so frames change by exact steps. The last tests call the decoder directly with lowered
 * limits to hit each cap at its boundary.
 */
#include "core/utils/clock.h"
#include "shared/widgets/cached_image.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/wait.h"

#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::animatedGif;
using belmiq::testing::waitUntil;

namespace {

// The CRC-32 that PNG uses, bit by bit with the reflected polynomial. Subtracting the low bit from
// zero gives a mask of all ones or all zeros, so the polynomial is applied without a branch. For
// the four bytes IEND the result is 0xAE426082.
quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast stops a signed char from extending its sign into the upper 24 bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The header of a PNG of `size` with no pixel data: enough to be asked its size.
QByteArray pngHeaderOnly(QSize size) {
    // A chunk is a big-endian length, a type, the data and a checksum. The length counts the data
    // alone, while the checksum covers type and data, so an empty IEND takes 12 bytes with a
    // length of 0.
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = QByteArray(type, 4) + data;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(pngCrc(body), crc.data());
        return out + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(size.width()), header.data());
    qToBigEndian<quint32>(quint32(size.height()), header.data() + 4);
    // Eight bits a channel and colour type 6, which is RGBA. The last three bytes stay 0: standard
    // compression and filtering, no interlacing.
    header[8] = 8;
    header[9] = 6;
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IEND", {});
}

class ImageAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The clock is a member of the fixture, so the global pointer to it is cleared before it is
    // destroyed.
    void TearDown() override { Clock::setInstance(nullptr); }

    // The name serves as both address and cache key, so requests under different names do not
    // share an entry.
    ImageRequest request(const QString& name, const QByteArray& bytes) {
        ImageRequest made;
        made.url = name;
        made.cacheKey = name;
        made.bytes = bytes;
        made.animate = true;
        made.decodeBound = QSize(640, 640);
        return made;
    }
    // Failure ends the wait as well as success, so a refused picture is seen at once and not as a
    // timeout. Callers check afterwards which of the two it was.
    bool settled(const ImageRequest& asked) {
        return waitUntil([&] {
            return store.state(asked) == ImageState::ready || store.state(asked) == ImageState::failed;
        });
    }

    // Declared before the store so that it outlives it: members are destroyed in reverse order.
    ManualClock clock;
    ImageStore store{[](QUrl, qint64) -> QCoro::Task<QByteArray> { co_return QByteArray(); }};
};

TEST_F(ImageAnimationTest, AGifPlaysOnOneTimelineWhilePaintedAndItsClockStopsWhenNothingPaintsIt) {
    const ImageRequest gif = request("party.gif", animatedGif(3, {Qt::red, Qt::green, Qt::blue}, 10));
    // The first request finds nothing ready and sets the decoding off.
    EXPECT_FALSE(store.image(gif));
    ASSERT_TRUE(settled(gif));
    ASSERT_EQ(store.state(gif), ImageState::ready);
    QSignalSpy advanced(&store, &ImageStore::framesAdvanced);
    // Asking for the image is what counts as painting, so each call also keeps the animation
    // alive.
    const auto colourNow = [&] { return store.image(gif)->pixelColor(0, 0); };
    // The timeline runs on the monotonic clock: frame i shows from i x 100 ms in each 300 ms loop.
    clock.advance(300 - clock.monotonicMs() % 300);
    // The advance above lands on the start of a loop: from 1,250 ms the remainder is 50, so 250
    // more gives 1,500 and frame 0.
    EXPECT_EQ(colourNow(), QColor(Qt::red));
    clock.advance(100);
    EXPECT_EQ(colourNow(), QColor(Qt::green));
    clock.advance(100);
    EXPECT_EQ(colourNow(), QColor(Qt::blue));
    EXPECT_TRUE(store.isAnimating());
    EXPECT_GT(advanced.size(), 0);

    clock.advance(1100);
    EXPECT_FALSE(store.isAnimating()) << "nothing painted it for a second";
    const qsizetype ticks = advanced.size();
    clock.advance(500);
    EXPECT_EQ(advanced.size(), ticks);

    ImageRequest still = gif;
    still.animate = false;
    ASSERT_TRUE(store.image(still) || settled(still));
    EXPECT_FALSE(store.isAnimating()) << "a still request of the same GIF is its first frame only";
}

TEST_F(ImageAnimationTest, PicturesPastTheDecodeLimitsFailInsteadOfFillingMemory) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool stillFails; // asked still, only the first frame is decoded
    };
    const QList<Case> cases = {
        {"a 20,000 x 20,000 PNG", pngHeaderOnly(QSize(20000, 20000)), true},
        {"a GIF of 3,000 frames", animatedGif(3000, {Qt::red, Qt::green}, 2), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const bool animate : {true, false}) {
            // The flag is part of the name, so the still request cannot be answered from the
            // animated one's entry.
            ImageRequest asked = request(QStringLiteral("%1-%2.gif").arg(test.name).arg(animate), test.bytes);
            asked.animate = animate;
            EXPECT_FALSE(store.image(asked)) << "never decoded on the interface thread";
            ASSERT_TRUE(settled(asked));
            EXPECT_EQ(store.state(asked), animate || test.stillFails ? ImageState::failed : ImageState::ready)
                << animate;
        }
    }
    // Four bytes are one 32-bit pixel, so the pictures that failed must not be counted.
    EXPECT_LE(store.memoryBytes(), 4) << "at most the still first frame of the long GIF";
    EXPECT_LE(store.memoryBytes(), ImageStoreLimits{}.maxBytes);
}

TEST(ImageAnimationLimits, FramesAndTheirBytesCountAgainstTheCaps) {
    ImageStoreLimits limits;
    limits.maxAnimationFrames = 10;
    EXPECT_FALSE(decodeAnimation(animatedGif(11, {Qt::red}, 5), {}, limits));
    const std::optional<DecodedAnimation> ten = decodeAnimation(animatedGif(10, {Qt::red}, 1), {}, limits);
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->frames.size(), 10);
    EXPECT_EQ(ten->delaysMs.first(), 100) << "a delay under 20 ms plays at the usual 100 ms";
    // Ten frames of one 32-bit pixel need 40 bytes, just over this cap of 36.
    limits.maxAnimationBytes = 9 * 4;
    EXPECT_FALSE(decodeAnimation(animatedGif(10, {Qt::red}, 5), {}, limits));
}

// Every frame is decoded at the natural size, however small its own picture and however small
// it is shown: a tiny file with a huge screen and many frames is refused, not composited.
TEST(ImageAnimationLimits, NaturalPixelsTimesFramesCountAgainstTheDecodeBudget) {
    ImageStoreLimits limits;
    // A budget of 300 pixels: three 10 x 10 frames use it up exactly and pass, a fourth makes 400
    // and fails. The 4 x 4 target does not lower the count.
    limits.maxAnimationDecodePixels = 10 * 10 * 3;
    EXPECT_TRUE(decodeAnimation(animatedGif(3, {Qt::red}, 5, QSize(10, 10)), QSize(4, 4), limits));
    EXPECT_FALSE(decodeAnimation(animatedGif(4, {Qt::red}, 5, QSize(10, 10)), QSize(4, 4), limits));
    // 499 frames of 25 million pixels come to about 12.5 billion, from a file under 20 KiB.
    const QByteArray hostile = animatedGif(499, {Qt::red, Qt::green}, 5, QSize(5000, 5000));
    EXPECT_LT(hostile.size(), 20 * 1024);
    EXPECT_FALSE(decodeAnimation(hostile, QSize(48, 48), ImageStoreLimits{}));
}

} // namespace
