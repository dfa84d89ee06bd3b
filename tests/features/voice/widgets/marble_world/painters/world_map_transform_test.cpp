/*
 * Checks how the map's scale and offset are kept within bounds. `bound` sets the viewport, the
 * content size and the scale limits, and `setValue` and `zoomBy` then correct what they are given
 * to fit them, so `bound` has to come first. A screen point is scale * scene point + offset, which
 * the checks solve backwards to find the scene point under the centre. The zoom buttons are tested
 * apart from the transform.
 */
#include "features/voice/widgets/marble_world/world_map_transform.h"

#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

TEST(WorldMapTransformTest, FitCentresTheWholeContent) {
    // The width is the tighter side: 800 / 960 makes the content 500 high, and the 100 left over
    // is split into 50 above and below.
    const QTransform fit = WorldMapTransform::fit(QSizeF(800, 600), QSizeF(960, 600));
    EXPECT_DOUBLE_EQ(fit.m11(), 800.0 / 960);
    EXPECT_DOUBLE_EQ(fit.dx(), 0);
    EXPECT_DOUBLE_EQ(fit.dy(), 50);
}

TEST(WorldMapTransformTest, ZoomStopsAtTheMaximumAboutTheCentre) {
    WorldMapTransform transform;
    transform.bound(QSizeF(400, 400), QSizeF(1000, 1000), 0.4, 2);
    transform.setValue(WorldMapTransform::make(1.5, -400, -400)); // scene (400, 400) at the centre
    // 1.5 * 4 = 6 is cut to 2. The offset must follow the cut scale and not the requested one, or
    // the centre would slip: 200 - 2 * 400 = -600.
    transform.zoomBy(4);
    EXPECT_DOUBLE_EQ(transform.scale(), 2);
    EXPECT_DOUBLE_EQ((200 - transform.value().dx()) / 2, 400);
    EXPECT_DOUBLE_EQ((200 - transform.value().dy()) / 2, 400);
}

TEST(WorldMapTransformTest, LandIsKeptInView) {
    struct Case {
        const char* name;
        double scale;
        double tx;
        double expectedTx;
    };
    // Viewport 500 x 400: margin 80. Content 1000 units wide.
    const Case cases[] = {
        {"narrower land stays wholly inside", 0.3, -100, 0}, // 300 wide in 500
        {"narrower land on the far side", 0.3, 400, 200},
        {"much wider land shows at most the margin", 1.0, 300, 80}, // 1000 wide: slack 80
        {"much wider land the other way", 1.0, -900, 500 - 1000 - 80},
        {"slightly wider land only by its excess", 0.52, 100, 20}, // 520 wide: slack 20
    };
    for (const Case& c : cases) {
        WorldMapTransform transform;
        transform.bound(QSizeF(500, 400), QSizeF(1000, 100), 0.1, 10);
        // The limits of 0.1 and 10 leave these scales alone, so just the offset is corrected. The
        // slack is the smaller of the margin and the excess width: at 0.52 the land is 20 too
        // wide, so the offset may reach 20 at most.
        transform.setValue(WorldMapTransform::make(c.scale, c.tx, 0));
        EXPECT_NEAR(transform.value().dx(), c.expectedTx, 1e-9) << c.name;
    }
}

TEST(WorldMapTransformTest, BoundNotifiesOnlyOnChangeAndRecentresOnResize) {
    WorldMapTransform transform;
    QSignalSpy changes(&transform, &WorldMapTransform::changed);
    transform.bound(QSizeF(400, 300), QSizeF(2000, 2000), 0.1, 10);
    transform.setValue(WorldMapTransform::make(1, -500, -600));
    const int before = changes.count();
    transform.bound(QSizeF(400, 300), QSizeF(2000, 2000), 0.1, 10);
    EXPECT_EQ(changes.count(), before);
    // The map point under the centre (700, 750) stays under the new centre.
    transform.bound(QSizeF(600, 500), QSizeF(2000, 2000), 0.1, 10);
    // The offset goes from -500 to -400: the viewport grew by 200, and its centre moved by 100.
    EXPECT_DOUBLE_EQ(300 - transform.value().dx(), 700);
    EXPECT_DOUBLE_EQ(250 - transform.value().dy(), 750);
    // A broken matrix becomes the minimum scale centred.
    transform.setValue(WorldMapTransform::make(std::nan(""), 0, 0));
    EXPECT_DOUBLE_EQ(transform.scale(), 0.1);
    // At scale 0.1 the content is 2000 * 0.1 = 200 wide in a viewport of 600.
    EXPECT_DOUBLE_EQ(transform.value().dx(), (600 - 200) / 2.0);
}

TEST(WorldMapTransformTest, ZoomButtonsCarryTheirKeysAndGlyphSizes) {
    int in = 0, out = 0, fit = 0;
    // The first argument prefixes the buttons' object names, and the last is their side; the glyph
    // takes half of it, 17 of 34.
    WorldZoomButtons buttons(
        "marble_local", [&] { ++in; }, [&] { ++out; }, [&] { ++fit; }, 34);
    auto* zoomIn = buttons.findChild<QToolButton*>("marble_local_zoom_in");
    ASSERT_TRUE(zoomIn);
    EXPECT_EQ(zoomIn->iconSize(), QSize(17, 17));
    EXPECT_EQ(zoomIn->size(), QSize(34, 34));
    zoomIn->click();
    buttons.findChild<QToolButton*>("marble_local_zoom_out")->click();
    buttons.findChild<QToolButton*>("marble_local_zoom_fit")->click();
    // Each counter at exactly one shows that no button is wired to another's callback.
    EXPECT_EQ(std::tuple(in, out, fit), std::tuple(1, 1, 1));
}

} // namespace
} // namespace belmiq
