#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/livekit/room_participant.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/voice_bubble_chart.h"
#include "features/voice/widgets/voice_member_badges.h"
#include "features/voice/widgets/voice_member_colors.h"
#include "features/voice/widgets/voice_wave_view.h"
#include "features/voice/widgets/wave_raster.h"
#include "shared/utils/frame_clock.h"
#include "tests/support/subtree_paints.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace belmiq;

namespace {

RoomParticipant figureParticipant(const QString& identity, bool speaking = false) {
    RoomParticipant p;
    p.identity = identity;
    p.name = identity.toUpper();
    p.speaking = speaking;
    p.audioLevel = speaking ? 0.5 : 0;
    return p;
}

TEST(VoiceBadgesTest, SignalBarsFollowTheQualityAndTheirSize) {
    struct Case {
        RoomConnectionQuality quality;
        int lit;
        QRgb colour;
    };
    for (const Case& c : {Case{RoomConnectionQuality::excellent, 3, 0xFF10B981},
                          Case{RoomConnectionQuality::good, 2, 0xFFF59E0B},
                          Case{RoomConnectionQuality::poor, 1, 0xFFEF4444}}) {
        EXPECT_EQ(voice_badges::litBars(c.quality), c.lit);
        EXPECT_EQ(voice_badges::qualityColour(c.quality), QColor::fromRgba(c.colour));
    }
    EXPECT_EQ(voice_badges::litBars(RoomConnectionQuality::lost), 0);
    EXPECT_EQ(voice_badges::qualityColour(RoomConnectionQuality::lost), AppColors::textSecondary());

    const QList<QRectF> bars = voice_badges::qualityBars(QRectF(0, 0, 14, 14));
    ASSERT_EQ(bars.size(), 3);
    const double heights[] = {5.6, 9.8, 14};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bars[i].width(), 2.8, 1e-9);
        EXPECT_NEAR(bars[i].height(), heights[i], 1e-9);
        EXPECT_NEAR(bars[i].bottom(), 14, 1e-9) << "bottom-aligned";
        if (i > 0) {
            EXPECT_NEAR(bars[i].left() - bars[i - 1].right(), 14.0 / 10, 1e-9) << "a twentieth each side";
        }
    }

    ConnectionQualityBadge unknown(RoomConnectionQuality::unknown);
    EXPECT_EQ(unknown.sizeHint(), QSize(0, 0)) << "no space taken";
    // Lost: every bar faint, with the cross over them.
    QImage lost(14, 14, QImage::Format_ARGB32_Premultiplied);
    QImage excellent = lost;
    for (auto [image, quality] : {std::pair{&lost, RoomConnectionQuality::lost},
                                  std::pair{&excellent, RoomConnectionQuality::excellent}}) {
        image->fill(Qt::transparent);
        QPainter p(image);
        voice_badges::paintQualityBadge(p, QRectF(0, 0, 14, 14), quality);
    }
    const QPoint tallBar(bars[2].center().toPoint().x(), 2);
    EXPECT_GT(qAlpha(excellent.pixel(tallBar)), 200) << "a lit bar is solid";
    EXPECT_LT(qAlpha(lost.pixel(tallBar)), 100) << "a lost connection's bars are faint";
}

TEST(VoiceBadgesTest, TheVolumeBadgeShowsOnlyForNearlySilencedMembers) {
    struct Case {
        double volume;
        QString text;
        VoiceGlyph glyph;
    };
    for (const Case& c : {Case{0.175, "18%", VoiceGlyph::volumeLow}, Case{0.2, "", VoiceGlyph::volumeLow},
                          Case{0.02, "2%", VoiceGlyph::volumeOff}, Case{0.0, "0%", VoiceGlyph::volumeOff},
                          Case{1.0, "", VoiceGlyph::volumeLow}}) {
        UserVolumeBadge badge(c.volume);
        EXPECT_EQ(badge.percentText(), c.text) << c.volume;
        EXPECT_EQ(badge.sizeHint().isEmpty(), c.text.isEmpty()) << c.volume;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(voice_badges::volumeGlyph(c.volume), c.glyph) << c.volume;
            EXPECT_EQ(badge.toolTip(), l10n::trArgs(QStringLiteral("user_volume_badge_tooltip"),
                                                    {{QStringLiteral("percent"), c.text.chopped(1)}}));
        }
    }
}

class VoiceMemberGesturesTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    ManualClock clock;
};

TEST_F(VoiceMemberGesturesTest, TapWatchesOrOpensTheMenuOnNarrowWindowsAndLongPressOpensIt) {
    struct Case {
        bool watch, menu, narrow;
        // What a tap, a right click and a long press run: 'w' watch, 'm' menu, '-' nothing. Without
        // a menu a long hold is still a tap when released.
        char tap, right, longPress;
        bool hand;
    };
    for (const Case& c :
         {Case{true, true, false, 'w', 'm', 'm', true}, Case{false, true, true, 'm', 'm', 'm', true},
          Case{false, true, false, '-', 'm', 'm', false}, Case{true, false, true, 'w', '-', 'w', true},
          Case{false, false, true, '-', '-', '-', false}}) {
        QWidget child;
        child.resize(40, 40);
        QString ran;
        std::function<void()> watch, menu;
        if (c.watch)
            watch = [&] { ran += u'w'; };
        if (c.menu)
            menu = [&] { ran += u'm'; };
        auto* gestures = new VoiceMemberGestures(&child, watch, menu, c.narrow);
        child.show();
        const auto outcome = [&](const std::function<void()>& act) {
            ran.clear();
            act();
            return ran.isEmpty() ? '-' : ran.at(0).toLatin1();
        };
        const QString label =
            QStringLiteral("watch %1 menu %2 narrow %3").arg(c.watch).arg(c.menu).arg(c.narrow);
        EXPECT_EQ(outcome([&] { QTest::mouseClick(&child, Qt::LeftButton); }), c.tap) << label.toStdString();
        EXPECT_EQ(ran.size(), c.tap == '-' ? 0 : 1) << "a tap runs one action";
        EXPECT_EQ(outcome([&] { QTest::mouseClick(&child, Qt::RightButton); }), c.right)
            << label.toStdString();
        EXPECT_EQ(outcome([&] {
                      QTest::mousePress(&child, Qt::LeftButton);
                      clock.advance(VoiceMemberGestures::kLongPressMs);
                      QTest::mouseRelease(&child, Qt::LeftButton);
                  }),
                  c.longPress)
            << label.toStdString();
        EXPECT_EQ(ran.size(), c.longPress == '-' ? 0 : 1) << "the release after a long press is no tap";
        EXPECT_EQ(child.cursor().shape() == Qt::PointingHandCursor, c.hand) << label.toStdString();
        EXPECT_EQ(child.toolTip().isEmpty(), !c.watch);
        EXPECT_EQ(gestures->hasTap(), c.tap != '-');
    }
}

TEST(MemberColorsTest, StableHashIsFnv1aOverUtf16AndUnitsAreItsSteps) {
    EXPECT_EQ(voiceStableHash(QString()), 0x811C9DC5u);
    EXPECT_EQ(voiceStableHash(QStringLiteral("a")), 0xE40C292Cu);
    EXPECT_EQ(voiceStableHash(QStringLiteral("foobar")), 0xBF9CF968u);
    // One code unit above 0xFF is hashed whole, not as its bytes.
    EXPECT_EQ(voiceStableHash(QString(QChar(0x0142))), (0x811C9DC5u ^ 0x0142u) * 0x01000193u);
    EXPECT_EQ(stableUnit(QStringLiteral("ann")),
              double(voiceStableHash(QStringLiteral("0:ann")) % 100000) / 100000);
    EXPECT_NE(stableUnit(QStringLiteral("ann"), 1), stableUnit(QStringLiteral("ann"), 2));
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("bot:7"), QStringLiteral("user-42")}) {
        const double u = stableUnit(id, 3);
        EXPECT_GE(u, 0);
        EXPECT_LT(u, 1);
        EXPECT_NEAR(u * 100000, std::round(u * 100000), 1e-6);
    }
}

TEST(MemberColorsTest, TenColoursStayPutAndNewcomersTakeTheFirstFreeFromTheirHash) {
    // Two ids whose hashes pick the same colour: the second moves on to the next free one.
    QString first, second;
    for (int i = 0; second.isEmpty(); ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        if (first.isEmpty())
            first = id;
        else if (voiceStableHash(id) % 10 == voiceStableHash(first) % 10)
            second = id;
    }
    MemberColors pair;
    pair.sync({first, second});
    EXPECT_EQ(pair.indexOf(first), int(voiceStableHash(first) % 10));
    EXPECT_EQ(pair.indexOf(second), (pair.indexOf(first) + 1) % 10);

    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("member-%1").arg(i);
    MemberColors colours;
    colours.sync(eleven);
    QSet<int> distinct;
    for (const QString& id : eleven.mid(0, 10))
        distinct.insert(colours.indexOf(id));
    EXPECT_EQ(distinct.size(), 10);
    EXPECT_EQ(colours.indexOf(eleven[10]), int(voiceStableHash(eleven[10]) % 10)) << "the eleventh shares";
    const QHash<QString, int> before = [&] {
        QHash<QString, int> all;
        for (const QString& id : eleven)
            all.insert(id, colours.indexOf(id));
        return all;
    }();
    // One leaves, a newcomer joins: everyone else keeps their colour, the newcomer takes the
    // freed one (the only free colour from any index on).
    QStringList next = eleven;
    const int freed = colours.indexOf(next.takeAt(3));
    next << QStringLiteral("newcomer");
    colours.sync(next);
    for (const QString& id : next.mid(0, 10))
        EXPECT_EQ(colours.indexOf(id), before.value(id)) << id.toStdString();
    EXPECT_EQ(colours.indexOf(QStringLiteral("newcomer")), freed);
    EXPECT_EQ(colours.of(QStringLiteral("nobody")),
              MemberColors::paletteColour(int(voiceStableHash("nobody") % 10)));
}

class VoiceFigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        VoiceBubbleChart::positions().clear();
        VoiceBubbleChart::energies().clear();
    }
    void TearDown() override {
        waves.reset();
        chart.reset();
        Clock::setInstance(nullptr);
    }
    VoiceFigureInputs figures(const QList<RoomParticipant>& participants) {
        VoiceFigureInputs f;
        f.participants = participants;
        f.localIdentity = QStringLiteral("me");
        for (const RoomParticipant& p : participants)
            if (p.identity != f.localIdentity)
                f.withMenu.insert(p.identity);
        f.onMenu = [this](const RoomParticipant& p) { menus << p.identity; };
        f.onWatch = [this](const RoomParticipant& p) { watches << p.identity; };
        return f;
    }
    VoiceWaveView& showWaves(const VoiceFigureInputs& f) {
        waves = std::make_unique<VoiceWaveView>();
        waves->resize(800, 400);
        waves->setInputs(f);
        waves->show();
        return *waves;
    }
    // Silent members with their microphones on, as a room shows them.
    VoiceFigureInputs inputsOf(const QStringList& room) {
        QList<RoomParticipant> members;
        for (const QString& id : room)
            members << figureParticipant(id);
        VoiceFigureInputs f = figures(members);
        f.micOn = QSet<QString>(room.begin(), room.end());
        return f;
    }
    // Directions as a real generator gives them, the same at every run.
    static std::function<double()> steadyRandom() {
        return [state = quint32(7)]() mutable {
            state = state * 1664525u + 1013904223u;
            return double(state >> 8) / double(1u << 24);
        };
    }
    // A chart of `room` after 20 s of steps, painted.
    VoiceBubbleChart& settledChart(const QStringList& room) {
        VoiceBubbleChart::positions().clear();
        VoiceBubbleChart& view = showChart(inputsOf(room), QSize(900, 600));
        view.setRandom(steadyRandom());
        for (int i = 0; i < 400; ++i)
            view.step();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        return view;
    }
    VoiceBubbleChart& showChart(const VoiceFigureInputs& f, QSize size = {600, 400}) {
        chart = std::make_unique<VoiceBubbleChart>();
        chart->setRandom([] { return 0.25; });
        chart->resize(size);
        chart->setInputs(f);
        chart->show();
        chart->setPaused(false);
        return *chart;
    }

    ManualClock clock;
    std::unique_ptr<VoiceWaveView> waves;
    std::unique_ptr<VoiceBubbleChart> chart;
    QStringList menus, watches;
};

TEST_F(VoiceFigureTest, WaveLevelsRiseFastFallSlowlyAndAStallIsCapped) {
    VoiceFigureInputs f = figures({figureParticipant("me"), figureParticipant("ann", true)});
    VoiceWaveView& view = showWaves(f);
    ASSERT_TRUE(view.ticking());
    view.tick(10000);
    // A frame after a long pause counts as 0.05 s: the speaker rises by 14 x 0.05 of the way.
    EXPECT_NEAR(view.levelOf("ann"), 1.0 * 0.7, 1e-9);
    const double phase =
        stableUnit("ann", 3) * 2 * M_PI + (stableUnit("ann", 2) * 1.4 + 1.4) * 0.05 * (0.7 * 2.5 + 1);
    EXPECT_NEAR(view.phaseOf("ann"), phase, 1e-9);
    EXPECT_EQ(view.speakingSet(), QSet<QString>{"ann"});
    for (int i = 1; i <= 60; ++i)
        view.tick(10000 + i * 1000 / 60);
    EXPECT_NEAR(view.levelOf("ann"), 1.0, 1e-3);
    EXPECT_GT(view.frames(), 60);

    // Silence: the level falls at 2.5 a second, to about 22 % after 0.6 s of frames.
    f.participants[1] = figureParticipant("ann");
    view.setInputs(f);
    const int afterInputs = view.chipRebuilds();
    for (int i = 61; i <= 96; ++i)
        view.tick(10000 + i * 1000 / 60);
    EXPECT_NEAR(view.levelOf("ann"), 0.22, 0.02);
    EXPECT_EQ(view.chipRebuilds(), afterInputs + 1) << "the chips change once, when ann stops";

    // The push-to-talk key held in silence: the user's own wave rises towards 0.35, the chip speaks.
    f.pttActive = true;
    view.setInputs(f);
    for (int i = 97; i <= 200; ++i)
        view.tick(10000 + i * 1000 / 60);
    EXPECT_NEAR(view.levelOf("me"), 0.35, 1e-3);
    EXPECT_TRUE(view.chips().first()->facts().speaking);

    // A member who leaves loses level and phase at the next frame.
    f.participants.removeLast();
    view.setInputs(f);
    view.tick(20000);
    EXPECT_EQ(view.levelOf("ann"), 0);
    EXPECT_EQ(view.chips().size(), 1);
}

TEST_F(VoiceFigureTest, WavesRunOnTheFrameClockOnlyWhileShownAndStayPinnedAtTheEdges) {
    VoiceWaveView& view = showWaves(figures({figureParticipant("me"), figureParticipant("ann", true)}));
    EXPECT_TRUE(FrameClock::instance().running());
    clock.advance(FrameClock::kFrameMs * 10);
    EXPECT_EQ(view.frames(), 10);
    EXPECT_GT(view.levelOf("ann"), 0.5);
    view.showMinimized();
    EXPECT_FALSE(FrameClock::instance().running()) << "a minimised window wakes for no frames";
    view.showNormal();
    EXPECT_TRUE(FrameClock::instance().running());
    view.hide();
    EXPECT_FALSE(view.ticking());
    EXPECT_FALSE(FrameClock::instance().running()) << "nobody listens: no frames at all";
    clock.advance(1000);
    EXPECT_EQ(view.frames(), 10);

    const QSizeF canvas(600, 200);
    for (const double level : {0.0, 1.0}) {
        const QList<QPointF> points = VoiceWaveView::wavePoints("ann", level, 1.3, canvas);
        ASSERT_FALSE(points.isEmpty());
        EXPECT_NEAR(points.first().y(), 100, 1e-9) << "pinned to the baseline";
        EXPECT_NEAR(points.last().y(), 100, 1e-9);
        EXPECT_EQ(points.last().x(), 600);
        double peak = 0;
        for (const QPointF& point : points)
            peak = std::max(peak, std::abs(point.y() - 100));
        EXPECT_LE(peak, 200 * 0.42 * (level * 0.96 + 0.04) + 1e-9);
        EXPECT_GT(peak, 200 * 0.42 * (level * 0.96 + 0.04) * 0.3) << "a silent wave still moves, faintly";
    }

    // One participant: one chip; nobody: nothing at all.
    VoiceFigureInputs one = figures({figureParticipant("me")});
    view.setInputs(one);
    EXPECT_EQ(view.chips().size(), 1);
    view.setInputs(figures({}));
    EXPECT_TRUE(view.chips().isEmpty());
    EXPECT_FALSE(view.findChild<QWidget*>("voice_wave_canvas")->isVisibleTo(&view));
}

// A frame repaints the band the waves reach, now or the frame before: a silent room a thin
// strip around the baseline, a loud one most of the canvas; the waves are drawn in their colours.
TEST_F(VoiceFigureTest, AFrameRepaintsOnlyTheBandTheWavesReach) {
    VoiceWaveView& view = showWaves(figures({figureParticipant("me"), figureParticipant("ann")}));
    auto* canvas = view.findChild<QWidget*>("voice_wave_canvas");
    ASSERT_TRUE(canvas);
    for (int i = 1; i <= 3; ++i)
        view.tick(i * 16);
    const QRect quiet = view.repaintedBand();
    EXPECT_LT(quiet.height(), canvas->height() / 4);
    EXPECT_TRUE(quiet.contains(QPoint(canvas->width() / 2, canvas->height() / 2)));

    VoiceFigureInputs loud = figures({figureParticipant("me"), figureParticipant("ann", true)});
    view.setInputs(loud);
    for (int i = 4; i <= 60; ++i)
        view.tick(i * 16);
    const QRect band = view.repaintedBand();
    EXPECT_GT(band.height(), canvas->height() / 2);
    double peak = 0;
    QPointF top;
    for (const WaveStroke& wave : view.strokes(QSizeF(canvas->size())))
        for (const QPointF& point : wave.points) {
            EXPECT_TRUE(point.y() >= band.top() && point.y() <= band.bottom() + 1) << point.x() << "," << point.y();
            if (wave.level > 0.5 && std::abs(point.y() - canvas->height() / 2.0) > peak) {
                peak = std::abs(point.y() - canvas->height() / 2.0);
                top = point;
            }
        }
    const QColor drawn = canvas->grab().toImage().pixelColor(top.toPoint());
    const QColor ann = view.colours().of("ann");
    EXPECT_LT(std::abs(drawn.hue() - ann.hue()), 12) << drawn.name().toStdString();
}

TEST_F(VoiceFigureTest, WaveChipsWatchSharesAndOpenOthersMenus) {
    VoiceFigureInputs f =
        figures({figureParticipant("me"), figureParticipant("ann"), figureParticipant("bob")});
    f.sharingIds = {"bob"};
    f.micOn = {"me", "bob"};
    VoiceWaveView& view = showWaves(f);
    QApplication::processEvents();
    auto* mine = view.findChild<VoiceWaveChip*>("wave_me");
    auto* ann = view.findChild<VoiceWaveChip*>("wave_ann");
    auto* bob = view.findChild<VoiceWaveChip*>("wave_bob");
    ASSERT_TRUE(mine && ann && bob);
    EXPECT_TRUE(ann->facts().micMuted);
    EXPECT_FALSE(bob->facts().micMuted);
    EXPECT_EQ(ann->facts().colour, view.colours().of("ann"));
    QTest::mouseClick(mine, Qt::RightButton);
    QTest::mouseClick(ann, Qt::LeftButton);
    EXPECT_TRUE(menus.isEmpty()) << "the user's own chip has no menu; a tap without a share does nothing";
    QTest::mouseClick(ann, Qt::RightButton);
    QTest::mouseClick(bob, Qt::LeftButton);
    EXPECT_EQ(menus, QStringList{"ann"});
    EXPECT_EQ(watches, QStringList{"bob"});
    // The chips are centred on their line below the canvas.
    const QRect canvas = view.findChild<QWidget*>("voice_wave_canvas")->geometry();
    const int left = mine->mapTo(&view, QPoint()).x();
    const int right = view.width() - bob->mapTo(&view, QPoint(bob->width(), 0)).x();
    EXPECT_NEAR(left, right, 2);
    EXPECT_LE(canvas.bottom(), mine->mapTo(&view, QPoint()).y());
}

// A chip that starts or stops speaking changes its pill over 150 ms, not at once; the pill's
// pixels follow the look halfway.
TEST_F(VoiceFigureTest, AWaveChipsPillTakesAHundredAndFiftyMillisecondsToChange) {
    VoiceFigureInputs f = figures({figureParticipant("me"), figureParticipant("ann")});
    VoiceWaveView& view = showWaves(f);
    auto* ann = view.findChild<VoiceWaveChip*>("wave_ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->speakingLook(), 0) << "a new chip shows its look at once";
    const QPoint inside(ann->width() - 6, ann->height() / 2);
    const auto pill = [&] { return ann->grab().toImage().pixel(inside); };
    const QRgb silentPixel = pill();
    // How far the pill's colour has moved from its silent one.
    const auto fill = [&] {
        const QRgb now = pill();
        return std::abs(qRed(now) - qRed(silentPixel)) + std::abs(qGreen(now) - qGreen(silentPixel)) +
               std::abs(qBlue(now) - qBlue(silentPixel));
    };
    const int silent = fill();
    f.participants[1] = figureParticipant("ann", true);
    view.setInputs(f);
    view.tick(16);
    ASSERT_TRUE(ann->facts().speaking);
    EXPECT_LT(ann->speakingLook(), 0.2);
    clock.advance(80);
    EXPECT_GT(ann->speakingLook(), 0.4);
    EXPECT_LT(ann->speakingLook(), 0.7);
    const int halfway = fill();
    clock.advance(VoiceWaveChip::kFadeMs);
    EXPECT_EQ(ann->speakingLook(), 1);
    const int speaking = fill();
    EXPECT_LT(silent, halfway);
    EXPECT_LT(halfway, speaking);

    // A member who starts again halfway through the fade turns back from where the pill stands.
    f.participants[1] = figureParticipant("ann");
    view.setInputs(f);
    view.tick(1000);
    ASSERT_FALSE(ann->facts().speaking);
    clock.advance(80);
    const double fading = ann->speakingLook();
    EXPECT_NEAR(fading, 1 - 80.0 / VoiceWaveChip::kFadeMs, 0.12);
    f.participants[1] = figureParticipant("ann", true);
    view.setInputs(f);
    view.tick(1016);
    EXPECT_NEAR(ann->speakingLook(), fading, 1e-9) << "no jump";
    clock.advance(VoiceWaveChip::kFadeMs);
    EXPECT_EQ(ann->speakingLook(), 1);
}

// A bubble's size follows the chart's radius over 150 ms with an ease-out, around a centre that
// stays put; the speaker's live camera is not asked for where no stream is given.
TEST_F(VoiceFigureTest, ABubbleGrowsToItsRadiusOverAHundredAndFiftyMilliseconds) {
    VoiceFigureInputs f = figures({figureParticipant("me"), figureParticipant("ann")});
    f.cameras = {"ann"};
    VoiceBubbleChart& view = showChart(f);
    auto* ann = view.findChild<VoiceBubble*>("bubble_ann");
    ASSERT_TRUE(ann);
    const double small = ann->shownRadius();
    EXPECT_EQ(small, view.radii().minimum) << "a new bubble starts at its size";
    EXPECT_TRUE(ann->facts().camera);
    EXPECT_FALSE(ann->camera()) << "no stream, the avatar";
    const QPointF centre = ann->pos() + ann->circleCentre();

    VoiceBubbleChart::energies()["ann"] = 0.5;
    view.setInputs(f);
    const double target = view.radiusFor("ann");
    EXPECT_EQ(ann->facts().radius, target);
    EXPECT_NEAR(ann->shownRadius(), small, 1e-9);
    clock.advance(48);
    const double early = ann->shownRadius();
    EXPECT_GT(early - small, (target - small) * 0.5) << "an ease-out: most of the way early";
    EXPECT_LT(early, target);
    EXPECT_LE(QLineF(ann->pos() + ann->circleCentre(), centre).length(), 1.5) << "the centre stays";
    EXPECT_GE(ann->height(), 2 * early);
    clock.advance(VoiceBubble::kResizeMs);
    EXPECT_EQ(ann->shownRadius(), target);

    // Shrinking keeps the widget large enough for the circle until it is small.
    VoiceBubbleChart::energies()["ann"] = 0;
    view.setInputs(f);
    clock.advance(16);
    EXPECT_GE(ann->height(), 2 * ann->shownRadius());
    clock.advance(VoiceBubble::kResizeMs);
    EXPECT_EQ(ann->shownRadius(), view.radii().minimum);
    EXPECT_LE(ann->height(), std::ceil(2 * view.radii().minimum + 2));
}

// The canvas's own pixel writer against what the wave's geometry says: the line where the
// points are, the fill between it and the baseline, the glow beside a loud wave only, nothing
// beyond it; rows it was not asked for are left as they were.
TEST(WaveRasterTest, LineFillAndGlowLieWhereTheWaveIs) {
    const QSizeF canvas(300, 200);
    const QColor colour = QColor::fromRgba(0xFF4FC3F7);
    const auto wave = [&](double level) {
        return WaveStroke{VoiceWaveView::wavePoints(QStringLiteral("ann"), level, 0.7, canvas), colour, level};
    };
    const auto alphaAt = [](const QImage& image, double x, double y) {
        return qAlpha(image.pixel(int(x), int(std::floor(y))));
    };
    WaveRaster raster;
    for (const double level : {1.0, 0.04}) {
        const WaveStroke stroke = wave(level);
        raster.paint(canvas, 1, 0, 200, Qt::gray, {stroke});
        const QImage& image = raster.image();
        ASSERT_EQ(image.size(), QSize(300, 200));
        int glowing = 0;
        for (qsizetype i = 2; i + 2 < stroke.points.size(); i += 5) {
            const QPointF at = stroke.points[i];
            EXPECT_GE(alphaAt(image, at.x(), at.y()), 0.5 * 255) << "the line at x " << at.x();
            const double away = at.y() < 100 ? -1 : 1; // outwards, away from the baseline
            if (std::abs(at.y() - 100) > 12) {
                const int fill = alphaAt(image, at.x(), 100 + (at.y() - 100) / 2);
                EXPECT_NEAR(fill, (0.1 + 0.14 * level) * 255, 3 + (level > 0.05 ? 40 : 0)) << at.x();
            }
            const double outside = at.y() + away * 8;
            if (outside > 0 && outside < 200 && alphaAt(image, at.x(), outside) > 0)
                ++glowing;
        }
        // Well beyond the wave's furthest swing and its glow (which the steep flanks beside a
        // peak spread a little further), nothing.
        double swing = 0;
        for (const QPointF& point : stroke.points)
            swing = std::max(swing, std::abs(point.y() - 100));
        for (const double far : {100 - swing - 30, 100 + swing + 30}) {
            if (far <= 0 || far >= 200)
                continue;
            for (int x = 0; x < 300; x += 7)
                EXPECT_EQ(alphaAt(image, x, far), 0) << "far from the wave at " << x << "," << far;
        }
        if (level > WaveRaster::kGlowFrom)
            EXPECT_GT(glowing, 10) << "a loud wave glows beside its line";
        else
            EXPECT_EQ(glowing, 0) << "a quiet wave has no glow";
        EXPECT_EQ(qAlpha(image.pixel(150, 0)), 0);
    }
    // A band: only its rows change.
    raster.paint(canvas, 1, 0, 200, Qt::gray, {wave(1)});
    const QImage before = raster.image().copy();
    raster.paint(canvas, 1, 90, 110, Qt::gray, {});
    for (const int row : {20, 80, 115, 180})
        EXPECT_EQ(raster.image().copy(0, row, 300, 1), before.copy(0, row, 300, 1)) << row;
    EXPECT_NE(raster.image().copy(0, 95, 300, 10), before.copy(0, 95, 300, 10));
}

// Over the room's background the canvas's picture is opaque and, pixel for pixel, what the
// transparent one gives when laid over that background, in the dark theme and the light one.
TEST(WaveRasterTest, OverABackgroundThePictureIsTheTransparentOneLaidOverIt) {
    const QSizeF canvas(300, 200);
    const WaveStroke loud{VoiceWaveView::wavePoints(QStringLiteral("ann"), 0.8, 0.7, canvas),
                          QColor::fromRgba(0xFF4FC3F7), 0.8};
    for (const QColor background : {QColor(0x31, 0x33, 0x38), QColor(Qt::white)}) {
        WaveRaster clear;
        clear.paint(canvas, 1, 0, 200, Qt::gray, {loud});
        QImage laid(300, 200, QImage::Format_ARGB32_Premultiplied);
        laid.fill(background);
        QPainter(&laid).drawImage(0, 0, clear.image());
        WaveRaster opaque;
        opaque.paint(canvas, 1, 0, 200, Qt::gray, {loud}, background);
        int worst = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                const QRgb a = laid.pixel(x, y);
                const QRgb b = opaque.image().pixel(x, y);
                ASSERT_EQ(qAlpha(b), 255) << x << "," << y;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 2) << background.name().toStdString();
        EXPECT_EQ(opaque.image().pixelColor(150, 2), background) << "away from the waves, the background";
    }
}

TEST(VoiceBubbleRadiiTest, RadiiFollowTheAreaAndShrinkBeyondEight) {
    struct Case {
        double w, h;
        int n;
        double maximum, minimum;
    };
    for (const Case& c : {Case{300, 200, 3, 60, 14}, Case{1000, 800, 3, 140, 25.2}, Case{100, 100, 2, 40, 14},
                          Case{300, 200, 8, 60, 14}, Case{300, 200, 9, 60 * 8.0 / 9, 14 * 8.0 / 9},
                          Case{300, 200, 16, 30, 7}}) {
        const VoiceBubbleRadii r = voiceBubbleRadii(c.w, c.h, c.n);
        EXPECT_NEAR(r.maximum, c.maximum, 1e-9) << c.w << "x" << c.h << " n=" << c.n;
        EXPECT_NEAR(r.minimum, c.minimum, 1e-9) << c.w << "x" << c.h << " n=" << c.n;
    }
}

// A name's pill is measured once and kept: a name measured in one font keeps no width for another
// (the small label of a small bubble, a larger or other application font).
TEST(VoiceBubbleLabelTest, ANamesPillIsAsWideAsItsNameInTheFontItIsDrawnIn) {
    QFont larger = QApplication::font();
    larger.setFamily(QStringLiteral("DejaVu Serif"));
    struct Case {
        QFont base;
        double radius;
        int marks;
    };
    const QString name = QStringLiteral("Wilhelmina");
    for (const Case& c : {Case{QApplication::font(), 40, 0}, Case{QApplication::font(), 20, 0},
                          Case{QApplication::font(), 40, 2}, Case{larger, 40, 0}}) {
        const double text =
            std::min(96.0, QFontMetricsF(VoiceBubble::labelFont(c.base, c.radius)).horizontalAdvance(name));
        EXPECT_DOUBLE_EQ(VoiceBubble::labelHalfWidth(c.base, name, c.marks, c.radius),
                         (text + 10 + 10 * c.marks) / 2)
            << c.base.family().toStdString() << " radius " << c.radius << " marks " << c.marks;
    }
    EXPECT_LT(VoiceBubble::labelHalfWidth(QApplication::font(), name, 0, 20),
              VoiceBubble::labelHalfWidth(QApplication::font(), name, 0, 40))
        << "a small bubble's label is smaller";
}

TEST_F(VoiceFigureTest, ALoneBubbleEasesToTheCentreAndThenRestsWithoutRebuilds) {
    VoiceBubbleChart& view = showChart(figures({figureParticipant("me")}));
    VoiceBubbleChart::positions()["me"] = QPointF(100, 100);
    view.step();
    const QPointF at = VoiceBubbleChart::positions().value("me");
    EXPECT_NEAR(at.x(), 100 + (300 - 100) * 0.2, 1e-9);
    EXPECT_NEAR(at.y(), 100 + (200 - 100) * 0.2, 1e-9);
    for (int i = 0; i < 60; ++i)
        view.step();
    EXPECT_LE(QLineF(VoiceBubbleChart::positions().value("me"), QPointF(300, 200)).length(), 0.5);
    const int rebuilds = view.rebuilds();
    view.step();
    view.step();
    EXPECT_EQ(view.rebuilds(), rebuilds) << "at rest nothing is built again";
    auto* bubble = view.findChild<VoiceBubble*>("bubble_me");
    ASSERT_TRUE(bubble);
    EXPECT_NEAR((bubble->pos() + bubble->circleCentre() - QPointF(300, 200)).manhattanLength(), 0, 2);
}

// Silent members settle where the pull to the centre and their spacing balance: the chart still
// rebuilds at every step, but nothing on screen changes, so nothing is painted.
TEST_F(VoiceFigureTest, ASettledSilentRoomRebuildsButPaintsNothing) {
    for (const QStringList& room :
         {QStringList{"me", "ann"}, QStringList{"me", "ann", "bob", "cyd", "dee"}}) {
        SCOPED_TRACE(room.join(u',').toStdString());
        VoiceBubbleChart& view = settledChart(room);
        belmiq::testing::SubtreePaints paints(view);
        const int rebuilds = view.rebuilds();
        for (int i = 0; i < 20; ++i) {
            view.step();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(view.rebuilds(), rebuilds + 20) << "the balance moves the bubbles at every step";
        EXPECT_EQ(paints.paints, 0);
    }
}

// A bubble follows its place in the layout once that is a pixel or more away (a sway below a
// pixel left it jumping to and fro as its place crossed the middle of a pixel), and its move
// repaints where it was and where it goes, not the other bubbles.
TEST_F(VoiceFigureTest, ABubbleFollowsItsPlaceByWholePixelsAndItsMovePaintsNoOtherBubble) {
    struct Case {
        QPointF offset;
        bool moves;
    };
    for (const Case& c :
         {Case{{0.6, 0}, false}, Case{{0, -0.6}, false}, Case{{8, 0}, true}, Case{{0, 8}, true}}) {
        SCOPED_TRACE(::testing::Message() << c.offset.x() << "," << c.offset.y());
        const QStringList room{"me", "ann", "bob", "cyd", "dee"};
        VoiceBubbleChart& view = settledChart(room);
        auto* ann = view.findChild<VoiceBubble*>("bubble_ann");
        ASSERT_TRUE(ann);
        const VoiceBubble* farthest = nullptr;
        for (const QString& id : room)
            if (auto* bubble = view.findChild<VoiceBubble*>("bubble_" + id);
                !farthest ||
                QLineF(bubble->pos(), ann->pos()).length() > QLineF(farthest->pos(), ann->pos()).length())
                farthest = bubble;
        belmiq::testing::SubtreePaints annPaints(*ann);
        belmiq::testing::SubtreePaints farPaints(*const_cast<VoiceBubble*>(farthest));
        const QPoint shown = ann->pos();
        VoiceBubbleChart::positions()["ann"] = shown + ann->circleCentre() + c.offset;
        view.setInputs(inputsOf(room)); // a build without a simulation step
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(ann->pos() != shown, c.moves);
        if (c.moves) {
            EXPECT_EQ(ann->pos(), (shown + c.offset).toPoint());
        }
        EXPECT_EQ(annPaints.paints > 0, c.moves);
        EXPECT_EQ(farPaints.paints, 0) << farthest->objectName().toStdString();
    }
}

TEST_F(VoiceFigureTest, BubblesStartTogetherPartAndSettleWithoutOverlap) {
    VoiceBubbleChart& view =
        showChart(figures({figureParticipant("me"), figureParticipant("ann"), figureParticipant("bob")}));
    for (const QString id : {"me", "ann", "bob"})
        EXPECT_EQ(VoiceBubbleChart::positions().value(id), QPointF(300, 200))
            << "everyone starts at the centre";
    view.step();
    EXPECT_NE(VoiceBubbleChart::positions().value("me"), VoiceBubbleChart::positions().value("ann"));
    for (int i = 0; i < 400; ++i)
        view.step();
    const QStringList ids = {"me", "ann", "bob"};
    for (int a = 0; a < 3; ++a) {
        const QPointF pa = VoiceBubbleChart::positions().value(ids[a]);
        const double r = view.radiusFor(ids[a]);
        EXPECT_GE(pa.x(), r - 1e-9);
        EXPECT_LE(pa.x(), 600 - r + 1e-9);
        for (int b = a + 1; b < 3; ++b)
            EXPECT_GE(QLineF(pa, VoiceBubbleChart::positions().value(ids[b])).length(),
                      view.reachFor(ids[a]) + view.reachFor(ids[b]) + 3 - 1.0)
                << ids[a].toStdString() << " and " << ids[b].toStdString();
    }
}

TEST_F(VoiceFigureTest, SpeakersGrowOthersShrinkAndASilentRoomHolds) {
    VoiceFigureInputs f = figures({figureParticipant("me"), figureParticipant("ann")});
    VoiceBubbleChart& view = showChart(f);
    VoiceBubbleChart::energies()["me"] = 0.5;
    for (int i = 0; i < 10; ++i)
        view.step();
    EXPECT_EQ(VoiceBubbleChart::energies().value("me"), 0.5) << "nobody speaks: sizes hold";
    f.participants[1] = figureParticipant("ann", true);
    view.setInputs(f);
    view.step();
    EXPECT_NEAR(VoiceBubbleChart::energies().value("ann"), 0.025, 1e-9);
    EXPECT_NEAR(VoiceBubbleChart::energies().value("me"), 0.488, 1e-9);
    for (int i = 1; i < 40; ++i)
        view.step();
    EXPECT_NEAR(VoiceBubbleChart::energies().value("ann"), 1.0, 1e-9) << "full size after 2 s";
    EXPECT_NEAR(view.radiusFor("ann"), view.radii().maximum, 1e-9);
    EXPECT_TRUE(view.findChild<VoiceBubble*>("bubble_ann")->facts().speaking);

    // The push-to-talk key held in silence grows the bubble without the speaking ring.
    f.participants[1] = figureParticipant("ann");
    f.pttActive = true;
    view.setInputs(f);
    view.step();
    EXPECT_GT(VoiceBubbleChart::energies().value("me"), 0.0);
    EXPECT_FALSE(view.findChild<VoiceBubble*>("bubble_me")->facts().speaking);

    // Leaving drops position and energy; showing a chart again keeps everyone else's.
    f.participants.removeLast();
    view.setInputs(f);
    view.step();
    EXPECT_FALSE(VoiceBubbleChart::energies().contains("ann"));
    EXPECT_FALSE(VoiceBubbleChart::positions().contains("ann"));
    const QPointF mine = VoiceBubbleChart::positions().value("me");
    const double energy = VoiceBubbleChart::energies().value("me");
    showChart(f);
    EXPECT_EQ(VoiceBubbleChart::positions().value("me"), mine);
    EXPECT_EQ(VoiceBubbleChart::energies().value("me"), energy);
}

// A chart stops stepping once its layout is at rest and new inputs start it again. One or two
// bubbles rest where a step moves nothing; three or more never do: they end up turning as a
// whole, a pixel every ten seconds or so, and the chart stops there. It must not stop on the way:
// three bubbles started together pass through a line that barely moves for seconds before it
// gives way to a triangle.
TEST_F(VoiceFigureTest, AChartComesToRestOnlyOnceItsBubblesArePacked) {
    struct Case {
        QStringList room;
        QSize size;
        // Rooms of one or two settle where a further step moves nothing.
        bool stillAtRest;
    };
    const QStringList five{"me", "ann", "bob", "cyd", "dee"};
    for (const Case& c :
         {Case{{"me"}, {900, 600}, true}, Case{{"me", "ann"}, {900, 600}, true},
          Case{{"me", "ann", "bob"}, {900, 600}, false}, Case{{"me", "ann", "bob"}, {600, 400}, false},
          Case{five, {900, 600}, false}, Case{five, {600, 400}, false}}) {
        SCOPED_TRACE(::testing::Message() << c.room.join(u',').toStdString() << " in " << c.size.width());
        VoiceBubbleChart::positions().clear();
        VoiceBubbleChart::energies().clear();
        VoiceFigureInputs f = inputsOf(c.room);
        VoiceBubbleChart& view = showChart(f, c.size);
        // A direction along an axis parts three bubbles into a line so exact that it never gives way.
        view.setRandom(steadyRandom());
        const auto restsWithin = [&](int seconds) {
            for (int second = 0; second < seconds; ++second) {
                clock.advance(1000);
                if (!view.ticking())
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(restsWithin(120));
        if (c.stillAtRest) {
            const QHash<QString, QPointF> places = VoiceBubbleChart::positions();
            EXPECT_FALSE(view.step()) << "a further step changes nothing";
            EXPECT_EQ(VoiceBubbleChart::positions(), places);
        }
        // Packed: no bubble overlaps another, and each touches its nearest (within the 3 % pull of
        // a step, a pixel or so); three touch each other.
        for (const QString& a : c.room) {
            double nearestGap = 1e9;
            for (const QString& b : c.room) {
                if (a == b)
                    continue;
                const double gap =
                    QLineF(VoiceBubbleChart::positions().value(a), VoiceBubbleChart::positions().value(b))
                        .length() -
                    (view.reachFor(a) + view.reachFor(b) + 3);
                EXPECT_GT(gap, -0.5) << a.toStdString() << " overlaps " << b.toStdString();
                if (c.room.size() == 3) {
                    EXPECT_LT(gap, 2) << a.toStdString() << " is apart from " << b.toStdString();
                }
                nearestGap = std::min(nearestGap, gap);
            }
            if (c.room.size() > 1) {
                EXPECT_LT(nearestGap, 2) << a.toStdString() << " touches nobody";
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        belmiq::testing::SubtreePaints paints(view);
        const int rebuilds = view.rebuilds();
        clock.advance(5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.rebuilds(), rebuilds);
        EXPECT_EQ(paints.paints, 0) << "a chart at rest draws nothing";

        // Someone speaks: the bubbles step again until the speaker is full size and all is still.
        f.participants.last() = figureParticipant(c.room.last(), true);
        view.setInputs(f);
        EXPECT_TRUE(view.ticking());
        clock.advance(3000);
        EXPECT_EQ(view.radiusFor(c.room.last()), view.radii().maximum);
        EXPECT_TRUE(restsWithin(120));
    }
}

TEST_F(VoiceFigureTest, BubblesStepEveryFiftyMillisecondsOnlyWhileActive) {
    VoiceFigureInputs f = figures({figureParticipant("me", true), figureParticipant("ann")});
    VoiceBubbleChart& view = showChart(f);
    ASSERT_TRUE(view.ticking());
    clock.advance(1000);
    const double grown = VoiceBubbleChart::energies().value("me");
    EXPECT_NEAR(grown, 0.025 * 20, 0.03) << "twenty steps a second";
    view.setPaused(true);
    EXPECT_FALSE(view.ticking());
    clock.advance(1000);
    EXPECT_EQ(VoiceBubbleChart::energies().value("me"), grown) << "inactive: the bubbles freeze";
    view.setPaused(false);
    clock.advance(500);
    EXPECT_GT(VoiceBubbleChart::energies().value("me"), grown);
    view.showMinimized();
    EXPECT_FALSE(view.ticking()) << "a minimised window wakes for no steps";
    view.showNormal();
    EXPECT_TRUE(view.ticking());
    view.hide();
    EXPECT_FALSE(view.ticking());

    // Only others' bubbles open a menu; a sharer's bubble watches on a tap.
    f.sharingIds = {"ann"};
    view.show();
    view.setInputs(f);
    QTest::mouseClick(view.findChild<VoiceBubble*>("bubble_me"), Qt::RightButton);
    QTest::mouseClick(view.findChild<VoiceBubble*>("bubble_ann"), Qt::RightButton);
    QTest::mouseClick(view.findChild<VoiceBubble*>("bubble_ann"), Qt::LeftButton);
    EXPECT_EQ(menus, QStringList{"ann"});
    EXPECT_EQ(watches, QStringList{"ann"});
}

} // namespace
