/*
 * Checks that the gradients, borders and shadow lists of AppDecorations follow the palette
 * AppColors holds at the time of the call, and that paintBoxShadows leaves the expected pixels in
 * an image. The decoration tests install a palette, work out the expected colours from it with
 * withAlpha and blendOver, and leave the reset to their fixture. The shadow tests need no palette
 * for the plain cases: they paint a 100 by 100 box in the middle of a transparent 200 by 200 image
 * and read alpha at chosen points.
 */
#include "core/theme/app_decorations.h"

#include "core/constants/app_colors.h"
#include "core/theme/color_math.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class DecorationsTest : public ::testing::Test {
protected:
    // The palette is shared by the whole process, so a test that ended on gold would change what
    // later tests read. A destructor also runs when an ASSERT leaves the test early.
    ~DecorationsTest() override { AppColors::setPalette(paletteFor(AppThemeType::black)); }
};

QColor stopColor(const QLinearGradient& gradient, int index) {
    return gradient.stops().at(index).second;
}

TEST_F(DecorationsTest, VoiceWashInADarkPalette) {
    const ThemePalette p = paletteFor(AppThemeType::blue);
    AppColors::setPalette(p);
    const QLinearGradient start = AppDecorations::voiceWash(0);
    EXPECT_EQ(start.coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(start.start(), QPointF(0, 0));
    // An alignment runs from -1 to 1 and the gradient from 0 to 1, so x becomes (0.5 + 1) / 2 =
    // 0.75 and y becomes (1 + 1) / 2 = 1.
    EXPECT_EQ(start.finalStop(), QPointF(0.75, 1)); // alignment (0.5, 1)
    ASSERT_EQ(start.stops().size(), 3);
    EXPECT_EQ(stopColor(start, 0), p.panelBackground);
    EXPECT_EQ(stopColor(start, 1), blendOver(withAlpha(p.primary, 0.3), p.deepBackground));
    EXPECT_EQ(stopColor(start, 2), blendOver(withAlpha(p.secondary, 0.2), p.deepBackground));

    const QLinearGradient end = AppDecorations::voiceWash(1);
    EXPECT_EQ(end.finalStop(), QPointF(1, 1));
    EXPECT_EQ(stopColor(end, 0), p.inputFill);
    EXPECT_EQ(stopColor(end, 1), blendOver(withAlpha(p.primary, 0.44), p.deepBackground));
}

TEST_F(DecorationsTest, VoiceWashStaysPaleInALightPalette) {
    const ThemePalette p = paletteFor(AppThemeType::pink, true);
    AppColors::setPalette(p);
    const QLinearGradient wash = AppDecorations::voiceWash(1);
    EXPECT_EQ(stopColor(wash, 0), p.background);
    // 0.0704 is 0.16 times the 0.44 that the dark wash has at this end, and the ground is
    // background here instead of deepBackground.
    EXPECT_EQ(stopColor(wash, 1), blendOver(withAlpha(p.primary, 0.0704), p.background));
    EXPECT_EQ(stopColor(wash, 2), blendOver(withAlpha(p.secondary, 0.048), p.background));
}

TEST_F(DecorationsTest, CardGradientUsesTheForegroundAtAFaintAlpha) {
    AppColors::setPalette(paletteFor(AppThemeType::green, true));
    QLinearGradient gradient = AppDecorations::cardGradient();
    EXPECT_EQ(stopColor(gradient, 0).rgba(), qRgba(0x1E, 0x1F, 0x22, 8));
    EXPECT_EQ(stopColor(gradient, 1).alpha(), 0);
    AppColors::setPalette(paletteFor(AppThemeType::green));
    // The gradient is a value with its colours already in it, so it has to be fetched again after
    // the palette changes.
    gradient = AppDecorations::cardGradient();
    EXPECT_EQ(stopColor(gradient, 0).rgba(), qRgba(255, 255, 255, 8));
    EXPECT_EQ(gradient.finalStop(), QPointF(1, 1));
}

TEST_F(DecorationsTest, EveryMemberReadsTheCurrentPalette) {
    // No palette is set yet, so these two lines rely on black being in force.
    EXPECT_EQ(stopColor(AppDecorations::primaryButtonGradient(), 0), QColor(0xFF8445EE));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(AppDecorations::borderSubtle(), (BorderSpec{1, QColor(0xFF2A2A32)}));
    AppColors::setPalette(paletteFor(AppThemeType::gold));
    EXPECT_EQ(stopColor(AppDecorations::primaryButtonGradient(), 1), QColor(0xFF8A7A55));
    EXPECT_EQ(AppDecorations::surfaceGradient().finalStop(), QPointF(0, 1));
    EXPECT_EQ(AppDecorations::glowPrimary().at(0).color, withAlpha(0xFFC9A66B, 0.25));
    EXPECT_EQ(AppDecorations::borderGlow(Qt::red), (BorderSpec{1.5, QColor(255, 0, 0, 128)}));
    const QList<BoxShadow> shadows = AppDecorations::cardWithGlow(Qt::blue);
    ASSERT_EQ(shadows.size(), 2);
    EXPECT_EQ(shadows[0], (BoxShadow{QColor(0, 0, 0, 0x40), {0, 4}, 12}));
    EXPECT_EQ(shadows[1], (BoxShadow{withAlpha(Qt::blue, 0.25), {0, 0}, 16}));
}

QImage paintShadow(const BoxShadow& shadow, qreal radius = 0) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the alpha checks need this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintBoxShadows(painter, QRectF(50, 50, 100, 100), radius, {shadow});
    return image;
}

TEST(ShadowPainter, BlursTheBoxEdgeAndKeepsItsCore) {
    const QImage image = paintShadow({QColor(0, 0, 0, 200), {0, 0}, 12});
    EXPECT_NEAR(qAlpha(image.pixel(100, 100)), 200, 2); // well inside
    // Blurring a straight edge leaves half the strength on it, 200 / 2 = 100. The centre of pixel
    // 50 lies half a pixel inside the box, which the tolerance absorbs.
    EXPECT_NEAR(qAlpha(image.pixel(50, 100)), 100, 12); // on the edge: about half
    EXPECT_EQ(qAlpha(image.pixel(20, 100)), 0);         // beyond three standard deviations
    EXPECT_GT(qAlpha(image.pixel(45, 100)), qAlpha(image.pixel(40, 100)));
    // symmetric on both axes
    EXPECT_EQ(qAlpha(image.pixel(45, 100)), qAlpha(image.pixel(154, 100)));
    // The box spans 50 to 150, so pixel i mirrors pixel 199 - i: 45 pairs with 154.
    EXPECT_EQ(qAlpha(image.pixel(100, 45)), qAlpha(image.pixel(100, 154)));
}

TEST(ShadowPainter, OffsetMovesTheShadowAndColourTintsIt) {
    const QImage image = paintShadow({QColor(255, 0, 0, 255), {0, 20}, 4});
    // Moved down by 20, the shadow's box spans y 70 to 170: row 52 is 18 above it and row 160 is
    // 10 inside it.
    EXPECT_EQ(qAlpha(image.pixel(100, 52)), 0);
    EXPECT_EQ(image.pixel(100, 160), qRgba(255, 0, 0, 255));
}

TEST(ShadowPainter, RoundedCornersStayClearAndRepaintsAreIdentical) {
    const BoxShadow shadow{QColor(0, 0, 0, 255), {0, 0}, 2};
    const QImage rounded = paintShadow(shadow, 40);
    // With radius 40 the corner's arc is centred on (90, 90). The centre of pixel (53, 53) is
    // about 51.6 away from there, well outside the arc, while (100, 53) lies just inside the
    // straight top edge.
    EXPECT_LT(qAlpha(rounded.pixel(53, 53)), 40);
    EXPECT_GT(qAlpha(rounded.pixel(100, 53)), 240);
    EXPECT_EQ(paintShadow(shadow, 40), rounded); // the cached mask gives the same pixels
    EXPECT_EQ(qAlpha(paintShadow(shadow, AppDecorations::pillRadius).pixel(56, 56)), 0); // radius clamped to a circle
}

// What a caller covers is left out (where the shadow lands on whole device pixels), and every
// pixel around it is the one a whole shadow paints: at whole and fractional pixel ratios, with
// the covered part inside the box and reaching over the shadow's edges.
TEST(ShadowPainter, CoveredPartIsLeftOutAndTheRestIsUnchanged) {
    struct Case {
        qreal dpr;
        QRectF covered;
    };
    // At ratio 1.5 the covered rectangle starts at 61.3 * 1.5 = 91.95 device pixels, so its border
    // cuts through pixels. The last rectangle is wider than the image and crosses the shadow on
    // both sides.
    for (const Case& c : {Case{1, QRectF(60, 66, 80, 68)}, Case{1.5, QRectF(61.3, 66.6, 77.9, 67.2)},
                          Case{2, QRectF(0, 90, 300, 20)}}) {
        SCOPED_TRACE(c.dpr);
        const auto paint = [&c](const QRectF& covered) {
            QImage image(QSize(200, 200) * c.dpr, QImage::Format_ARGB32_Premultiplied);
            // Set before the painter is created, so that the box and the covered part are given in
            // logical units at each ratio.
            image.setDevicePixelRatio(c.dpr);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintBoxShadows(painter, QRectF(50, 50, 100, 100), 16, AppDecorations::cardWithGlow(Qt::blue),
                            covered);
            return image;
        };
        const QImage whole = paint(QRectF());
        const QImage around = paint(c.covered);
        const QRectF coveredPixels(c.covered.topLeft() * c.dpr, c.covered.size() * c.dpr);
        int leftOut = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                if (around.pixel(x, y) == whole.pixel(x, y))
                    continue;
                // A pixel may differ only if it lies wholly inside the covered part, so one that
                // the border cuts through must still be painted as before. ASSERT stops at the
                // first bad pixel instead of reporting thousands.
                ASSERT_TRUE(coveredPixels.contains(QRectF(x, y, 1, 1))) << x << "," << y;
                ++leftOut;
            }
        // Without this count, ignoring the covered rectangle altogether would pass.
        EXPECT_GT(leftOut, 0) << "nothing of the covered part was left out";
    }
}

TEST(ShadowPainter, TransparentShadowsPaintNothing) {
    const QImage image = paintShadow({QColor(0, 0, 0, 0), {0, 0}, 12});
    EXPECT_EQ(qAlpha(image.pixel(100, 100)), 0);
}

} // namespace
