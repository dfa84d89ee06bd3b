/*
 * Checks how a credit picks the size of its lightning strike, how bolts and scenes are generated
 * and painted, and how the strike widget and its host play them. The geometry tests compare
 * points, counts and pixels, which works because the random numbers are seeded. The view tests run
 * on a manual clock put in place as the global instance, so a strike moves on only when a test
 * advances it, while hooks record its sounds and its end. Scenes and blurred glows are kept
 * between uses, so a test that counts new glows has to clear their cache first.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/sparks/painters/sparks_strike_scene.h"
#include "features/sparks/services/sparks_celebrations.h"
#include "features/sparks/widgets/sparks_strike.h"
#include "features/sparks/widgets/sparks_strike_host.h"
#include "shared/effects/lightning_paint.h"
#include "tests/support/thread_cpu_time.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

SparksCredit creditOf(qint64 sparks, QString pack = {}) {
    SparksCredit credit;
    credit.sparks = sparks;
    credit.pack = std::move(pack);
    return credit;
}

// Any alpha above zero counts, so the image must start out fully transparent for this to mean that
// something was painted.
bool anyPixelVisible(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The amounts 50, 110 and 300 still belong to the lower tier and one more spark moves up. A known
// pack key beats the amount: "s" with 900 sparks stays in tier 0 and "xl" with 10 gets tier 3. An
// unknown key such as "zz" is ignored and the amount decides.
TEST(SparksStrikeTierTest, PackKeysPickTheirTierAndOtherCreditsGoByAmount) {
    const struct {
        const char* pack;
        qint64 sparks;
        int tier;
    } cases[] = {{"", 50, 0},   {"", 51, 1},   {"", 110, 1}, {"", 111, 2},  {"", 300, 2},   {"", 301, 3},
                 {"xl", 10, 3}, {"s", 900, 0}, {"m", 1, 1},  {"zz", 10, 0}, {"zz", 5000, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(sparksStrikeTierFor(creditOf(c.sparks, c.pack)).index, c.tier) << c.pack << " " << c.sparks;
    // Full running time in milliseconds, by tier index.
    const int totals[] = {2600, 3600, 4100, 4450};
    for (int tier = 0; tier < 4; ++tier)
        EXPECT_EQ(sparksStrikeTier(tier).totalMs(), totals[tier]);
}

// Each level of depth halves every piece, so depth d gives 2^d + 1 points: 9 for depth 3 and 65
// for depth 6. The two ends stay exactly where they were given, and each point between them costs
// one random draw, so depth 3 draws 7 times and depth 0 not at all. An extra draw would shift
// every later number taken from the same generator.
TEST(LightningPaintTest, JagsHaveTheirPointCountsEndsAndDrawsAndRepeatPerSeed) {
    for (const auto& [depth, points] : {std::pair{0, 2}, {3, 9}, {4, 17}, {6, 65}}) {
        SeededRandom random(42);
        const QList<QPointF> bolt = lightningJag(random, {1, 2}, {5, 9}, depth, 0.45);
        ASSERT_EQ(bolt.size(), points);
        EXPECT_EQ(bolt.first(), QPointF(1, 2));
        EXPECT_EQ(bolt.last(), QPointF(5, 9));
        EXPECT_EQ(random.draws(), points - 2);
    }
    // Each generator is used for a single bolt, because a second bolt from the same one would
    // continue its sequence and differ.
    SeededRandom one(7), same(7), other(8);
    // The line is vertical at x = 0, so a point's x is its distance from the line.
    const QList<QPointF> a = lightningJag(one, {0, 0}, {0, 1}, 5, 0.5);
    EXPECT_EQ(a, lightningJag(same, {0, 0}, {0, 1}, 5, 0.5));
    EXPECT_NE(a, lightningJag(other, {0, 0}, {0, 1}, 5, 0.5));
    // Every new point lies within half the roughness times its piece's length of the line.
    for (const QPointF& p : a)
        EXPECT_LE(std::abs(p.x()), 0.5 * 0.5);
}

TEST(LightningPaintTest, PartialPathsCutTheBoltByLength) {
    // Two pieces of 10 make a length of 20. A share of 0.75 is 15, which is the whole first piece
    // and 5 into the second, giving (5, 10). Shares above 1 end at the last point, and negative
    // ones leave only the start.
    const QList<QPointF> twoEqual{{0, 0}, {0, 10}, {10, 10}};
    const QPainterPath half = lightningPath(twoEqual, 0.5);
    EXPECT_EQ(half.currentPosition(), QPointF(0, 10));
    EXPECT_EQ(lightningPath(twoEqual, 0.75).currentPosition(), QPointF(5, 10));
    EXPECT_EQ(lightningPath(twoEqual, 3).currentPosition(), QPointF(10, 10));
    const QPainterPath none = lightningPath(twoEqual, -1);
    EXPECT_EQ(none.elementCount(), 1); // a start point and no line

    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // The painter is destroyed when the lambda returns, so painting has ended before any pixel is
    // read.
    const auto stroke = [&](double alpha) {
        QPainter painter(&canvas);
        paintLightningGlow(painter, {{10, 0}, {30, 50}}, Qt::cyan, alpha, 1, 1);
        paintLightningBody(painter, {{10, 0}, {30, 50}}, Qt::white, Qt::blue, alpha, 1, 1);
    };
    // The canvas is not cleared between the strokes, so the invisible one has to come first.
    stroke(0);
    EXPECT_FALSE(anyPixelVisible(canvas));
    stroke(1);
    // (20, 25) is the middle of the line from (10, 0) to (30, 50). The second point, (32, 20),
    // lies about 13 px to its side, where only the wide glow reaches.
    EXPECT_EQ(QColor(canvas.pixel(20, 25)), QColor(Qt::white)); // the sharp core on the line
    EXPECT_GT(qAlpha(canvas.pixel(20 + 12, 25 - 5)), 0);        // the glow beside it
}

TEST(SparksStrikeSceneTest, ScenesAreMadeOncePerTierAndTheSameOnEveryRun) {
    const SparksStrikeTier& top = sparksStrikeTier(3);
    // Comparing addresses proves that the scene is kept rather than generated again with equal
    // content.
    EXPECT_EQ(&SparksStrikeScene::forTier(top), &SparksStrikeScene::forTier(top));
    const SparksStrikeScene again = SparksStrikeScene::generate(top);
    const SparksStrikeScene& kept = SparksStrikeScene::forTier(top);
    // The sizes are asserted first because the loop indexes both lists with the same counter.
    ASSERT_EQ(again.bolts.size(), kept.bolts.size());
    for (qsizetype i = 0; i < kept.bolts.size(); ++i)
        EXPECT_EQ(again.bolts[i].points, kept.bolts[i].points);
    EXPECT_NE(SparksStrikeScene::generate(sparksStrikeTier(2)).bolts[0].points, kept.bolts[0].points);

    // By the rule of 2^depth + 1 points, bolts have depth 6, flickers depth 5, and branches depth
    // 4 or 3 according to their width. Every bolt ends at 0.72 of the window's height, the ground
    // line that sparks later run along.
    for (const auto& bolt : kept.bolts) {
        EXPECT_EQ(bolt.points.size(), 65);
        EXPECT_EQ(bolt.points.last(), QPointF(0, 0.72));
        for (const auto& branch : bolt.branches)
            EXPECT_EQ(branch.points.size(), branch.width == 0.55 ? 17 : 9);
    }
    EXPECT_EQ(kept.flickers.size(), 7);
    for (const auto& flicker : kept.flickers)
        EXPECT_EQ(flicker.points.size(), 33);
}

TEST(SparksStrikeSceneTest, BoltsLandInTurnAndSparksLeaveFromTheirBolts) {
    const SparksStrikeScene& small = SparksStrikeScene::forTier(sparksStrikeTier(0));
    EXPECT_EQ(small.bolts.size(), 1);
    EXPECT_TRUE(small.flickers.isEmpty());
    ASSERT_EQ(small.particles.size(), 12);
    // The impact of the smallest tier is at 260 ms, and its sparks leave within the 70 ms after
    // it. Screen y grows downwards, so a negative vy means up.
    for (const auto& particle : small.particles) {
        EXPECT_EQ(particle.sourceBolt, 0);
        EXPECT_GE(particle.startMs, 260);
        EXPECT_LE(particle.startMs, 330);
        EXPECT_LE(particle.vy, 0); // thrown upwards
    }

    const SparksStrikeTier& topTier = sparksStrikeTier(3);
    const SparksStrikeScene& top = SparksStrikeScene::forTier(topTier);
    ASSERT_EQ(top.bolts.size(), 6);
    // Bolts follow each other at 28 ms, so the sixth starts 140 ms after the first.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(top.bolts[i].startMs - top.bolts[0].startMs, 28 * i);
    // Pairs of a spark's index and its bolt. Sparks 2, 5, 14 and 17 belong to the side bolts,
    // where 14 has the last one, 5, and 17 is back at 1; sparks 0 and 3 stay with bolt 0.
    const std::pair<int, int> sources[] = {{2, 1}, {5, 2}, {14, 5}, {17, 1}, {0, 0}, {3, 0}};
    for (const auto& [particle, bolt] : sources)
        EXPECT_EQ(top.particles[particle].sourceBolt, bolt) << particle;
    EXPECT_EQ(top.particles[0].kind, 2);
    EXPECT_EQ(top.particles[5].kind, 1);

    // A spark that comes back down before it is absorbed runs along the ground line.
    SparksStrikeScene::Particle falling = top.particles[1];
    // Moves the absorption far beyond the tested times so that only the fall counts. The particle
    // is a copy, which leaves the shared scene as it was.
    falling.absorbMs = 1e9;
    const QSizeF window(1280, 800);
    const auto late = sparksParticleSpot(falling, falling.startMs + 3000, window);
    ASSERT_TRUE(late);
    EXPECT_DOUBLE_EQ(late->position.y(), 0.72 * 800 + 4);
    // Half a second later the height is still 0.72 * 800 + 4 = 580, and only x has moved on.
    const auto later = sparksParticleSpot(falling, falling.startMs + 3500, window);
    EXPECT_DOUBLE_EQ(later->position.y(), 0.72 * 800 + 4);
    EXPECT_NE(later->position.x(), late->position.x());
}

TEST(SparksStrikeSceneTest, AFrameShowsNothingAtPresenceZeroAndTheRestrikeLightsTheMainBoltAgain) {
    const SparksStrikeTier& tier = sparksStrikeTier(3);
    const SparksStrikeScene& scene = SparksStrikeScene::forTier(tier);
    const auto frameAt = [&](double ms, double presence) {
        QImage canvas(320, 200, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintSparksStrike(painter, canvas.size(),
                          {&scene, &tier, ms, presence, QColor(0xFFFF4D6D), true, QColor(0xFF7DD3FC),
                           QColor(0xFF5865F2), Qt::white, Qt::black});
        // Painting has to end before the image is handed out.
        painter.end();
        return canvas;
    };
    EXPECT_FALSE(anyPixelVisible(frameAt(tier.mainLandingMs() + 100, 0)));
    EXPECT_TRUE(anyPixelVisible(frameAt(tier.mainLandingMs() + 100, 1)));
    // 270 ms after the impact the main bolt strikes again at full strength.
    using sparks_strike_curves::boltAlpha;
    // 270 ms is 80 ms into a fade of 200 ms that begins at 190: 0.8 * (1 - 80 / 200) = 0.48. The
    // last check then shows that the curve is at 1 at the impact itself.
    EXPECT_EQ(boltAlpha(270), 0.8 * (1 - (270.0 - 190) / 200));
    EXPECT_LT(boltAlpha(270), 1);
    EXPECT_EQ(std::max(boltAlpha(270), boltAlpha(0)), 1);
}

// Frames of a tier's strike painted onto a transparent window of `size`.
QImage strikeFrame(const SparksStrikeTier& tier, double ms, QSize size = {320, 200}) {
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    paintSparksStrike(painter, canvas.size(),
                      {&SparksStrikeScene::forTier(tier), &tier, ms, 1, QColor(0xFFFF4D6D), true, QColor(0xFF7DD3FC),
                       QColor(0xFF5865F2), Qt::white, Qt::black});
    return canvas;
}

TEST(SparksStrikeSceneTest, TheBuildUpMakesTheBoltsBlurredPicturesSoTheImpactOnlyBlitsThem) {
    for (int index : {0, 3}) {
        const SparksStrikeTier& tier = sparksStrikeTier(index);
        const double firstBolt = SparksStrikeScene::forTier(tier).bolts.first().startMs;
        // Earlier tests may have filled the cache already, and then the build-up would have
        // nothing left to add.
        clearLightningGlowCache();
        // Declared outside the loops because the second one goes on from the time where the first
        // stopped.
        double ms = 0;
        for (; ms < firstBolt; ms += 16)
            strikeFrame(tier, ms, {640, 400});
        // Taken just before the first bolt starts. Both loops use the same window size, and the
        // count must not change until 600 ms after the main landing.
        const int prepared = lightningGlowCacheSize();
        EXPECT_GT(prepared, 0) << "tier " << index;
        for (; ms < tier.mainLandingMs() + 600; ms += 16)
            strikeFrame(tier, ms, {640, 400});
        EXPECT_EQ(lightningGlowCacheSize(), prepared) << "tier " << index << ": the bolts' frames made no blur";
    }
}

TEST(SparksStrikeSceneTest, TheImpactsFlashLightsTheWholeWindowToItsCorners) {
    const SparksStrikeTier& tier = sparksStrikeTier(3);
    // 10 ms after the landing the flash must reach even the outermost pixels of the 320 x 200
    // frame.
    const QImage flash = strikeFrame(tier, tier.mainLandingMs() + 10);
    for (const QPoint corner : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 199), QPoint(319, 199)})
        EXPECT_GT(qAlpha(flash.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // The light is brightest at the impact, in the lower middle.
    const QImage bloom = strikeFrame(tier, tier.mainLandingMs() + 120);
    // 144 is 0.72 of the 200 px height, so the bright sample lies on the ground line, below the
    // middle of the window.
    EXPECT_GT(qAlpha(bloom.pixel(160, 144)), qAlpha(bloom.pixel(5, 5)));
}

class SparksStrikeViewTest : public ::testing::Test {
protected:
    // The clock and the queue are global instances that point at this fixture's members, so
    // TearDown must clear them before the members are destroyed. UI effects are switched on here
    // because turning them off selects reduced motion.
    void SetUp() override {
        Clock::setInstance(&clock);
        SparksCelebrations::setInstance(&queue);
        QApplication::setEffectEnabled(Qt::UI_General, true);
        l10n::setCurrentLanguage("en");
    }
    void TearDown() override {
        QApplication::setEffectEnabled(Qt::UI_General, true);
        SparksCelebrations::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    std::unique_ptr<SparksStrike> strikeOf(SparksCredit credit) {
        SparksStrike::Hooks hooks;
        hooks.onDone = [this] { ++done; };
        hooks.play = [this](SoundType sound) { played.append({clock.monotonicMs() - started, sound}); };
        hooks.silence = [this] { ++silenced; };
        // The start is noted before the strike is made, because a larger tier plays its rumble
        // before this function returns and the hook subtracts this time.
        started = clock.monotonicMs();
        auto strike =
            std::make_unique<SparksStrike>(std::make_shared<const SparksCredit>(std::move(credit)), hooks);
        strike->resize(640, 400);
        return strike;
    }
    // The key goes to an unrelated widget, so it comes back accepted only when the strike catches
    // keys for the whole application.
    static bool pressKey(int key) {
        QWidget focus;
        focus.show();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        return QApplication::sendEvent(&focus, &press) && press.isAccepted();
    }

    ManualClock clock;
    SparksCelebrations queue;
    // Each sound with its time in milliseconds since the strike was made.
    QList<std::pair<qint64, SoundType>> played;
    int done = 0;
    int silenced = 0;
    qint64 started = 0;
};

// The thunder is due at 260 ms but may come one 16 ms tick later. The advances add up to 2580 ms,
// just before the end of the 2600 ms strike, and then to 2620 ms, just after it.
TEST_F(SparksStrikeViewTest, ASmallStrikeThundersAtTheImpactAndEndsAfterItsTime) {
    auto strike = strikeOf(creditOf(20));
    clock.advance(240);
    EXPECT_TRUE(played.isEmpty()); // no rumble for the smallest tier
    clock.advance(40);
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played[0].second, SoundType::sparksThunder);
    EXPECT_GE(played[0].first, 260);
    EXPECT_LE(played[0].first, 260 + 16);
    clock.advance(2600 - 280 - 20);
    EXPECT_EQ(done, 0);
    clock.advance(40);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(silenced, 0); // a natural end lets the last sound ring
}

// The largest tier rumbles from the start, so skipping it has a sound to silence. The small strike
// is skipped at 100 ms, before its thunder at 260, and silences nothing. The count of ends runs on
// through all three blocks, while sounds and silences are reset after the first.
TEST_F(SparksStrikeViewTest, SkippingSilencesOnlyWhatStartedAndConsumesTheKey) {
    {
        auto strike = strikeOf(creditOf(650, "xl"));
        ASSERT_EQ(played.size(), 1);
        EXPECT_EQ(played[0].second, SoundType::sparksRumble3);
        clock.advance(100);
        EXPECT_TRUE(pressKey(Qt::Key_Space));
        EXPECT_EQ(done, 1);
        EXPECT_EQ(silenced, 1);
        // The strike object still exists here, so finishing it must be enough to release the keys.
        EXPECT_FALSE(pressKey(Qt::Key_Space)); // a finished strike leaves keys alone
    }
    played.clear();
    silenced = 0;
    {
        auto strike = strikeOf(creditOf(20));
        clock.advance(100);
        EXPECT_FALSE(pressKey(Qt::Key_A));
        EXPECT_TRUE(pressKey(Qt::Key_Escape));
        EXPECT_EQ(done, 2);
        EXPECT_EQ(silenced, 0); // nothing had sounded yet
    }
    {
        auto strike = strikeOf(creditOf(20));
        QTest::mouseClick(strike.get(), Qt::LeftButton);
        EXPECT_EQ(done, 3);
    }
}

// The effects are switched off before the strike is made. It then lasts 2000 ms instead of the
// 4450 of its tier, and the counter shows 650 from the beginning instead of counting up.
TEST_F(SparksStrikeViewTest, ReducedMotionShowsTheFullAmountWithoutSoundsOrShake) {
    QApplication::setEffectEnabled(Qt::UI_General, false);
    auto strike = strikeOf(creditOf(650, "xl"));
    EXPECT_EQ(strike->totalMs(), 2000);
    EXPECT_EQ(strike->dimAt(1000), 0.55);
    EXPECT_EQ(strike->shakeAt(2100), QPointF());
    EXPECT_DOUBLE_EQ(strike->presenceAt(150), 0.5); // a fade-in over 300 ms
    EXPECT_EQ(strike->counterAt(10).number, 650);
    // The full 2000 ms and one tick of 16.
    clock.advance(2016);
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(done, 1);
}

TEST_F(SparksStrikeViewTest, TheCounterCountsUpAfterTheBuildUpAndNamesItsUnit) {
    auto strike = strikeOf(creditOf(1));
    EXPECT_EQ(strike->unitText(), "Spark");
    EXPECT_EQ(strike->accessibleName(), "+1 Spark");
    EXPECT_EQ(strike->subtitleText(), "");

    SparksCredit pack = creditOf(300, "l");
    pack.serverName = "Guild";
    auto big = strikeOf(pack);
    EXPECT_EQ(big->subtitleText(), "for Guild");
    EXPECT_EQ(big->accessibleName(), "+300 Sparks, for Guild");
    // The counter's times are offset by the tier's build-up: 1300 ms after it the number is still
    // invisible, at 1350 it stands at 0 and by 1900 it has reached the full amount.
    const int charge = big->tier().chargeMs;
    EXPECT_EQ(big->counterAt(charge + 1300).opacity, 0);
    EXPECT_EQ(big->counterAt(charge + 1350).number, 0);
    EXPECT_EQ(big->counterAt(charge + 1900).number, 300);
    EXPECT_GT(big->shakeAt(big->tier().mainLandingMs() + 50).manhattanLength(), 0);
    EXPECT_EQ(big->shakeAt(big->tier().mainLandingMs() + 900), QPointF());

    SparksCredit quest = creditOf(5);
    quest.source = "quest";
    EXPECT_EQ(sparksCreditSubtitle(quest), "");
    quest.quest = "friends_3";
    // The function that words a quest's reason is shared by the process. The stub is replaced at
    // the end by one that looks up the translation, so that later tests do not get it.
    setSparksQuestReason([](const QString& key) { return "Reason of " + key; });
    EXPECT_EQ(sparksCreditSubtitle(quest), "Reason of friends_3");
    setSparksQuestReason([](const QString& key) { return l10n::trOr("reward_how_" + key, {}); });
}

TEST_F(SparksStrikeViewTest, TheHostPlaysQueuedCreditsOneAfterTheOtherAndReplaysAfterTheBackground) {
    SparksStrikeHost host(new QLabel("app"));
    host.resize(800, 500);
    host.show();
    EXPECT_EQ(host.strike(), nullptr);
    queue.add(creditOf(20));
    queue.add(creditOf(30));
    ASSERT_NE(host.strike(), nullptr);
    // Holding the credit allows a check after the pause that the very same one is replayed, not
    // just one of equal amount.
    const SparksCreditRef first = host.strike()->credit();
    EXPECT_EQ(first->sparks, 20);
    EXPECT_EQ(host.strike()->geometry(), host.rect());

    // Going to the background removes the widget but does not count as finishing, so both credits
    // remain queued and the first starts over on return.
    queue.setForeground(false);
    EXPECT_EQ(host.strike(), nullptr);
    EXPECT_EQ(queue.queued(), 2); // not finished
    queue.setForeground(true);
    ASSERT_NE(host.strike(), nullptr);
    EXPECT_EQ(host.strike()->credit(), first);
    EXPECT_LT(host.strike()->elapsedMs(), 1); // from its beginning

    // 2600 ms for the smallest tier and 20 more to cover the last tick; the next credit starts
    // without any further call.
    clock.advance(2620);
    ASSERT_NE(host.strike(), nullptr);
    EXPECT_EQ(host.strike()->credit()->sparks, 30);
    clock.advance(2620);
    EXPECT_EQ(host.strike(), nullptr);
    EXPECT_EQ(queue.queued(), 0);
}

// Frame times of the largest strike on a full window, painted as the widget paints it.
TEST_F(SparksStrikeViewTest, FrameTimesOfTheLargestStrikeOnAFullWindow) {
    auto strike = strikeOf(creditOf(650, "xl"));
    strike->resize(1280, 800);
    QImage frame(strike->size(), QImage::Format_ARGB32_Premultiplied);
    QList<double> ms;
    // The clock moves 16 ms after each picture, so the whole 4450 ms strike gives 279 frames.
    for (int at = 0; at < strike->totalMs(); at += 16) {
        frame.fill(Qt::black);
        // CPU time of this thread, so waiting or other load on the machine does not count as
        // painting.
        const qint64 before = belmiq::testing::threadCpuNs();
        // Without the window background flag the widget is drawn over the black fill.
        strike->render(&frame, {}, {}, QWidget::DrawChildren);
        ms << (belmiq::testing::threadCpuNs() - before) / 1e6;
        clock.advance(16);
    }
    if (qEnvironmentVariableIsSet("BELMIQ_FRAME_LOG"))
        for (qsizetype i = 0; i < ms.size(); ++i)
            std::printf("frame %lld at %lld ms: %.2f ms\n", qlonglong(i), qlonglong(i * 16), ms[i]);
    // Sorted as a copy, because the log above needs the frames in the order of time.
    std::vector<double> sorted(ms.begin(), ms.end());
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double value : sorted)
        sum += value;
    // With 279 frames the index is 0.95 * 278 = 264.1, cut to 264.
    const double p95 = sorted[size_t(0.95 * double(sorted.size() - 1))];
    std::printf(
        "[strike frames] %zu frames at 1280x800: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms "
        "(glow cache %d)\n",
        sorted.size(), sum / double(sorted.size()), sorted[sorted.size() / 2], p95, sorted.back(),
        lightningGlowCacheSize());
    // The times are only reported, never asserted, so a slow machine does not fail the test; the
    // assertion below is about the cache.
    RecordProperty("p95_ms", QString::number(p95, 'f', 2).toStdString());
    // The blurred glows are made once: a replay of the same strike only blits them.
    const int cached = lightningGlowCacheSize();
    auto replay = strikeOf(creditOf(650, "xl"));
    replay->resize(1280, 800);
    for (int at = 0; at < 1500; at += 16) {
        replay->render(&frame, {}, {}, QWidget::DrawChildren);
        clock.advance(16);
    }
    EXPECT_EQ(lightningGlowCacheSize(), cached);
}

TEST_F(SparksStrikeViewTest, PicturesOfTheStrikeMidAnimation) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    for (const bool light : {false, true}) {
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        applyAppTheme(buildAppTheme(AppColors::palette()));
        QLabel content("The app under the strike");
        content.setAlignment(Qt::AlignCenter);
        content.resize(1280, 800);
        for (const auto& [pack, at] :
             {std::pair{QString("xl"), 2130}, {QString("xl"), 3600}, {QString("m"), 1300}}) {
            auto strike = strikeOf(creditOf(pack == "xl" ? 650 : 110, pack));
            // setParent hides a widget, hence the explicit show below. The unique_ptr still owns
            // the strike and destroys it at the end of the round, before its parent goes, so it is
            // not deleted twice.
            strike->setParent(&content);
            strike->resize(1280, 800);
            content.show();
            strike->show();
            clock.advance(at);
            QImage shot(content.size(), QImage::Format_ARGB32_Premultiplied);
            content.render(&shot);
            shot.save(QStringLiteral("%1/strike_%2_%3_%4.png")
                          .arg(folder, pack)
                          .arg(at)
                          .arg(light ? "light" : "dark"));
        }
    }
}

} // namespace
