/*
 * Paints banners into offscreen images and checks which faces are cached, how often moving ones
 * are redrawn, and how the pixels change with time and wind. The helper painted() draws one banner
 * into a fresh transparent image, and the tests read either those pixels or the counters
 * bannerFacesDrawn() and bannerStillFaceKeys(). The draw counter is always compared with a value
 * read beforehand, and the cache checks look at the newest keys or first fill the cache, so faces
 * drawn earlier do not disturb them.
 */
#include "shared/banners/banner_painter.h"

#include "shared/banners/banner_catalog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace belmiq;

namespace {

QImage painted(const BannerItem& item, QSize size, double t, double wind = 1.0) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBanner(painter, QRectF(QPointF(0, 0), QSizeF(size)), item, t, wind);
    return image;
}

// The lookup result is dereferenced unchecked, so the id must be one the catalogue holds.
const BannerItem& banner(const char* id) {
    return *bannerById(QString::fromLatin1(id));
}

TEST(BannerPainter, AnEmptyRectangleDrawsNothing) {
    const qint64 before = bannerFacesDrawn();
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBanner(painter, QRectF(0, 0, 0, 10), banner("red"), 0);
    paintBanner(painter, QRectF(0, 0, 10, -3), banner("red"), 0);
    EXPECT_EQ(bannerFacesDrawn(), before);
}

TEST(BannerPainter, StillFacesAreRenderedOncePerSize) {
    const qint64 before = bannerFacesDrawn();
    painted(banner("chevron"), {120, 40}, 0);
    // Only the time differs from the first call, and a still face is keyed by id and size alone,
    // so this one has to come from the cache.
    painted(banner("chevron"), {120, 40}, 5);
    EXPECT_EQ(bannerFacesDrawn(), before + 1);
    EXPECT_EQ(bannerStillFaceKeys().last(), "chevron:120x40");
    // Run-time plain flags are cached under their own ids.
    painted(BannerItem::plain(QColor(0xFF102030)), {30, 20}, 0);
    // The colour goes into the key as a decimal ARGB number: 0xFF102030 gives
    // "plain:4279246896:30x20".
    EXPECT_EQ(bannerStillFaceKeys().last(), QStringLiteral("plain:%1:30x20").arg(0xFF102030u));
}

TEST(BannerPainter, KeepsTheFortyEightMostRecentFaces) {
    const BannerItem& red = banner("red");
    painted(red, {10, 10}, 0);
    // Widths 11 to 58 add 48 faces to the 10-wide one. That makes 49, so the oldest is dropped and
    // 11x10 moves to the front of the list, which runs from oldest to newest.
    for (int i = 1; i <= 48; ++i)
        painted(red, {10 + i, 10}, 0);
    const QStringList keys = bannerStillFaceKeys();
    EXPECT_EQ(keys.size(), 48);
    EXPECT_FALSE(keys.contains("red:10x10"));
    EXPECT_EQ(keys.first(), "red:11x10");

    // Reading a face makes it the most recent one, so the next eviction spares it.
    painted(red, {11, 10}, 0);
    // A new face needs a place; with 11x10 just read, 12x10 is now the oldest and goes.
    painted(red, {200, 10}, 0);
    EXPECT_TRUE(bannerStillFaceKeys().contains("red:11x10"));
    EXPECT_FALSE(bannerStillFaceKeys().contains("red:12x10"));
}

TEST(BannerPainter, MovingFacesAreRedrawnAtMostThirtyTimesASecond) {
    const BannerItem& royal = banner("royal");
    painted(royal, {90, 30}, 10);
    const qint64 before = bannerFacesDrawn();
    // 0.02 s is shorter than a thirtieth of a second (about 0.033 s), so the old face is reused;
    // 0.07 s is longer and forces one redraw.
    painted(royal, {90, 30}, 10.02);
    EXPECT_EQ(bannerFacesDrawn(), before);
    painted(royal, {90, 30}, 10.07);
    EXPECT_EQ(bannerFacesDrawn(), before + 1);
}

TEST(BannerPainter, TheSwingGrowsTowardsTheFlyEnd) {
    // A white flag on transparent: the flag's top edge shows where each column was moved.
    const BannerItem flag = BannerItem::plain(Qt::white);
    const QSize size(400, 100);
    // Finds the first row that is more than half opaque. A column moved upwards still reads 0, so
    // only downward swing is measured, and an empty column gives the image height.
    const auto topEdge = [](const QImage& image, int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 128)
                return y;
        return image.height();
    };
    double leftSwing = 0, rightSwing = 0;
    // One instant could catch a column near its rest position, so the largest shift over two
    // seconds is kept for each side.
    for (double t = 0; t < 2; t += 0.1) {
        const QImage image = painted(flag, size, t);
        leftSwing = std::max(leftSwing, double(topEdge(image, 2)));
        rightSwing = std::max(rightSwing, double(topEdge(image, 397)));
    }
    const double swing = 100 * 0.07; // A = min(w, h) x 0.07
    // With a swing of 7 pixels the left side may move at most 3.25 and the right must reach at
    // least 5.6.
    EXPECT_LE(leftSwing, 0.25 * swing + 1.5);
    EXPECT_GE(rightSwing, 0.8 * swing);

    // No wind: a still, unshaded flag.
    const QImage still = painted(flag, size, 1.3, 0);
    EXPECT_EQ(topEdge(still, 200), 0);
    EXPECT_EQ(still.pixel(200, 50), qRgba(255, 255, 255, 255));
}

TEST(BannerPainter, AStormFlashesOncePerCycle) {
    const BannerItem& storm = banner("storm");
    const auto brightest = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        return best;
    };
    // Wind is 0 in all these calls, which leaves the time as the only input that differs between
    // flash and calm.
    const int flash = brightest(painted(storm, {160, 60}, 0.12, 0));
    const int calm = brightest(painted(storm, {160, 60}, 1.0, 0));
    const int nextFlash = brightest(painted(storm, {160, 60}, 3.2, 0));
    EXPECT_GT(flash, calm + 60);
    EXPECT_GT(nextFlash, calm + 60);
    EXPECT_NE(painted(storm, {160, 60}, 0.12, 0), painted(storm, {160, 60}, 3.22, 0)); // another bolt
}

} // namespace
