/*
 * Exercises the widgets and painters that draw hats: the overlay with its tip animation, the back
 * layer, the glyph and the margins a hat or weapon needs. Animation tests drive a manual clock and
 * sample the values after each step, so no real time passes. Painting tests render into a
 * transparent image and count the pixels that received ink, which makes placement checkable
 * without reference pictures.
 */
#include "shared/hats/hat_catalog.h"
#include "shared/hats/hat_glyph.h"
#include "shared/hats/hat_overlay.h"
#include "shared/hats/hat_room.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QPainter>
#include <QTest>

using namespace belmiq;

namespace {

// Installs a clock that moves when a test calls advance(). The pointer is reset in the destructor
// body, before the clock member itself is destroyed.
class HatViewTest : public ::testing::Test {
protected:
    HatViewTest() { Clock::setInstance(&clock); }
    ~HatViewTest() override { Clock::setInstance(nullptr); }

    // Delivers the hover event directly and synchronously, so the result does not depend on where
    // the real mouse pointer is.
    static void enter(QWidget& widget) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&widget, &event);
    }

    ManualClock clock;
};

TEST_F(HatViewTest, UnknownHatsTakeNoSpace) {
    EXPECT_TRUE(HatOverlay(40, QStringLiteral("no_such_hat"), {}, std::nullopt).isEmpty());
    EXPECT_EQ(HatOverlay(40, QStringLiteral("no_such_hat"), {}, std::nullopt).size(), QSize(0, 0));
    // The cap has no layer behind the avatar, so its backdrop is empty, whereas the halo has one.
    EXPECT_TRUE(HatBackdrop(40, QStringLiteral("cap"), std::nullopt).isEmpty());
    EXPECT_FALSE(HatBackdrop(40, QStringLiteral("halo"), std::nullopt).isEmpty());
}

TEST_F(HatViewTest, ABackedHatOnlyLifts) {
    HatOverlay fresh(40, QStringLiteral("halo"), {}, std::nullopt);
    fresh.playTip(true);
    double highest = 0;
    QTransform atPeak;
    // 57 steps of 16 ms add up to 912 ms, just past the end of the tip. The loop keeps the
    // transform from the highest sample, since no step need hit the exact peak.
    for (int t = 0; t <= 900; t += 16) {
        clock.advance(16);
        if (fresh.tipValue() > highest) {
            highest = fresh.tipValue();
            atPeak = fresh.tipTransform();
        }
    }
    EXPECT_GT(highest, 0.98);
    // At a full peak this is 2 px for a 40 px avatar, and negative y points upwards. Scaling by
    // the sampled peak keeps the comparison exact.
    EXPECT_NEAR(atPeak.dy(), -0.05 * 40 * highest, 1e-9);
    EXPECT_DOUBLE_EQ(atPeak.m12(), 0); // no tilt
    EXPECT_DOUBLE_EQ(fresh.tipValue(), 0); // back at rest after 900 ms
}

TEST_F(HatViewTest, TapTipsBigAndHoverTipsSmall) {
    struct Case {
        HatOverlayOptions options;
        bool tap;
        bool big;
    };
    // The tap and hover options are switched on one at a time, so each gesture is shown to work
    // without the other.
    for (const Case& c : {Case{{.tapToTip = true}, true, true}, Case{{.hoverTip = true}, false, false}}) {
        HatOverlay cap(40, QStringLiteral("cap"), c.options, std::nullopt);
        if (c.tap)
            QTest::mouseClick(&cap, Qt::LeftButton, {}, cap.rect().center());
        else
            enter(cap);
        EXPECT_EQ(cap.bigTip(), c.big);
        double highest = 0, tilt = 0;
        for (int t = 0; t <= 900; t += 10) {
            clock.advance(10);
            if (cap.tipValue() > highest) {
                highest = cap.tipValue();
                const QTransform transform = cap.tipTransform();
                // In a rotation m11 is the cosine and m12 the sine, so atan2 recovers the angle,
                // here in degrees.
                tilt = std::atan2(transform.m12(), transform.m11()) * 180 / M_PI;
            }
        }
        // A full big tip tilts by -18 degrees and a small one by -9; a negative angle turns
        // counter-clockwise on screen.
        EXPECT_NEAR(tilt, (c.big ? -18 : -9) * highest, 1e-6);
        EXPECT_GT(highest, 0.98);
    }
}

TEST_F(HatViewTest, ASecondTapRestartsTheTip) {
    HatOverlay cap(40, QStringLiteral("cap"), {.tapToTip = true}, std::nullopt);
    cap.playTip(true);
    clock.advance(300);
    const double before = cap.tipValue();
    cap.playTip(true);
    clock.advance(16);
    // 16 ms into a new tip the value is below the one reached at 300 ms, so the second call starts
    // over instead of being ignored.
    EXPECT_LT(cap.tipValue(), before);
    // This is 916 ms after the first call. A tip that had kept its first start would be at rest by
    // now, so a value above zero proves the restart.
    clock.advance(600);
    EXPECT_GT(cap.tipValue(), 0); // still running 616 ms after the restart
}

TEST_F(HatViewTest, TheGlyphCreatesItsAnimationOnlyWhenAnimated) {
    HatGlyph glyph(QStringLiteral("crown"), 48, false);
    glyph.show();
    EXPECT_FALSE(glyph.hasAnimation());
    glyph.setHat(QStringLiteral("cap"), false);
    EXPECT_FALSE(glyph.hasAnimation());
    // Changing the hat alone, as above, builds no animation; the second argument is what asks for
    // it.
    glyph.setHat(QStringLiteral("crown"), true);
    ASSERT_TRUE(glyph.hasAnimation());
    double largest = 0;
    // 63 steps of 10 ms reach 630 ms. On the way the scale peaks near 1.28, and at the end scale
    // and rotation must be exactly back at rest.
    for (int t = 0; t <= 620; t += 10) {
        clock.advance(10);
        largest = std::max(largest, glyph.popScale());
    }
    EXPECT_NEAR(largest, 1.28, 0.01);
    EXPECT_DOUBLE_EQ(glyph.popScale(), 1);
    EXPECT_DOUBLE_EQ(glyph.popRotation(), 0);
}

// Paints an overlay placed on a 40 px avatar at (100, 100) of a transparent stage.
QImage paintedOnStage(HatOverlay& overlay) {
    QWidget stage;
    stage.resize(240, 240);
    overlay.setParent(&stage);
    overlay.placeOn(QPointF(100, 100));
    QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawing children alone leaves out the stage's own background, so any pixel with alpha comes
    // from the overlay.
    stage.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The overlay belongs to the caller. Left attached, it would be deleted by the stage's
    // destructor and then destroyed a second time.
    overlay.setParent(nullptr);
    return image;
}

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

TEST_F(HatViewTest, PaintsTheHatWhereItIsPlacedAndGlowsOnlyWhenLegendary) {
    HatOverlay crown(40, QStringLiteral("crown"), {}, std::nullopt);
    const QImage plain = paintedOnStage(crown);
    const HatPlacement p = wornPlacement(*hatById(QStringLiteral("crown")), 40);
    // The placement is relative to the avatar's corner, so the stage offset of 100 is added to
    // both coordinates.
    const QRectF square(100 + p.left, 100 + p.top, p.size, p.size);
    int inside = 0, outside = 0;
    // Pixels are tested at their centres, hence the added 0.5, so one on the border falls clearly
    // to one side.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            (square.contains(x + 0.5, y + 0.5) ? inside : outside) += qAlpha(plain.pixel(x, y)) > 0;
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);

    HatOverlay glowingCrown(40, QStringLiteral("crown"), {.glow = true}, std::nullopt);
    EXPECT_GT(inkedPixels(paintedOnStage(glowingCrown)), inkedPixels(plain) + 100); // the glow spreads out
    HatOverlay cap(40, QStringLiteral("cap"), {}, std::nullopt);
    HatOverlay glowingCap(40, QStringLiteral("cap"), {.glow = true}, std::nullopt);
    // The cap is not legendary, so asking for a glow must leave the picture identical pixel for
    // pixel.
    EXPECT_EQ(paintedOnStage(glowingCap), paintedOnStage(cap));
}

TEST(HatPainters, TheBackLayerLandsBehindTheAvatarBox) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const Hat& halo = *hatById(QStringLiteral("halo"));
    {
        // The inner block ends the painter, and with it the painting, before the pixels are read.
        QPainter painter(&image);
        paintHatBack(painter, QRectF(80, 80, 40, 40), halo, std::nullopt);
    }
    const HatPlacement p = wornPlacement(halo, 40);
    // The placed square is divided into 120 units, and the hat's box is shifted and scaled in
    // those units to get the pixels it should cover.
    const double u = p.size / 120;
    const QRectF box(80 + p.left + (halo.box.left + 10) * u, 80 + p.top + (halo.box.top + 25) * u,
                     (halo.box.right - halo.box.left) * u, (halo.box.bottom - halo.box.top) * u);
    // The box is widened by one pixel on each side, so partly covered edge pixels do not count as
    // outside.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                (box.adjusted(-1, -1, 1, 1).contains(x + 0.5, y + 0.5) ? inside : outside) += 1;
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(HatViewTest, TipNowTipsOnceShownAndWhenItTurnsOn) {
    HatOverlay shown(40, QStringLiteral("cap"), {.tipNow = true}, std::nullopt);
    shown.show();
    // Events run before the clock moves, so whatever showing the widget has queued gets its turn
    // before the 200 ms pass.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    clock.advance(200);
    EXPECT_GT(shown.tipValue(), 0);

    HatOverlay quiet(40, QStringLiteral("cap"), {}, std::nullopt);
    quiet.show();
    QCoreApplication::processEvents();
    clock.advance(200);
    EXPECT_EQ(quiet.tipValue(), 0);
    // Turning the option on for a widget already on screen starts a big tip; being shown without
    // it left the hat at rest.
    quiet.setTipNow(true);
    clock.advance(200);
    EXPECT_GT(quiet.tipValue(), 0);
    EXPECT_TRUE(quiet.bigTip());
}

TEST(HatRoom, RoomForHatAndWeapon) {
    struct Case {
        const char* hat;
        const char* weapon;
        bool sides;
        QMarginsF padding;
        QMargins room;
    };
    // Margins read left, top, right, bottom, in whole pixels rounded up and reduced by the padding
    // already there. The wooden sword reaches 14.1974 left and 0.3929 down, giving 15 and 1; in
    // its alternate grip 21.0836 and 7.8419 give 22 and 8. When sides is false, the left and right
    // stay at 0.
    for (const Case& c : {
             Case{"fedora", nullptr, true, {}, {7, 10, 7, 0}},         // 6.48 rounds up to 7
             Case{"fedora", nullptr, true, {10, 20, 10, 10}, {0, 0, 0, 0}},
             Case{nullptr, "wooden_sword", false, {}, {0, 0, 0, 1}},   // 14 px to the left is not reserved
             Case{nullptr, "wooden_sword", true, {}, {15, 0, 0, 1}},
             Case{"pumpkin", "wooden_sword", true, {}, {22, 17, 11, 8}}, // alternate grip of the pumpkin
         }) {
        SCOPED_TRACE(std::string(c.hat ? c.hat : "-") + " " + (c.weapon ? c.weapon : "-"));
        // Turns a null pointer into a missing id, which is not the same as an id with empty text.
        const auto id = [](const char* text) { return text ? std::optional<QString>(text) : std::nullopt; };
        EXPECT_EQ(HatRoom::roomFor(id(c.hat), c.sides, c.padding, id(c.weapon), 40), c.room);
    }
}

} // namespace
