/*
 * Checks shrinking a background image from both ends: whole encoded images go through the
 * coroutine or the byte-level function, and tiny hand-made pixels go through the box filter. An
 * empty result means that there is no replacement, which covers small input, undecodable input and
 * a JPEG that would not save anything.
 */
#include "core/utils/platform/background_image_shrink.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QRandomGenerator>

using namespace belmiq;

namespace {

// Noise does not compress, so a PNG of it is large for its size.
QByteArray noisePng(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on each run, so the PNG sizes compared below do not
    // vary.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize decodedSize(const QByteArray& bytes) {
    return QImage::fromData(bytes).size();
}

TEST(BackgroundImageShrink, SmallImagesAreLeftAlone) {
    // Exactly as long as the threshold: the limit itself still counts as small.
    const QByteArray small(kBackgroundShrinkThreshold, 'x');
    EXPECT_FALSE(QCoro::waitFor(shrinkBackgroundImage(small)));
}

TEST(BackgroundImageShrink, UndecodableBytesGiveNone) {
    EXPECT_FALSE(QCoro::waitFor(shrinkBackgroundImage(QByteArray(700 * 1024, 'x'))));
}

TEST(BackgroundImageShrink, LargeImagesFitIntoFullHd) {
    struct Case {
        QSize input;
        QSize expected;
    };
    // The tighter side sets the scale. 4000x1000 is limited by its width, 1920/4000 = 0.48, which
    // gives 1920x480; 1000x3000 by its height, 1080/3000 = 0.36, which gives 360x1080. 1000x800
    // already fits and keeps its size, yet still comes back as a JPEG.
    for (const Case& c : {Case{{1000, 800}, {1000, 800}}, Case{{4000, 1000}, {1920, 480}},
                          Case{{1000, 3000}, {360, 1080}}}) {
        SCOPED_TRACE(c.input.width());
        const QByteArray png = noisePng(c.input.width(), c.input.height());
        ASSERT_GT(png.size(), kBackgroundShrinkThreshold);
        const auto jpeg = QCoro::waitFor(shrinkBackgroundImage(png));
        ASSERT_TRUE(jpeg);
        EXPECT_LT(jpeg->size(), png.size());
        // FF D8 is the marker that opens a JPEG stream.
        EXPECT_TRUE(jpeg->startsWith("\xff\xd8"));
        EXPECT_EQ(decodedSize(*jpeg), c.expected);
    }
}

TEST(BackgroundImageShrink, AJpegThatWouldNotBeSmallerGivesNone) {
    QImage flat(200, 200, QImage::Format_RGB32);
    flat.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "PNG");
    EXPECT_FALSE(shrinkImageBytes(png, 1920, 1080));
}

TEST(BoxDownscale, AveragesEveryPixelItCovers) {
    QImage stripes(4, 2, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage half = boxDownscale(stripes, 2, 1);
    ASSERT_EQ(half.size(), QSize(2, 1));
    for (int x = 0; x < 2; ++x)
        EXPECT_NEAR(qRed(half.pixel(x, 0)), 128, 1);

    // Each target pixel spans 4/3 source columns. The first takes black column 0 whole and a third
    // of white column 1, so 255 / 4 = 64; the second takes two thirds of a white and of a black
    // column, 128; the third is three quarters white, 191.
    const QImage third = boxDownscale(stripes, 3, 1); // uneven spans still weigh every pixel
    EXPECT_NEAR(qRed(third.pixel(0, 0)), 64, 1);
    EXPECT_NEAR(qRed(third.pixel(1, 0)), 128, 1);
    EXPECT_NEAR(qRed(third.pixel(2, 0)), 191, 1);
}

} // namespace
