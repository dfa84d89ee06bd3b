/*
 * Exercises the banner widgets: a view that runs on a clock, a backdrop that follows what a user
 * wears, the veil laid over a banner for legibility, and the chips that offer banners. The fixture
 * replaces the process-wide clock with a manual one, so animation time moves only when a test
 * advances it. Banner changes are delivered as posted calls, so a test has to flush them before it
 * looks at a widget, and the fixture clears and flushes them again when each test ends.
 */
#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_type.h"
#include "core/theme/color_math.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "shared/banners/banner_view.h"
#include "tests/support/painted_text.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

class BannerViewTest : public ::testing::Test {
protected:
    BannerViewTest() { Clock::setInstance(&clock); }
    // The clock is detached first, while the member it points to still exists, since members are
    // destroyed after this body. The final flush delivers changes still queued, so that none
    // reaches the next test.
    ~BannerViewTest() override {
        Clock::setInstance(nullptr);
        clearWornBanners();
        flushBannerChanges();
    }
    // No event loop runs in these tests, so queued calls would stay undelivered. Only meta calls
    // posted to the bannerChanges() object are sent; other events stay in the queue.
    static void flushBannerChanges() { QCoreApplication::sendPostedEvents(&bannerChanges(), QEvent::MetaCall); }
    // Sending the event directly makes hovering independent of the real pointer, and the widget
    // has handled it by the time this returns.
    static void enter(QWidget& widget) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&widget, &event);
    }
    static void leave(QWidget& widget) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }

    ManualClock clock;
};

TEST_F(BannerViewTest, AnUnknownIdShowsNothing) {
    BannerView view(QStringLiteral("no_such_banner"), true);
    EXPECT_TRUE(view.isEmpty());
    EXPECT_EQ(view.size(), QSize(0, 0));
}

TEST_F(BannerViewTest, StoppingFreezesAtTheStillMoment) {
    for (const auto& [id, still] : {std::pair{"royal", 0.9}, std::pair{"storm", 0.12}}) {
        SCOPED_TRACE(id);
        BannerView view(QString::fromLatin1(id), true);
        view.resize(120, 40);
        EXPECT_DOUBLE_EQ(view.time(), still);
        view.show();
        EXPECT_TRUE(view.isTicking());
        // The clock advances in milliseconds and the view reports seconds, counted from the still
        // moment: royal goes from 0.9 to about 1.4.
        clock.advance(500);
        EXPECT_NEAR(view.time(), still + 0.5, 0.02);
        view.setAnimate(false);
        EXPECT_DOUBLE_EQ(view.time(), still);
        // Animation starts again from the still moment rather than where it stopped, so after 100
        // ms royal stands near 1.0, not 1.5.
        view.setAnimate(true);
        clock.advance(100);
        EXPECT_NEAR(view.time(), still + 0.1, 0.02);
        // Hiding alone must stop the ticking, as animation is still switched on here.
        view.hide();
        EXPECT_FALSE(view.isTicking());
    }
}

TEST_F(BannerViewTest, TheBackdropFollowsBannerChanges) {
    BannerBackdrop backdrop(QStringLiteral("u1"), new QLabel(QStringLiteral("Ann")), 8, 0.55);
    EXPECT_EQ(backdrop.shownBanner(), nullptr);
    // The backdrop already exists at this point, so it has to pick up the change by itself.
    applyBannersChanged(Json{{"banners", {{"u1", "waves"}}}});
    flushBannerChanges();
    ASSERT_NE(backdrop.shownBanner(), nullptr);
    EXPECT_EQ(backdrop.shownBanner()->id, "waves");

    backdrop.resize(200, 40);
    enter(backdrop);
    EXPECT_TRUE(backdrop.isHovering());
    leave(backdrop);
    EXPECT_FALSE(backdrop.isHovering());

    // The banner fades from the leading edge towards the trailing one.
    QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background and the child widgets, so the alpha read
    // below comes from the backdrop's own painting and not from the label.
    backdrop.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_GT(qAlpha(image.pixel(2, 35)), qAlpha(image.pixel(150, 35)));
    EXPECT_EQ(qAlpha(image.pixel(199, 35)), 0);
}

TEST_F(BannerViewTest, VeilsKeepTextReadable) {
    // The palette is shared by the whole process, so the current one is kept and put back at the
    // end.
    const ThemePalette previous = AppColors::palette();
    const BannerItem& white = *bannerById(QStringLiteral("white"));
    const BannerItem& black = *bannerById(QStringLiteral("black"));

    AppColors::setPalette(paletteFor(AppThemeType::black, true));
    EXPECT_EQ(bannerVeil(white), std::nullopt);
    const std::optional<QColor> veil = bannerVeil(black);
    ASSERT_TRUE(veil.has_value());
    const double a = veil->alphaF();
    EXPECT_LE(a, 0.6 + 1e-3);
    // Multiplying by 20 turns steps of 0.05 into whole numbers, for example 0.35 into 7, so the
    // distance to the nearest integer shows whether the alpha lies on a step.
    EXPECT_NEAR(a * 20, std::round(a * 20), 0.03); // steps of 0.05, held in 8 bits
    const QColor veiled = blendOver(*veil, black.color);
    for (const QColor& ground : {AppColors::panelBackground(), AppColors::cardBackground(), AppColors::background()}) {
        // Rebuilds the ground that text stands on: the veiled banner at 0.55 strength over each
        // opaque page colour. The text colour is blended onto it too before the contrast is
        // measured, because it may be translucent itself.
        const QColor under = blendOver(withAlpha(veiled, 0.55), opaque(ground));
        EXPECT_GE(contrastRatio(blendOver(AppColors::onSurface(), under), under), 4.5);
    }

    AppColors::setPalette(paletteFor(AppThemeType::black));
    EXPECT_EQ(bannerVeil(white), withAlpha(Qt::black, 0.35));
    EXPECT_EQ(bannerVeil(black), std::nullopt);
    AppColors::setPalette(previous);
}

TEST_F(BannerViewTest, AChipsNameStandsWhollyInsideItUnderTheBanner) {
    BannerChip chip(*bannerById(QStringLiteral("stripes")), false, nullptr);
    chip.show();
    chip.resize(chip.sizeHint());
    const QList<belmiq::testing::PaintedText> texts = belmiq::testing::paintedTexts(chip);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text, QStringLiteral("Stripes"));
    const QFontMetricsF metrics(appFont(12));
    // The origin is the baseline, so subtracting the ascent gives the top of the text and adding
    // the descent gives its bottom.
    EXPECT_GE(texts[0].origin.y() - metrics.ascent(), chip.height() / 2.0) << "under the banner";
    EXPECT_LE(texts[0].origin.y() + metrics.descent(), chip.height()) << "not cut at the bottom";
}

TEST_F(BannerViewTest, ChipsMoveWhenHoveredOrSelectedAndAnimated) {
    int taps = 0;
    BannerChip aurora(*bannerById(QStringLiteral("aurora")), true, [&taps] { ++taps; });
    EXPECT_FALSE(aurora.isBannerMoving()); // nothing ticks off screen
    aurora.show();
    EXPECT_TRUE(aurora.isBannerMoving());
    BannerChip stripes(*bannerById(QStringLiteral("stripes")), true, nullptr);
    stripes.show();
    // Unlike aurora, this chip stays still once shown and moves only between enter and leave.
    EXPECT_FALSE(stripes.isBannerMoving());
    EXPECT_EQ(stripes.cursor().shape(), Qt::ArrowCursor);
    enter(stripes);
    EXPECT_TRUE(stripes.isBannerMoving());
    leave(stripes);
    EXPECT_FALSE(stripes.isBannerMoving());
    // A chip without a callback must accept a click and do nothing, so the single tap counted
    // comes from aurora. The cursor shows the same difference: an arrow without a callback, a
    // pointing hand with one.
    QTest::mouseClick(&stripes, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&aurora, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(aurora.cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
