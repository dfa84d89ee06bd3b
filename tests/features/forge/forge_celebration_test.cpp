/*
 * Checks the celebration in layers: first the pure functions of scene time, then the whole widget
 * under a manual clock, then the painters by looking for drawn pixels. The strikes at 700, 1300
 * and 2000 ms tie these together, since the hammer, the heat and the sounds all follow them.
 * Widget tests open a scene through the fixture, move the clock and read what the hooks recorded.
 * The painter tests need no clock, because they are handed their time or progress directly.
 */
#include "core/l10n/translations.h"
#include "core/utils/clock.h"
#include "features/forge/models/forge_timeline.h"
#include "features/forge/painters/forge_painter.h"
#include "features/forge/painters/strike_burst_painter.h"
#include "features/forge/widgets/forge_celebration.h"
#include "features/forge/widgets/lightning_strike.h"
#include "shared/effects/lightning_paint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::forge_timeline;

namespace {

// A blow falls for 150 ms and the hammer then swings back for 320 ms. For example, 625 is (625 -
// 550) / 150 = 0.5 of the first fall, and 860 is (860 - 700) / 320 = 0.5 of the first rebound.
// Rows such as 549 and 550 sit on both sides of a phase change, so a jump between two formulas
// would show.
TEST(ForgeTimelineTest, TheHammerRisesStrikesThreeTimesAndLiftsAway) {
    const struct {
        double t;
        double angle;
        double opacity;
    } cases[] = {
        {0, 0.95 * 0.55, 1},
        {275, 0.95 * (0.55 + 0.45 * easeOut(0.5)), 1},
        {549, 0.95 * (0.55 + 0.45 * easeOut(549.0 / 550)), 1},
        {550, 0.95, 1},                                        // the first blow starts from the top
        {625, 0.95 * (1 - easeIn(0.5)), 1},                    // halfway down
        {700, 0.95 * std::clamp(easeOutBack(0), 0.0, 1.1), 1}, // on the anvil at the strike
        {860, 0.95 * std::clamp(easeOutBack(0.5), 0.0, 1.1), 1},
        {1100, 0.95, 1}, // waits up
        {1150, 0.95, 1}, // the second blow
        {1299, 0.95 * (1 - easeIn(149.0 / 150)), 1},
        {1925, 0.95 * (1 - easeIn(0.5)), 1}, // the third blow
        {2160, 1.1875 * easeOut(0.5), 0.5},  // lifts and fades after the last
        {2320, 1.1875, 0},
        {3000, 1.1875, 0},
    };
    for (const auto& c : cases) {
        const HammerPose pose = hammerPose(c.t);
        EXPECT_NEAR(pose.angle, c.angle, 1e-9) << c.t;
        EXPECT_NEAR(pose.opacity, c.opacity, 1e-9) << c.t;
    }
}

// The first two strikes add 0.55 each and cool over 700 ms, while the third adds 1 and cools over
// 900 ms. At 1400 the first is 700 ms old and the second 100 ms, hence the two exponents.
TEST(ForgeTimelineTest, HeatAddsUpPerStrikeAndCoolsWithItsOwnTime) {
    EXPECT_EQ(heat(699), 0);
    EXPECT_NEAR(heat(700), 0.55, 1e-12);
    EXPECT_NEAR(heat(1299), 0.55 * std::exp(-599.0 / 700), 1e-12);
    EXPECT_NEAR(heat(1400), 0.55 * std::exp(-1.0) + 0.55 * std::exp(-100.0 / 700), 1e-12);
    EXPECT_NEAR(heat(1300), 0.55 * std::exp(-600.0 / 700) + 0.55, 1e-12);
    // The third strike alone would be 1: the sum is clamped.
    EXPECT_EQ(heat(2000), 1);
    // At 2900 the strikes are 2200, 1600 and 900 ms old; the last one divides by its own 900,
    // giving exp(-1).
    const double late = 0.55 * std::exp(-2200.0 / 700) + 0.55 * std::exp(-1600.0 / 700) + std::exp(-1.0);
    EXPECT_NEAR(heat(2900), late, 1e-12);
    EXPECT_LT(heat(3500), 0.45);
}

// The pop lasts 380 ms from 2100 and peaks at 60% of that. The flight runs from 2700 to 3200, so
// 2950 is halfway: the weapon is then at x = 160 - 20.7 + 10.8 = 150.1 and y = 174 - 38 - 18 =
// 118, where the last terms bend the path off the straight line.
TEST(ForgeTimelineTest, TheItemPopsOutAndFliesOntoTheWearer) {
    EXPECT_FALSE(flyingItem(2099, "hat").shown);
    const FlyingItem popped = flyingItem(2100 + 0.6 * 380, "hat");
    EXPECT_TRUE(popped.shown);
    EXPECT_NEAR(popped.scale, 1.18, 1e-9);
    EXPECT_NEAR(popped.centre.x(), 160, 1e-9);
    EXPECT_NEAR(popped.centre.y(), 174, 1e-9);
    const FlyingItem halfway = flyingItem(2950, "weapon");
    EXPECT_NEAR(halfway.centre.x(), 160 + (118.6 - 160) * 0.5 + 10.8, 1e-9);
    EXPECT_NEAR(halfway.centre.y(), 174 + (98 - 174) * 0.5 - 18, 1e-9);
    EXPECT_NEAR(halfway.scale, 1 + (0.8 - 1) * 0.5, 1e-9);
    EXPECT_FALSE(flyingItem(3200, "hat").shown);
    EXPECT_NEAR(screenLift(2000), 0.1, 1e-12);
    EXPECT_NEAR(screenLift(2045), 0.05, 1e-12);
    EXPECT_EQ(screenLift(2091), 0);
}

// The cues keep state between calls: a call returns what fell due since the one before, so the
// times here must rise.
TEST(ForgeTimelineTest, SoundsPlayOnceEachAndAStalledTickPlaysWhatItMissed) {
    SoundCues cues;
    EXPECT_TRUE(cues.due(699).isEmpty());
    EXPECT_EQ(cues.due(1500), (QList<SoundType>{SoundType::forgeRing1, SoundType::forgeRing2}));
    EXPECT_TRUE(cues.due(1600).isEmpty());
    EXPECT_EQ(cues.due(2000), (QList<SoundType>{SoundType::forgeRing3, SoundType::forgeThunder}));
    EXPECT_TRUE(cues.due(3500).isEmpty());
}

// Holds one scene together with everything its hooks report. The manual clock has to be installed
// before a scene is built, and the scene has to be gone before the clock is taken away.
class ForgeCelebrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        // The scene reads this Qt setting as the wish for animations; with it off it jumps to its
        // end. It is application-wide, so TearDown turns it back on for the tests that follow.
        QApplication::setEffectEnabled(Qt::UI_General, true);
        l10n::setCurrentLanguage("en");
    }
    void TearDown() override {
        scene.reset();
        QApplication::setEffectEnabled(Qt::UI_General, true);
        Clock::setInstance(nullptr);
    }
    ForgeCelebration& open(bool worn = false) {
        ForgeCelebration::Hooks hooks;
        hooks.onClose = [this] { ++closed; };
        // Answers false on the first call and true from the second on, which lets a test fail once
        // and then succeed. There is no co_await in it, so it finishes before its closure could go
        // away.
        hooks.onWear = [this]() -> QCoro::Task<bool> { co_return ++wears > 1; };
        hooks.worn = worn;
        hooks.play = [this](SoundType sound) { played.append(sound); };
        hooks.stop = [this] { ++stops; };
        scene = std::make_unique<ForgeCelebration>(
            ForgeCelebrationItem{"hat", "crown", "Crown", "Legendary", QColor(0xFFE8B23A), true},
            ForgeCelebrationWearer{"Ada", std::nullopt, std::nullopt, std::nullopt}, hooks);
        scene->resize(900, 700);
        scene->show();
        return *scene;
    }
    // The key goes to an unrelated window, so the scene can only react by watching the whole
    // application. A plain QWidget ignores Return and Space, so an accepted event means that
    // something took the key before it.
    static bool pressKey(int key) {
        QWidget focus;
        focus.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&focus, &press);
        return press.isAccepted();
    }
    QWidget* caption() const { return scene->findChild<QWidget*>("forge_celebration_caption"); }

    ManualClock clock;
    std::unique_ptr<ForgeCelebration> scene;
    QList<SoundType> played;
    int stops = 0;
    int closed = 0;
    int wears = 0;
};

TEST_F(ForgeCelebrationTest, AStalledFirstFramePlaysTheMissedRingsInOrder) {
    open();
    // The first tick sees 1500 ms at once, past the rings at 700 and 1300. The next 520 ms lead to
    // 2020, just past the third strike.
    clock.jump(1500);
    clock.advance(0);
    EXPECT_EQ(played, (QList<SoundType>{SoundType::forgeRing1, SoundType::forgeRing2}));
    clock.advance(520);
    EXPECT_EQ(played, (QList<SoundType>{SoundType::forgeRing1, SoundType::forgeRing2, SoundType::forgeRing3,
                                        SoundType::forgeThunder}));
    clock.advance(1600);
    EXPECT_FALSE(scene->running());
    EXPECT_EQ(played.size(), 4);
    // The caption is usable only once the scene ends.
    EXPECT_FALSE(caption()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ForgeCelebrationTest, SkippingStopsTheSoundsOnlyWhenOneWasPlayed) {
    const struct {
        // The first ring sounds at 700 ms, so a skip at 300 has nothing to stop and one at 1000
        // does.
        qint64 at;
        int stops;
    } cases[] = {{300, 0}, {1000, 1}};
    for (const auto& c : cases) {
        played.clear();
        stops = 0;
        open();
        clock.advance(c.at);
        EXPECT_TRUE(caption()->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.at;
        EXPECT_TRUE(pressKey(Qt::Key_Return)) << c.at;
        EXPECT_FALSE(scene->running());
        EXPECT_EQ(stops, c.stops) << c.at;
        EXPECT_FALSE(caption()->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.at;
        const qsizetype before = played.size();
        // Runs well past the scene's normal end, so a cue still pending after the skip would be
        // heard here.
        clock.advance(3000);
        EXPECT_EQ(played.size(), before) << c.at; // no sound after a skip
        EXPECT_FALSE(pressKey(Qt::Key_Return)) << "a finished scene passes Enter on";
    }
}

TEST_F(ForgeCelebrationTest, ATapSkipsAndWearingTwiceAfterAFailureShowsTheWornMark) {
    open();
    clock.advance(400);
    QTest::mouseClick(scene.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(scene->running());
    auto* wear = scene->findChild<QPushButton*>("forge_celebration_wear");
    ASSERT_NE(wear, nullptr);
    wear->click(); // the first answer is false: the button stays
    // Gives the result of the wear hook a turn of the event loop before the button is looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wear->isVisibleTo(scene.get()));
    wear->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scene->worn());
    EXPECT_FALSE(wear->isVisibleTo(scene.get()));
    EXPECT_TRUE(scene->findChild<QWidget*>("forge_celebration_worn")->isVisibleTo(scene.get()));
    scene->findChild<QPushButton*>("forge_celebration_close")->click();
    EXPECT_EQ(closed, 1);
}

TEST_F(ForgeCelebrationTest, WithoutAnimationsTheEndShowsAtOnceAndSilently) {
    // Switched off before the scene is opened, since the end state is expected without the clock
    // moving at all.
    QApplication::setEffectEnabled(Qt::UI_General, false);
    open();
    EXPECT_TRUE(scene->reducedMotion());
    EXPECT_FALSE(scene->running());
    EXPECT_EQ(scene->sceneMs(), kTotalMs);
    EXPECT_FALSE(scene->findChild<QLabel*>("forge_celebration_skip")->isVisibleTo(scene.get()));
    clock.advance(4000);
    EXPECT_TRUE(played.isEmpty());
    EXPECT_FALSE(pressKey(Qt::Key_Space));
}

// Paints on a transparent image of the stage's size, so a pixel with alpha above 0 was drawn by
// the painter.
QImage painted(const ForgePainter& painter) {
    QImage image(320, 310, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p);
    return image;
}

// Both loops include the last row and column, as QRect's bottom() and right() lie inside it. The
// area must fit in the image, because pixel() is not valid outside.
bool anyInk(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

TEST(ForgePainterTest, TheBoltComesAt1840AndIsGoneBy2340) {
    ForgePainter front{ForgePainter::Layer::front, 0, false, false, QColor(0xFF4C85FF), false};
    // High on the stage only the bolt draws (the sparks stay near the anvil).
    const QRect sky(150, 0, 120, 40);
    // One millisecond before the bolt, and further down the very moment it ends, to pin both
    // borders.
    front.t = 1839;
    EXPECT_FALSE(anyInk(painted(front), sky));
    front.t = 1920;
    EXPECT_TRUE(anyInk(painted(front), sky));
    front.t = 2340;
    EXPECT_FALSE(anyInk(painted(front), sky));
    // Reduced motion: the front and heat layers draw nothing.
    ForgePainter still{ForgePainter::Layer::heat, 2000, true, false, QColor(0xFF4C85FF), true};
    // At 2000 ms heat() is at its full 1, so an empty picture cannot come from cold metal.
    EXPECT_FALSE(anyInk(painted(still), QRect(0, 0, 320, 310)));
}

TEST(StrikeBurstTest, TheBoltFallsThenOnlySparksRemainAndTheShapeScalesWithTheSize) {
    const auto frame = [](double progress, double size) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        StrikeBurst{progress, 3, size, QColor(0xFF8FA8FF)}.paint(p, QPointF(200, 300));
        return image;
    };
    // With the centre at (200, 300) the bolt comes down from above; at progress 0 none of it is
    // drawn yet.
    EXPECT_FALSE(anyInk(frame(0, 60), QRect(0, 0, 400, 400)));
    // At 0.14 the upper half of the bolt by length: ink high up, none near the centre.
    EXPECT_TRUE(anyInk(frame(0.14, 60), QRect(150, 150, 100, 20)));
    EXPECT_FALSE(anyInk(frame(0.14, 60), QRect(185, 280, 30, 30)));
    // Shaping around (0, 0) makes doubling the size a plain doubling of each point; any other
    // centre would add an offset that does not scale. The second value picks the bolt's form:
    // equal values repeat it, and 2 gives another than 1.
    const StrikeBurst::Shape one = StrikeBurst{0, 1, 60, {}}.shape(QPointF(0, 0));
    const StrikeBurst::Shape two = StrikeBurst{0, 1, 120, {}}.shape(QPointF(0, 0));
    ASSERT_EQ(one.bolt.size(), 9);
    for (qsizetype i = 0; i < one.bolt.size(); ++i)
        EXPECT_EQ(two.bolt[i], one.bolt[i] * 2);
    EXPECT_NE((StrikeBurst{0, 2, 60, {}}.shape(QPointF(0, 0)).bolt), one.bolt);
}

// The strike is built with trigger 5, so neither showing it nor setting 5 again plays anything; 6
// does. After 630 + 800 = 1430 ms the 1400 ms are over and the scale is back at exactly 1.
TEST_F(ForgeCelebrationTest, ALightningStrikePlaysOnlyWhenItsTriggerRises) {
    int paints = 0;
    LightningStrike strike(60, 5, [&paints](QPainter&, const QRectF&) { ++paints; });
    strike.show();
    EXPECT_FALSE(strike.isStriking());
    strike.setTrigger(5);
    EXPECT_FALSE(strike.isStriking());
    strike.setTrigger(6);
    EXPECT_TRUE(strike.isStriking());
    clock.advance(630); // 0.45 of 1400 ms
    EXPECT_NEAR(strike.scale(), 1.12, 1e-3);
    clock.advance(800);
    EXPECT_FALSE(strike.isStriking());
    EXPECT_EQ(strike.scale(), 1);
}

} // namespace
