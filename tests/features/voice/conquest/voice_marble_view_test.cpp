/*
 * Drives the marble view with synthetic mouse and wheel events on a hand-turned clock, then reads
 * back widgets, game state and painted pixels. The fixture installs the clock before a view
 * exists; its tests size and show a view, play time forward and act through the picker, the map or
 * straight on the session's game. Tests that edit the state by hand play a few frames before they
 * read chips or panels. The painter tests at the end use no fixture, so those that need a clock
 * install and remove it themselves.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/theme_palette.h"
#include "core/utils/clock.h"
#include "features/voice/widgets/conquest/kingdom_board_painter.h"
#include "features/voice/widgets/conquest/kingdom_map_view.h"
#include "features/voice/widgets/conquest/kingdom_roster_chip.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"
#include "features/voice/widgets/conquest/marble_layout.h"
#include "features/voice/widgets/conquest/voice_marble_view.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "tests/features/voice/conquest/conquest_fixture.h"
#include "tests/support/moving_pictures.h"
#include "tests/support/painted_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace belmiq {
namespace {

RoomParticipant member(const QString& identity, const QString& name = {}) {
    RoomParticipant p;
    p.identity = identity;
    p.name = name;
    return p;
}

// The room's people; the first is the user.
VoiceMarbleRoom roomOf(const QStringList& ids) {
    // Each name is the id with its first letter raised, so "ann" shows as "Ann". An empty list
    // gives an empty local identity, because value(0) does not fail out of range.
    VoiceMarbleRoom room;
    for (const QString& id : ids)
        room.participants << member(id, id.left(1).toUpper() + id.mid(1));
    room.localIdentity = ids.value(0);
    return room;
}

// Finds a descendant by object name and skips hidden ones, since the wide and phone arrangements
// can use the same name, as with "marble_rules". isVisibleTo asks whether the child would show if
// the parent did, so the parent itself need not be on screen. Returns null when no match is
// visible, which tests use to check that something is absent.
template <typename T = QWidget>
T* visibleChild(QWidget& parent, const QString& name) {
    for (T* child : parent.findChildren<T*>(name))
        if (child->isVisibleTo(&parent))
            return child;
    return nullptr;
}

class VoiceMarbleViewTest : public ::testing::Test {
protected:
    // The clock member is already built when this body runs, and the destructor body runs before
    // the member goes. The global pointer therefore refers to a live clock for as long as it is
    // set. Views are locals of the test body, so they are gone before the clock is taken away.
    VoiceMarbleViewTest() { Clock::setInstance(&clock); }
    ~VoiceMarbleViewTest() override {
        Clock::setInstance(nullptr);
        // shot() changes the application-wide palette and ends on the light one. Putting a fixed
        // palette back keeps one test's pictures from changing the colours of the next.
        AppColors::setPalette(paletteFor(AppThemeType::blue, false));
    }

    // The view's own frame clock runs on the manual clock.
    void play(double seconds) {
        // Time moves in whole 16 ms steps, rounded up: play(0.016) is one step, play(0.05) is four
        // (64 ms), play(0.1) is seven (112 ms). Small steps let the view's frame code run as it
        // would live, where one big jump would skip the frames between.
        for (double t = 0; t < seconds; t += 0.016)
            clock.advance(16);
    }

    // Plays until the round is open for the user's order.
    void untilOrdersOpen(VoiceMarbleView& view) {
        // The limit of 4000 steps is 64 s of manual time, so a round that never opens fails the
        // assertion below and does not hang the run.
        for (int i = 0; i < 4000 && !view.canMove(); ++i)
            play(0.016);
        ASSERT_TRUE(view.canMove());
    }

    // Saves one dark and one light picture of the view when BELMIQ_SHOTS_DIR names a directory,
    // and does nothing otherwise. The window colour is set and filled explicitly so that the grab
    // has the theme's background behind the view's own painting. It leaves the light palette set
    // until the fixture is torn down.
    void shot(VoiceMarbleView& view, const QString& name) {
        const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        for (bool light : {false, true}) {
            AppColors::setPalette(paletteFor(AppThemeType::blue, light));
            QPalette palette = view.palette();
            palette.setColor(QPalette::Window, AppColors::background());
            view.setPalette(palette);
            view.setAutoFillBackground(true);
            view.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + (light ? "_light.png" : "_dark.png"));
        }
    }

    // The point is in the map widget's own coordinates, so clicks made with it must be sent to the
    // map and not to the view.
    QPoint on(VoiceMarbleView& view, int city) { return view.map().cityOnScreen(city).toPoint(); }

    ManualClock clock;
};

TEST_F(VoiceMarbleViewTest, AloneInTheRoomItPlaysWithTheBotAndShowsBoardMapAndRoster) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(5);
    MarbleKingdomSession& session = *view.session();
    ASSERT_TRUE(session.hosting());
    ASSERT_TRUE(session.game);
    EXPECT_TRUE(session.game->isPlayer("bot"));
    EXPECT_TRUE(view.botShown());

    // The roster: the user's chip, then the bot's, at the layout's first two corners.
    const MarbleLayout layout = MarbleLayout::of(view.size(), 2, false, false);
    // Layout and slots are worked out afresh from the view's size and two players, the user and
    // the bot. The test then compares real widget positions with the same arithmetic the layout
    // tests cover.
    const QVector<QPointF> corners = layout.rosterSlots(2);
    auto* ann = view.findChild<KingdomRosterChip*>("marble_ann");
    auto* bot = view.findChild<KingdomRosterChip*>("marble_bot");
    ASSERT_TRUE(ann && bot);
    EXPECT_FALSE(ann->look().isBot);
    EXPECT_TRUE(bot->look().isBot);
    EXPECT_EQ(bot->look().name, "Marble Bot");
    // A chip widget starts kCrownRoom above its slot, which leaves space for the crown. Adding
    // that height back gives the corner the layout speaks of.
    EXPECT_EQ(ann->pos() + QPoint(0, KingdomRosterChip::kCrownRoom), corners[0].toPoint());
    EXPECT_EQ(bot->pos() + QPoint(0, KingdomRosterChip::kCrownRoom), corners[1].toPoint());
    EXPECT_FALSE(ann->look().onMenu) << "the user has no menu of their own";
    // toAlignedRect rounds outwards to whole pixels, so the map widget covers the fractional
    // layout rectangle completely.
    EXPECT_EQ(view.map().geometry(), layout.map.toAlignedRect());
    QWidget* rules = visibleChild(view, "marble_rules");
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->pos(), QPoint(int(layout.board.right()) - 40, int(layout.board.top())));

    // On to a volley in mid-fall, for the pictures.
    const auto falling = [&] {
        // Picks out a marble that is under way: it has no landing age yet and has already passed y
        // = 150. The loop below plays one frame at a time, for at most 48 s, so that it stops at
        // the first frame where this holds.
        return std::any_of(session.marbles.begin(), session.marbles.end(),
                           [](const auto& entry) { return !entry.second.landedAge && entry.second.y > 150; });
    };
    for (int i = 0; i < 3000 && !falling(); ++i)
        play(0.016);
    ASSERT_TRUE(falling());
    const QImage grab = view.grab().toImage();
    // Compares the middle of the board with a pixel near the view's bottom left corner. Only a
    // difference is asked for, because the board's colour there depends on what is falling.
    EXPECT_NE(grab.pixelColor(layout.board.center().toPoint()), grab.pixelColor(5, 715)) << "the board is drawn";
    EXPECT_EQ(grab.pixelColor(view.map().geometry().topLeft() + QPoint(20, 20)), QColor(0xFF1D4A73))
        << "the map lies on its sea";
    shot(view, "kingdom_1280");
    view.resize(900, 760);
    play(0.1);
    shot(view, "kingdom_900");
}

TEST_F(VoiceMarbleViewTest, OrdersGoThroughThePickerAndTheAmountTheUserChooses) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(2);
    untilOrdersOpen(view);
    MarbleKingdomSession& session = *view.session();
    ConquestGame& game = *session.game;
    // Dereferencing the optional relies on "ann" owning a capital at this point of a running game.
    const int capital = *game.capitalOf("ann");
    const int before = game.garrisons[std::size_t(capital)];
    // Sets the pool by hand so that the later sums are known whatever the marbles brought in. The
    // pool must hold something for the muster pick to reach its amount step.
    session.kingdomOf("ann").number = 6;

    // MUSTER, the capital, then half of the pool of six.
    auto* muster = visibleChild<QAbstractButton>(view, "marble_action_muster");
    ASSERT_TRUE(muster);
    QTest::mouseClick(muster, Qt::LeftButton);
    EXPECT_EQ(view.picker().step(), MarbleActionStep::muster);
    QTest::mouseClick(&view.map(), Qt::LeftButton, {}, on(view, capital));
    ASSERT_EQ(view.picker().step(), MarbleActionStep::musterAmount);
    shot(view, "kingdom_amount_1280");
    // Half of six is 3: the garrison grows by 3 and 3 stay in the pool. The order takes effect on
    // confirm, so the picker is back at idle and the game has changed before another frame is
    // played.
    QTest::mouseClick(visibleChild<QPushButton>(view, "marble_amount_50"), Qt::LeftButton);
    QTest::mouseClick(visibleChild<QPushButton>(view, "marble_amount_confirm"), Qt::LeftButton);
    EXPECT_EQ(view.picker().step(), MarbleActionStep::idle);
    EXPECT_EQ(game.garrisons[std::size_t(capital)], before + 3);
    EXPECT_EQ(session.kingdomOf("ann").number, 3) << "the rest of the pool stays";
    EXPECT_TRUE(session.movedThisRound());
    play(0.1);
    EXPECT_FALSE(visibleChild<QAbstractButton>(view, "marble_action_attack")->isEnabled())
        << "one order a round";

    // Next round: ATTACK from the capital, a neighbour, every soldier but one.
    untilOrdersOpen(view);
    // Capital, targets and garrison are read again, since a round has been played since the first
    // order and the numbers above no longer have to hold.
    const int source = *game.capitalOf("ann");
    const auto targets = game.attackTargets("ann", source);
    ASSERT_FALSE(targets.empty());
    const int garrison = game.garrisons[std::size_t(source)];
    ASSERT_GT(garrison, 2);
    QTest::mouseClick(visibleChild<QAbstractButton>(view, "marble_action_attack"), Qt::LeftButton);
    QTest::mouseClick(&view.map(), Qt::LeftButton, {}, on(view, source));
    QTest::mouseClick(&view.map(), Qt::LeftButton, {}, on(view, targets[0]));
    ASSERT_EQ(view.picker().step(), MarbleActionStep::attackAmount);
    // Confirming without choosing a share sends the preset amount, which is the garrison less one.
    // From a garrison of 10, an army of 9 would march and 1 would stay, so a source city is not
    // emptied by an attack.
    QTest::mouseClick(visibleChild<QPushButton>(view, "marble_amount_confirm"), Qt::LeftButton);
    ASSERT_FALSE(game.armies.empty());
    EXPECT_EQ(game.armies.back().owner, "ann");
    EXPECT_EQ(game.armies.back().count, garrison - 1);
    EXPECT_EQ(game.garrisons[std::size_t(source)], 1);

    // A tap beside every city while picking cancels the pick.
    untilOrdersOpen(view);
    QTest::mouseClick(visibleChild<QAbstractButton>(view, "marble_action_move"), Qt::LeftButton);
    EXPECT_EQ(view.picker().step(), MarbleActionStep::moveFrom);
    // The point (4, 4) lies in the map's top left corner, away from the cities. The click reaches
    // the map like any other, and the lack of a city under it is what ends the pick.
    QTest::mouseClick(&view.map(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(view.picker().step(), MarbleActionStep::idle);
}

TEST_F(VoiceMarbleViewTest, TheUsersSiegeIsFoughtInTheBattleWindowOverTheBattleArea) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(2);
    untilOrdersOpen(view);
    MarbleKingdomSession& session = *view.session();
    ConquestGame& game = *session.game;
    const int capital = *game.capitalOf("ann");
    // A garrison of 40 leaves enough to send 30 whatever the game dealt. The attack goes straight
    // to the session because the picker's path has its own test.
    game.garrisons[std::size_t(capital)] = 40;
    const auto targets = game.attackTargets("ann", capital);
    ASSERT_FALSE(targets.empty());
    session.attack(capital, targets[0], 30);
    // The lookup is by type and also finds hidden widgets, so the window is expected to exist
    // before any battle has begun. Its visibility is what changes later.
    auto* window = view.findChild<MarbleWorldBattleWindow*>();
    ASSERT_TRUE(window);
    // The army has to march first, so the battle starts some time after the order. The loop allows
    // 64 s of manual time for it.
    for (int i = 0; i < 4000 && session.battles.empty(); ++i)
        play(0.016);
    ASSERT_FALSE(session.battles.empty());
    play(0.5);
    EXPECT_TRUE(window->isVisible());
    const MarbleLayout layout = MarbleLayout::of(view.size(), 2, false, false);
    // The window's geometry is in the view's coordinates, the same as the battle area's. It need
    // only lie inside the area, not fill it, so the window may choose its own size there.
    EXPECT_TRUE(layout.battleArea(view.size()).toAlignedRect().contains(window->geometry()))
        << "everything right of the board";
    shot(view, "kingdom_battle_1280");
    view.resize(900, 760);
    play(0.1);
    EXPECT_TRUE(MarbleLayout::of(view.size(), 2, false, false)
                    .battleArea(view.size())
                    .toAlignedRect()
                    .contains(window->geometry()))
        << "everything below the board";
    shot(view, "kingdom_battle_900");
    // The battle ends and lingers; then the window goes.
    for (int i = 0; i < 6000 && !session.battles.empty(); ++i)
        play(0.016);
    play(0.1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(VoiceMarbleViewTest, ThePhoneFloatsItsPanelsOverTheMapAndKeepsTheBoardTheUserChose) {
    VoiceMarbleView view(roomOf({"ann", "bob"}));
    view.resize(400, 800);
    view.show();
    EXPECT_TRUE(view.phone());
    // Before a game there is no map to measure: the board starts as a thumbnail.
    auto* toggle = visibleChild<QAbstractButton>(view, "marble_board_toggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->width(), 132);
    EXPECT_EQ(toggle->accessibleName(), "Show the board");
    play(5);
    ASSERT_TRUE(view.session()->game);
    // Whether the full board fits depends on the map that was generated, so the test asks the view
    // and follows either answer. The 3 counts ann, bob and the bot. Full width is 400 - 2 * 8 =
    // 384; the thumbnail is 132.
    const bool fits = view.boardFits(view.size(), 3);
    EXPECT_EQ(toggle->width(), fits ? 384 : 132);

    QWidget* top = visibleChild(view, "marble_top_bar");
    QWidget* panel = visibleChild(view, "marble_action_panel");
    ASSERT_TRUE(top && panel);
    EXPECT_EQ(top->geometry(), QRect(8, 8, 384, 42));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. A
    // margin of 8 px under the panel in an 800 px view therefore gives 791.
    EXPECT_EQ(panel->geometry().bottom(), 800 - 8 - 1);
    QWidget* roster = visibleChild(view, "marble_roster");
    ASSERT_TRUE(roster);
    const auto chips = roster->findChildren<KingdomRosterChip*>();
    // Two people still get the bot beside them, which makes three chips.
    ASSERT_EQ(chips.size(), 3);
    // findChildren follows the widget tree, which need not match the order on screen. Sorting by x
    // gives the chips from left to right.
    QList<KingdomRosterChip*> ordered = chips;
    std::sort(ordered.begin(), ordered.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    EXPECT_EQ(ordered.last()->objectName(), "marble_bot") << "the bot comes last";
    EXPECT_TRUE(visibleChild(*top, "marble_rules"));
    EXPECT_TRUE(visibleChild(*panel, "marble_action_muster"));
    shot(view, fits ? "kingdom_phone_full" : "kingdom_phone_thumb");

    // A tap on the board flips it; the choice holds through a resize.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The tap must flip whichever state the first fit chose, so the expected widths swap: 132 if
    // the board was full, 384 if it was a thumbnail.
    EXPECT_EQ(toggle->width(), fits ? 132 : 384);
    // A new size is the moment when the board could be chosen automatically again. The extra 20 px
    // leave the width alone, so both expected widths stay as they were.
    view.resize(400, 820);
    play(0.05);
    EXPECT_EQ(toggle->width(), fits ? 132 : 384);
    shot(view, fits ? "kingdom_phone_thumb" : "kingdom_phone_full");

    // Knocked out: the round's status gives way to the off-line line in the action panel.
    EXPECT_FALSE(visibleChild(*panel, "marble_off_line"));
    // Puts the user out directly in the game's state. The panel picks this up in the frames played
    // next, without an event from the session.
    view.session()->game->out.insert("ann");
    play(0.05);
    auto* line = visibleChild<QLabel>(*panel, "marble_off_line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "You are out. Back in the next game.");
    EXPECT_FALSE(visibleChild(*panel, "marble_round_ring"));
    EXPECT_FALSE(visibleChild<QAbstractButton>(*panel, "marble_action_muster")->isEnabled());
}

TEST_F(VoiceMarbleViewTest, TheMapRefitsOnResizeUntilTheUserMovesItAndFitBringsTheIslandBack) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(5);
    KingdomMapView& map = view.map();
    ASSERT_TRUE(view.session()->game);
    const QRectF island = KingdomMapView::island(view.session()->game->map->world());
    // Recomputes the fitted scale from the map's present size at each call, so the same lambda
    // serves before and after a resize. m11 is the horizontal scale of the transform.
    const auto fitted = [&] {
        return KingdomMapView::fitFor(QSizeF(map.size()), island, false, {}).m11();
    };
    EXPECT_DOUBLE_EQ(map.transform().scale(), fitted());
    view.resize(1100, 720);
    play(0.05);
    EXPECT_DOUBLE_EQ(map.transform().scale(), fitted()) << "a resize refits while the user has not moved";

    QTest::mouseClick(visibleChild<QAbstractButton>(map, "marble_local_zoom_in"), Qt::LeftButton);
    const double zoomed = map.transform().scale();
    // One press of the zoom button multiplies the scale by 1.5 and marks the view as the user's.
    // From then on a resize no longer refits, until the fit button clears the mark.
    EXPECT_NEAR(zoomed, 1.5 * fitted(), 1e-9);
    EXPECT_TRUE(map.userMoved());
    view.resize(1280, 720);
    play(0.05);
    EXPECT_NE(map.transform().scale(), fitted()) << "the user's view is kept";
    QTest::mouseClick(visibleChild<QAbstractButton>(map, "marble_local_zoom_fit"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(map.transform().scale(), fitted());
    EXPECT_FALSE(map.userMoved());
}

TEST_F(VoiceMarbleViewTest, DragsPanTheMapWheelStepsZoomAboutThePointerAndOnlyATapPicks) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(2);
    untilOrdersOpen(view);
    KingdomMapView& map = view.map();
    ASSERT_FALSE(map.userMoved());
    const int capital = *view.session()->game->capitalOf("ann");
    QTest::mouseClick(visibleChild<QAbstractButton>(view, "marble_action_muster"), Qt::LeftButton);
    ASSERT_EQ(view.picker().step(), MarbleActionStep::muster);

    // A wheel step zooms by 1.2, keeping the map point under the pointer where it is.
    const QPointF pointer = map.cityOnScreen(capital) + QPointF(13, -7);
    const QPointF under = map.transform().value().inverted().map(pointer);
    const double before = map.transform().scale();
    // An angle delta of 120 is one notch of an ordinary wheel. The pixel delta is left null, as it
    // is for a mouse without fine scrolling.
    QWheelEvent wheel(pointer, map.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    EXPECT_NEAR(map.transform().scale(), 1.2 * before, 1e-9);
    EXPECT_TRUE(map.userMoved());
    const QPointF after = map.transform().value().map(under);
    EXPECT_NEAR(after.x(), pointer.x(), 1e-6);
    EXPECT_NEAR(after.y(), pointer.y(), 1e-6);
    // The same event sent again zooms a second step, to 1.44 times the first scale. The city is
    // now somewhere else on screen, which is why its place is read anew below.
    QApplication::sendEvent(&map, &wheel);

    // A drag moves the map by the pointer's whole way, slop included, and picks nothing.
    const QPoint city = map.cityOnScreen(capital).toPoint();
    QTest::mousePress(&map, Qt::LeftButton, {}, city);
    QTest::mouseMove(&map, city + QPoint(4, 0));
    EXPECT_EQ(map.cityOnScreen(capital).toPoint(), city) << "within the slop nothing moves";
    QTest::mouseMove(&map, city + QPoint(40, 0));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, city + QPoint(40, 0));
    // The map follows by the full 40 px, not by 36 after the first 4 px went unanswered. The point
    // that was grabbed thus stays under the pointer.
    EXPECT_EQ(map.cityOnScreen(capital).toPoint(), city + QPoint(40, 0));
    EXPECT_EQ(view.picker().step(), MarbleActionStep::muster) << "a drag is no tap";

    // A press let go within the slop is a tap on the city.
    view.session()->kingdomOf("ann").number = 4;
    const QPoint moved = map.cityOnScreen(capital).toPoint();
    QTest::mousePress(&map, Qt::LeftButton, {}, moved);
    QTest::mouseMove(&map, moved + QPoint(3, 2));
    QTest::mouseRelease(&map, Qt::LeftButton, {}, moved + QPoint(3, 2));
    EXPECT_EQ(view.picker().step(), MarbleActionStep::musterAmount);
}

TEST_F(VoiceMarbleViewTest, TheCityLayerIsDrawnAgainOnlyWhenItsCitiesTheZoomOrAFarPanChangeIt) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(5);
    ASSERT_TRUE(view.session()->game);
    KingdomMapView& map = view.map();
    ConquestGame& game = *view.session()->game;
    int tick = 1000;
    // Makes one frame with a new tick and paints the map into an image. The tick rises each time
    // so that a repeated call counts as a new frame; the grab is what makes the map paint, and
    // with it the layer's draw counter can move.
    const auto frame = [&] {
        map.frame(++tick);
        return map.grab().toImage();
    };
    map.zoom(2); // room to pan
    // This first frame lets the layer be drawn at the new zoom. The count read after it is the
    // base for the sums below.
    frame();
    const int drawn = map.cityLayer().draws();
    frame();
    frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn) << "still frames only blit the layer";

    // A short pan blits the picture moved; it matches a layer drawn afresh where the map now is.
    const QPointF start = map.cityOnScreen(0);
    // Multiplying the translation on the right applies it after the zoom, so -30 and 12 are screen
    // pixels and not map units. The assertion that follows checks that the move was taken whole
    // and not held back at an edge.
    map.transform().setValue(map.transform().value() * QTransform::fromTranslate(-30, 12));
    ASSERT_EQ(map.cityOnScreen(0) - start, QPointF(-30, 12));
    const QImage panned = frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn);
    // Adding a soldier and taking it away again forces two new drawings yet ends with the same
    // cities as before. The second picture can then be compared with the panned one, with only the
    // way it was made differing.
    game.garrisons[0] += 1;
    frame();
    game.garrisons[0] -= 1;
    const QImage fresh = frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn + 2) << "a garrison's change draws the layer anew";
    // Alike but for antialiasing noise; a picture blitted off by a pixel or more differs along every edge.
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x) {
            const QRgb a = panned.pixel(x, y), b = fresh.pixel(x, y);
            // The differences of the three colour channels are added up, and a pixel counts when
            // the sum exceeds 24. Fewer than one pixel in 500 may count, so a 500 x 500 map allows
            // 499.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    EXPECT_LT(differing, fresh.width() * fresh.height() / 500) << differing << " pixels differ";

    // A zoom, or a pan beyond the picture's margin of an eighth of the view, draws it again.
    map.zoom(1.5);
    frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn + 3);
    const QPointF zoomed = map.cityOnScreen(0);
    // The pan of 300 px must be longer than an eighth of the map's width, or the kept picture
    // would still cover the view. The assertion checks this against the real width; a map 800 px
    // wide would need more than 100.
    map.transform().setValue(map.transform().value() * QTransform::fromTranslate(-300, 0));
    ASSERT_LT(map.cityOnScreen(0).x() - zoomed.x(), -map.width() / 8.0);
    frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn + 4);
    const auto owner = game.owners[0];
    // Picks an owner that surely differs from the present one: "ann" gives way to the empty
    // string, and anything else to "ann".
    game.owners[0] = owner == "ann" ? std::string() : std::string("ann");
    frame();
    EXPECT_EQ(map.cityLayer().draws(), drawn + 5) << "a city changing hands";
}

// Paint times of the kingdom map over a 1280 x 720 box: frames that only blit the cities layer, and frames
// whose cities change every time, which draw it as every frame did before it was kept.
TEST_F(VoiceMarbleViewTest, PaintTimesOfTheMapWithTheCitiesLayerKeptAndDrawnEachFrame) {
    VoiceMarbleView view(roomOf({"ann"}));
    view.resize(1280, 720);
    view.show();
    play(5);
    ASSERT_TRUE(view.session()->game);
    KingdomMapView& map = view.map();
    // Gives the map the size of the whole view in place of its share of the layout, so the times
    // are for a known number of pixels.
    map.resize(1280, 720);
    ConquestGame& game = *view.session()->game;
    QImage frame(map.size(), QImage::Format_ARGB32_Premultiplied);
    int tick = 1000;
    // Times 40 paints and returns the median in milliseconds, which a few slow frames can hardly
    // move. The change of garrison and the frame call come before the timer starts, so the figure
    // holds the painting alone.
    const auto median = [&](bool changeCities) {
        std::vector<double> ms;
        for (int i = 0; i < 40; ++i) {
            if (changeCities)
                game.garrisons[0] += 1;
            map.frame(++tick);
            QElapsedTimer timer;
            timer.start();
            map.render(&frame);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    // The first run is thrown away: it draws the layer and fills whatever is made on first use.
    // The counter is read after it, so the kept run must add 0 drawings and the changing run
    // exactly 40, one for each frame.
    median(false);
    const int drawn = map.cityLayer().draws();
    const double kept = median(false);
    EXPECT_EQ(map.cityLayer().draws(), drawn);
    const double everyFrame = median(true);
    EXPECT_EQ(map.cityLayer().draws(), drawn + 40);
    // The times are printed and not asserted, since they depend on the machine. What the test
    // enforces is the number of drawings.
    std::printf("[kingdom map] %dx%d median paint: cities kept %.2f ms, cities drawn each frame %.2f ms\n",
                map.width(), map.height(), kept, everyFrame);
}

TEST_F(VoiceMarbleViewTest, TheRulesOpenFromEitherArrangementAndCloseWithOk) {
    VoiceMarbleView view(roomOf({"ann"}));
    // Presses the rules button that is visible in the present arrangement and hands back the
    // dialog, or null without a button. The QPointer clears itself when the dialog is deleted,
    // which lets the test see that it is really gone.
    const auto open = [&]() -> QPointer<QDialog> {
        auto* rules = visibleChild<QAbstractButton>(view, "marble_rules");
        if (!rules)
            return nullptr;
        EXPECT_EQ(rules->toolTip(), "How it works");
        QTest::mouseClick(rules, Qt::LeftButton);
        return view.findChild<QDialog*>("marble_rules_dialog");
    };
    const auto close = [](QPointer<QDialog>& dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("marble_rules_ok"), Qt::LeftButton);
        // A deletion put off with deleteLater waits for an event loop, and the test runs none
        // here. Sending the deferred deletes by hand finishes the job before the caller checks its
        // pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const QSize size : {QSize(1280, 720), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.show();
        play(0.05);
        QPointer<QDialog> dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Riraza Riravud");
        auto* text = dialog->findChild<QLabel*>("marble_rules_text");
        ASSERT_TRUE(text);
        // Counts opening paragraph tags that carry attributes, as the trailing space shows. A bare
        // tag without attributes would not be counted.
        EXPECT_EQ(text->text().count("<p "), 9) << "nine paragraphs";
        EXPECT_TRUE(text->text().contains("Everyone in the call sees the same game."));
        EXPECT_LE(text->parentWidget()->parentWidget()->width(), 420);
        close(dialog);
        EXPECT_FALSE(dialog) << "closed and gone";
        if (const QByteArray dir = qgetenv("BELMIQ_SHOTS_DIR"); !dir.isEmpty())
            for (bool light : {false, true}) {
                AppColors::setPalette(paletteFor(AppThemeType::blue, light));
                // The dialog is opened anew for each theme, so it is built with that palette
                // already in force.
                QPointer<QDialog> themed = open();
                themed->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/kingdom_rules_%1_%2.png")
                                                                      .arg(size.width())
                                                                      .arg(light ? "light" : "dark"));
                close(themed);
            }
    }
}

TEST_F(VoiceMarbleViewTest, ChipsCarryTheirMembersStandingAndTheirGestures) {
    VoiceMarbleRoom room = roomOf({"ann", "bob", "cat"});
    // The room's display name must win over the participant's own name, which roomOf set to "Bob".
    // Both the chip's text and its tool tip are checked for it.
    room.displayNames["bob"] = "Bobby";
    room.watchable = {"bob"};
    QStringList watched, menus;
    room.onWatch = [&](const RoomParticipant& p) { watched << p.identity; };
    room.onMenu = [&](const RoomParticipant& p) { menus << p.identity; };
    VoiceMarbleView view(room);
    view.resize(1280, 720);
    view.show();
    play(5);
    MarbleKingdomSession& session = *view.session();
    ASSERT_TRUE(session.game);
    EXPECT_FALSE(view.botShown()) << "three people play without the bot";
    EXPECT_FALSE(view.findChild<KingdomRosterChip*>("marble_bot"));
    // Writes number, crown and knock-out straight into the state, so the outcome does not wait on
    // a played game. Cat is both crowned and out, which shows that the two marks do not exclude
    // each other.
    session.kingdomOf("bob").number = 17;
    session.crown = "cat";
    session.game->out.insert("cat");
    play(0.05);
    auto* bob = view.findChild<KingdomRosterChip*>("marble_bob");
    auto* cat = view.findChild<KingdomRosterChip*>("marble_cat");
    ASSERT_TRUE(bob && cat);
    EXPECT_EQ(bob->look().name, "Bobby");
    EXPECT_EQ(bob->toolTip(), "Bobby");
    EXPECT_EQ(bob->look().number, 17);
    EXPECT_FALSE(bob->look().dimmed);
    EXPECT_TRUE(cat->look().dimmed) << "knocked out";
    EXPECT_TRUE(cat->look().crowned);

    // bob shares: a tap watches him, a right click opens his menu; cat shares nothing.
    QTest::mouseClick(bob, Qt::LeftButton, {}, bob->rect().center());
    // The right click is sent as separate press and release events. On the release no button is
    // held any more, hence the empty set of buttons. The menu must open once for the pair, not
    // once for each event.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(bob->rect().center()), bob->mapToGlobal(QPointF(bob->rect().center())),
                      Qt::RightButton, Qt::RightButton, {});
    QApplication::sendEvent(bob, &right);
    QMouseEvent rightUp(QEvent::MouseButtonRelease, QPointF(bob->rect().center()),
                        bob->mapToGlobal(QPointF(bob->rect().center())), Qt::RightButton, {}, {});
    QApplication::sendEvent(bob, &rightUp);
    // Cat is not in the watchable list, so this tap must add nothing; the list checked below still
    // holds bob alone. Being knocked out does not take the menu away.
    QTest::mouseClick(cat, Qt::LeftButton, {}, cat->rect().center());
    EXPECT_EQ(watched, QStringList{"bob"});
    EXPECT_EQ(menus, QStringList{"bob"});
    EXPECT_TRUE(cat->look().onMenu);
    EXPECT_FALSE(cat->look().onWatch);
}

TEST_F(VoiceMarbleViewTest, AWholeRoomEmptyShowsNothingAndAnActiveSessionReplacesTheOwnOne) {
    VoiceMarbleView view;
    view.resize(800, 600);
    view.show();
    play(0.1);
    for (const char* part : {"voice_marble_canvas", "marble_local_map", "marble_rules", "marble_top_bar"})
        EXPECT_FALSE(visibleChild(view, part)) << part;

    view.setRoom(roomOf({"ann"}));
    play(2);
    MarbleKingdomSession* own = view.session();
    ASSERT_TRUE(own);
    // Leaves a move half made on the view's own session, so that the switch to another session has
    // something to drop.
    QTest::mouseClick(visibleChild<QAbstractButton>(view, "marble_action_move"), Qt::LeftButton);
    MarbleKingdomSession shared(std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
                                [] { return std::vector<std::string>{"ann"}; },
                                [](const std::string&) { return 0.0; }, false);
    // The view follows the active session at once, without a frame being played. The shared
    // session counts the views that show it: 1 after the switch, and 0 once the view is hidden.
    MarbleKingdomSession::setActive(&shared);
    EXPECT_EQ(view.session(), &shared);
    EXPECT_EQ(view.picker().step(), MarbleActionStep::idle) << "a half-made order is dropped";
    EXPECT_EQ(shared.views(), 1);
    MarbleKingdomSession::setActive(nullptr);
    EXPECT_EQ(view.session(), &shared) << "the view keeps the session after the room goes";
    view.hide();
    EXPECT_EQ(shared.views(), 0);
}

// Why a viewer present in the room sits out, by the game's state.
TEST(KingdomBoardPainterTest, TheOffLineLineNamesWhyTheViewerWaits) {
    ManualClock clock;
    // There is no fixture here, so the test installs the clock before it makes the session. At the
    // end the session is disposed of before the clock is removed, so it still has a clock while it
    // shuts down.
    Clock::setInstance(&clock);
    MarbleKingdomSession session(std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
                                 [] { return std::vector<std::string>{"ann"}; },
                                 [](const std::string&) { return 0.0; }, false);
    struct Case {
        const char* name;
        std::string viewer;
        std::vector<std::string> ids;
        bool out;
        bool over;
        QString line;
    };
    // The cases also fix which reason wins. A finished game gives no line even to a player who is
    // out, and a viewer missing from the ids gets none although they are not playing.
    const std::vector<Case> cases = {
        {"a player", "ann", {"ann", "zed"}, false, false, {}},
        {"knocked out", "ann", {"ann"}, true, false, "You are out. Back in the next game."},
        {"not in this game", "zed", {"ann", "zed"}, false, false, "You join the next game"},
        {"not in the room", "zed", {"ann"}, false, false, {}},
        {"game over", "ann", {"ann"}, true, true, {}},
    };
    EXPECT_TRUE(KingdomBoardPainter::offLine(session, "ann", {"ann"}).isEmpty()) << "no game";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new two-city game in which "ann" takes part and "zed" does not.
        // A knock-out or an ended game cannot carry over from the case before.
        session.game = std::make_unique<ConquestGame>(
            conquest_test::gameOn(conquest_test::rowBoard(2), {"ann", ""}, {5, 3}));
        if (c.out)
            session.game->out.insert("ann");
        session.game->over = c.over;
        EXPECT_EQ(KingdomBoardPainter::offLine(session, c.viewer, c.ids), c.line);
    }
    session.dispose();
    Clock::setInstance(nullptr);
}

TEST(KingdomBoardPainterTest, TheWinnersSceneShowsOnlyWhileItsVictoryLasts) {
    ManualClock clock;
    Clock::setInstance(&clock);
    MarbleKingdomSession session(std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
                                 [] { return std::vector<std::string>{"ann"}; },
                                 [](const std::string&) { return 0.0; }, false);
    KingdomBoardInputs in;
    in.session = &session;
    in.colorOf = [](const std::string&) { return QColor(0xFF3A8DDE); };
    in.nameOf = [](const std::string& id) { return QString::fromStdString(id); };
    // Paints the victory scene at the given age on a transparent image; no age means no victory at
    // all. Since nothing else is painted, a pixel value of 0 proves that the scene left that spot
    // alone.
    const auto paintAt = [&](std::optional<double> age) {
        session.victory.reset();
        if (age)
            session.victory = Victory{"ann", 7, *age};
        QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        KingdomBoardPainter(in).paintVictory(painter, image.size());
        return image;
    };
    // The disc's centre lies at half the width and 0.4 of the height, which is (320, 192) in a 640
    // x 480 image.
    const QPoint disc(320, int(0.4 * 480));
    EXPECT_EQ(paintAt(std::nullopt).pixel(disc), 0u);
    EXPECT_EQ(paintAt(0).pixel(disc), 0u) << "nothing at age 0";
    EXPECT_EQ(paintAt(5).pixel(disc), 0u) << "gone at 5 s";
    const QImage shown = paintAt(2);
    EXPECT_EQ(qAlpha(shown.pixel(disc)), 255) << "the winner's disc";
    EXPECT_GT(qAlpha(shown.pixel(5, 470)), 150) << "the dimmed backdrop";
    // Compares whole images pixel by pixel. Confetti drawn from a fresh random seed at each paint
    // would fail here and would flicker on screen.
    EXPECT_EQ(paintAt(2), shown) << "the same victory paints the same confetti";
    session.dispose();
    Clock::setInstance(nullptr);
}

// The winner's count of cities reads in the plural form its number takes in the language.
TEST(KingdomBoardPainterTest, TheWinnersCitiesReadInTheLanguagesPluralForm) {
    ManualClock clock;
    Clock::setInstance(&clock);
    MarbleKingdomSession session(
        std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
        [] { return std::vector<std::string>{"ann"}; }, [](const std::string&) { return 0.0; }, false);
    KingdomBoardInputs in;
    in.session = &session;
    in.colorOf = [](const std::string&) { return QColor(0xFF3A8DDE); };
    in.nameOf = [](const std::string& id) { return QString::fromStdString(id); };
    struct Case {
        const char* language;
        int cities;
        const char* line;
    };
    // Russian picks the form by the last digits: 21 goes with 1, 3 takes the form for a few, and
    // 11 takes the form for many although it ends in 1.
    const Case cases[] = {{"en", 1, "1 city"},
                          {"en", 7, "7 cities"},
                          {"ru", 21, "21 город"},
                          {"ru", 3, "3 города"},
                          {"ru", 11, "11 городов"}};
    for (const Case& c : cases) {
        l10n::setCurrentLanguage(QString::fromLatin1(c.language));
        session.victory = Victory{"ann", c.cities, 2};
        const QSize size(640, 480);
        // Gathers the texts the painter is asked to draw, so the wording can be compared as
        // strings and not as pixels. The whole line must match, number included.
        const testing::PaintedContent painted = testing::paintedContent(
            size, [&](QPainter& painter) { KingdomBoardPainter(in).paintVictory(painter, size); });
        QStringList lines;
        for (const testing::PaintedText& text : painted.texts)
            lines << text.text;
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line)))
            << c.language << " " << c.cities << ": " << lines.join(u'|').toStdString();
    }
    // The language is global to the process, so it is set to English again for the tests that
    // follow.
    l10n::setCurrentLanguage(QStringLiteral("en"));
    session.dispose();
    Clock::setInstance(nullptr);
}

TEST(KingdomBoardPainterTest, TheWinnersDiscShowsTheirPictureFromTheImageStoreFrameByFrame) {
    using belmiq::testing::looksLike;
    using belmiq::testing::MovingPictures;
    ManualClock clock;
    Clock::setInstance(&clock);
    {
        MovingPictures pictures;
        const QString url = pictures.moving(QStringLiteral("ann"), {Qt::red, Qt::green});
        // Moves the clock to the start of a two-frame cycle, so red is due first. If a frame took
        // 100 ms and the clock stood at 250, it would advance 200 - 50 = 150 and stop at 400.
        // Already at a start, it goes one full cycle on.
        clock.advance(2 * MovingPictures::kFrameMs - clock.monotonicMs() % (2 * MovingPictures::kFrameMs));
        MarbleKingdomSession session(
            std::make_unique<OfflineMarbleLink>([] { return std::string("ann"); }),
            [] { return std::vector<std::string>{"ann"}; }, [](const std::string&) { return 0.0; }, false);
        session.victory = Victory{"ann", 7, 2};
        KingdomBoardInputs in;
        in.session = &session;
        in.colorOf = [](const std::string&) { return QColor(0xFF3A8DDE); };
        in.nameOf = [](const std::string& id) { return QString::fromStdString(id); };
        in.avatarUrlOf = [&](const std::string& id) { return id == "ann" ? url : QString(); };
        const auto disc = [&] {
            QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            KingdomBoardPainter(in).paintVictory(painter, image.size());
            return image.pixelColor(320, int(0.4 * 480));
        };
        // The picture may arrive some time after the first paint asks for it, so the scene is
        // painted again until the disc turns red. The manual clock stands still meanwhile, which
        // keeps the red frame current.
        EXPECT_TRUE(belmiq::testing::waitUntil([&] { return looksLike(disc(), Qt::red); }));
        clock.advance(MovingPictures::kFrameMs);
        EXPECT_TRUE(looksLike(disc(), Qt::green)) << "the next frame on the image store's timeline";
        // Many paints have gone by, yet the picture was asked for once. Painting again must use
        // what the store already has.
        EXPECT_EQ(pictures.asked.value(url), 1);
        session.dispose();
    }
    Clock::setInstance(nullptr);
}

TEST(KingdomBoardPainterTest, ChuteVictoryAndMapFitFollowTheirMeasures) {
    // These values follow 15 * count + 3 with a floor of 28: one marble would give 18 and is
    // raised to 28, two give 33, ten give 153. At 30 the growth has slowed, to about 304 where the
    // line would give 453.
    const std::vector<std::pair<int, double>> halves = {{0, 28}, {1, 28}, {2, 33}, {3, 48}, {10, 153}};
    for (auto [count, half] : halves)
        EXPECT_DOUBLE_EQ(KingdomBoardPainter::chuteHalf(count), half) << count;
    EXPECT_NEAR(KingdomBoardPainter::chuteHalf(30), 304.13, 0.01);

    // The scene fades in over 0.3 s, stands at full strength until 4.2 s and fades out over the
    // last 0.8 s. Halfway points such as 0.15 and 4.6 show that both ramps are straight.
    const std::vector<std::pair<double, double>> strengths = {{0, 0}, {0.15, 0.5}, {0.3, 1}, {4.2, 1}, {4.6, 0.5}, {5, 0}};
    for (auto [age, strength] : strengths)
        EXPECT_NEAR(KingdomBoardPainter::victoryOpacity(age), strength, 1e-9) << age;
    EXPECT_DOUBLE_EQ(KingdomBoardPainter::victoryScale(QSizeF(1280, 720)), 1.4);
    EXPECT_DOUBLE_EQ(KingdomBoardPainter::victoryScale(QSizeF(320, 480)), 0.55);

    // A box barely wider than the island leaves a 40 px strip on the right for the zoom buttons.
    const QTransform fit = KingdomMapView::fitFor(QSizeF(400, 300), QRectF(0, 0, 200, 120), false, {});
    EXPECT_DOUBLE_EQ(fit.m11(), 1.8);
    EXPECT_DOUBLE_EQ(fit.dx(), 0);
    EXPECT_DOUBLE_EQ(fit.dy(), 42);
    std::vector<std::uint8_t> terrain(20 * 12, 0);
    for (int y = 3; y <= 8; ++y)
        for (int x = 5; x <= 14; ++x)
            terrain[std::size_t(x + y * 20)] = 3;
    const WorldMap island(20, 12, terrain, {}, {{6, 4, "Only"}}, {});
    // The grid is stored row by row, with cells 5 to 14 across and 3 to 8 down filled in. The
    // expected box fits 10 units to a cell and a margin of 30: 5 * 10 - 30 = 20 on the left, 15 *
    // 10 + 30 = 180 on the right.
    EXPECT_EQ(KingdomMapView::island(island), QRectF(QPointF(20, 0), QPointF(180, 120)));
    EXPECT_DOUBLE_EQ(KingdomMapView::namesFrom(island), 1.0) << "one city has no neighbour";
}

} // namespace
} // namespace belmiq
