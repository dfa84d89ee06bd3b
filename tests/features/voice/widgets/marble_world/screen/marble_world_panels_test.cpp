/*
 * Builds the panels from hand-made results and players and finds their parts by object name, so
 * these names are part of what is tested. `player` and `identity` supply the input for the lists;
 * the result card, its snack bar, the ranking sheet's seasons and the round clock each get their
 * own tests. Expected texts mostly come from the same translation keys the panels use. Tests that
 * click or depend on the layout show a real window and wait for it before they go on.
 */
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/color_math.h"
#include "core/theme/theme_palette.h"
#include "core/utils/transient_notice.h"
#include "features/voice/widgets/marble_world/marble_hud.h"
#include "features/voice/widgets/marble_world/marble_world_models.h"
#include "features/voice/widgets/marble_world/marble_world_ranking_sheet.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "features/voice/widgets/marble_world/marble_world_widgets.h"
#include "shared/widgets/gamified_primary_button.h"
#include "tests/support/wait.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <string_view>

namespace belmiq {
namespace {

// The id and name follow from the index, so player 5 is found as "u5" and shown as "P5".
WorldPlayer player(qint64 i, qint64 score, qint64 conquests = 0) {
    WorldPlayer p;
    p.i = i;
    p.userId = QString("u%1").arg(i);
    p.name = QString("P%1").arg(i);
    p.score = score;
    p.scoreConquests = conquests;
    return p;
}

// Hands the face back unwrapped, so it stays where the panel puts it in the widget tree.
QWidget* identity(const WorldPlayer&, QWidget* face) {
    return face;
}

TEST(WorldTopPlayersTest, RanksByScoreThenConquestsThenIndex) {
    const auto ranked =
        marble_world_widgets::ranked({player(0, 5), player(1, 9), player(2, 9, 2), player(3, 5)});
    std::vector<qint64> order;
    for (const WorldPlayer& p : ranked)
        order.push_back(p.i);
    // 2 and 1 tie at 9 points and conquests decide; 0 and 3 tie in both and keep the order of
    // their indices.
    EXPECT_EQ(order, (std::vector<qint64>{2, 1, 0, 3}));
}

TEST(WorldTopPlayersTest, TheViewerBelowTheTopFiveGetsARowOfTheirOwn) {
    std::vector<WorldPlayer> players;
    // Scores fall from 100 to 30, so the index is also the rank: 0 to 4 are the top five.
    for (qint64 i = 0; i < 8; ++i)
        players.push_back(player(i, 100 - i * 10));
    QWidget parent;
    // The viewer, index 5, is sixth and gets an extra row; 6 is neither in the top five nor the
    // viewer.
    QWidget* sixth = marble_world_widgets::topPlayers(players, 5, std::nullopt, identity, &parent);
    EXPECT_TRUE(sixth->findChild<QWidget*>("marble_world_top_u5"));
    EXPECT_FALSE(sixth->findChild<QWidget*>("marble_world_top_u6"));
    // Already within the top five, the viewer adds no row, so index 5 is not shown.
    QWidget* third = marble_world_widgets::topPlayers(players, 2, std::nullopt, identity, &parent);
    EXPECT_FALSE(third->findChild<QWidget*>("marble_world_top_u5"));
    EXPECT_TRUE(third->findChild<QWidget*>("marble_world_top_u2"));

    // Nobody has scored, but there is a Usurper: the heading and the Usurper line alone.
    QWidget* empty = marble_world_widgets::topPlayers({player(0, 0)}, -1, WorldUsurper{"u9", "Nine", 2},
                                                      identity, &parent);
    EXPECT_FALSE(empty->findChild<QWidget*>("marble_world_top_u0"));
    EXPECT_EQ(empty->findChild<QLabel*>("marble_world_usurper_text")->text(),
              l10n::trArgs("marble_world_usurper_streak", {{"name", "Nine"}, {"n", "2"}}));
    // With nothing to show there is still a widget, of size zero, so the caller can place it
    // without a null check.
    QWidget* none = marble_world_widgets::topPlayers({player(0, 0)}, -1, std::nullopt, identity, &parent);
    EXPECT_EQ(none->size(), QSize(0, 0));
}

TEST(RoundResultCardTest, HeadlinesAndLines) {
    RoundResult lost;
    lost.clanTag = "OWL";
    lost.clanName = "Owls";
    lost.place = 3;
    lost.clans = 7;
    EXPECT_EQ(roundResultHeadline(lost),
              l10n::trArgs("mk_results_clan_placed", {{"clan", "Owls"}, {"place", "3"}, {"clans", "7"}}));
    // Without a name the headline falls back to the clan's tag.
    lost.clanName.clear();
    EXPECT_EQ(roundResultHeadline(lost),
              l10n::trArgs("mk_results_clan_placed", {{"clan", "OWL"}, {"place", "3"}, {"clans", "7"}}));

    // Copied after the name was cleared, so the winning headline names the clan by its tag as
    // well.
    RoundResult won = lost;
    won.won = true;
    won.prize = 0;
    won.rewards.victor = true;
    won.rewards.usurper = true;
    won.rewards.usurperStreak = 2;
    // Each item has an id, a name and a reason. The first has no name and is shown by the part of
    // its id after the colon; the second has the reason "quest", which its lower line puts into
    // words.
    won.rewards.items = {{"hat:no_such_hat", "", "victor"}, {"badge:b1", "Badge", "quest"}};
    RoundResultCard card(won);
    EXPECT_EQ(card.findChild<QLabel*>("round_result_headline")->text(),
              l10n::trArgs("mk_results_clan_won", {{"clan", "OWL"}}));
    EXPECT_EQ(card.findChild<QLabel*>("round_result_usurper_text")->text(),
              l10n::trArgs("mk_results_usurper_streak", {{"n", "2"}}));
    EXPECT_FALSE(card.findChild<QWidget*>("round_result_victor")) << "an item given for holding on says it";
    EXPECT_EQ(card.findChild<QLabel*>("round_result_item_hat:no_such_hat_text")->text(), "no_such_hat");
    EXPECT_EQ(card.findChild<QLabel*>("round_result_item_badge:b1_sub")->text(),
              l10n::tr("mk_results_reason_quest"));
    // The line for a round without rewards must not stand beside real ones, and a prize of 0 gets
    // no line at all.
    EXPECT_FALSE(card.findChild<QWidget*>("round_result_nothing"));
    EXPECT_FALSE(card.findChild<QWidget*>("round_result_prize"));
}

// The clan's season points read in the number's own form.
TEST(RoundResultCardTest, TheClansPointsLineReadsForItsNumber) {
    // Written out instead of looked up by key, so that the choice between none, one and several is
    // itself checked. This needs the English texts to be the active ones.
    const std::pair<qint64, const char*> cases[] = {
        {0, "No season points this round"}, {1, "+1 season point"}, {3, "+3 season points"}};
    for (const auto& [points, text] : cases) {
        RoundResult result;
        result.points = points;
        RoundResultCard card(result);
        EXPECT_EQ(card.findChild<QLabel*>("round_result_points_text")->text(), text);
    }
}

// The open button's label stays whole where it fits and is cut with an ellipsis where the card is
// too narrow for it, as a long translation would be.
TEST(RoundResultCardTest, TheOpenLabelIsCutOnlyWhereItDoesNotFit) {
    RoundResultCard card(RoundResult{});
    card.show();
    const auto* open = card.findChild<GamifiedPrimaryButton*>("round_result_open");
    ASSERT_NE(open, nullptr);
    // The button has no useful width until the layout has run, and the label is cut by that width.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return open->width() > 0; }));
    EXPECT_EQ(open->shownLabel(), open->text());
    // The card's own minimum width would otherwise stop the resize short of 160.
    card.setMinimumWidth(0);
    card.resize(160, card.height());
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return card.width() <= 160; }));
    EXPECT_TRUE(open->shownLabel().endsWith(QChar(0x2026))) << open->shownLabel().toStdString();
    // Even with the ellipsis added, the shown label must be shorter than the full one; `text`
    // itself stays whole.
    EXPECT_LT(open->shownLabel().size(), open->text().size());
}

// The card answers how it was closed: true only by its open button; a click beside it, on the
// dimmed window, closes it as Close does.
TEST(RoundResultCardTest, OnlyItsOpenButtonAnswersTrue) {
    const std::pair<const char*, bool> cases[] = {{"open", true}, {"close", false}, {"beside", false}};
    for (const auto& [how, expected] : cases) {
        SCOPED_TRACE(how);
        QWidget window;
        window.resize(900, 700);
        window.show();
        // Mouse clicks are sent to the window, so it has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Empty means not answered yet, which must stay apart from the answer `false`.
        std::optional<bool> answer;
        // The coroutine uses the captures stored in this lambda, so `show` has to stay alive until
        // the task has finished.
        auto show = [&]() -> QCoro::Task<> { answer = co_await showRoundResultCard(&window, RoundResult{}); };
        // The task starts running at the call and stops at its first wait, so the card can come up
        // while the test goes on.
        QCoro::Task<> showing = show();
        RoundResultCard* card = nullptr;
        ASSERT_TRUE(belmiq::testing::waitUntil(
            [&] { return (card = window.findChild<RoundResultCard*>()) && card->isVisible(); }));
        // Watched before the click: the click may close and delete the card before it returns.
        const QPointer<RoundResultCard> open(card);
        // Sent to the native window and not to a chosen widget, so the click goes to whatever lies
        // on top at (10, 10), a corner well away from the card.
        if (std::string_view(how) == "beside")
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::mouseClick(card->findChild<QPushButton*>(QString("round_result_") + how), Qt::LeftButton);
        // An expectation and not an assertion: after a failure the steps below must still run to
        // close the card.
        EXPECT_TRUE(belmiq::testing::waitUntil([&] { return answer.has_value(); })) << "the card stays open";
        // A card left open would never finish its task, and the wait below would hang.
        if (open)
            open->reject();
        QCoro::waitFor(std::move(showing));
        // An empty answer equals neither `true` nor `false`, so a missing answer fails here too.
        EXPECT_EQ(answer, expected);
    }
}

// The colour of a picture's most opaque pixel: what an icon is drawn in.
QColor inkOf(const QPixmap& picture) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts at alpha 0 and takes strictly more opaque pixels, so the first of several equal ones
    // wins. An empty picture gives a transparent colour, which the caller's check for alpha 255
    // catches.
    QColor ink = Qt::transparent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > ink.alpha())
                ink = pixel;
    return ink;
}

// A won and a lost round announced, in either theme: the headline, a trophy that reads on the
// bar (dark in both themes, where the light theme's accents are dark too), a view action that
// opens the card, and a bar that stays until the user acts on it or closes it.
TEST(RoundResultSnackBarTest, AnnouncesTheHeadlineWithATrophyAndStaysUntilClosed) {
    const ThemePalette before = AppColors::palette();
    // The palette is global. The guard puts it back even when an assertion leaves the test early,
    // so later tests do not run in the wrong theme.
    const auto restore = qScopeGuard([&] { AppColors::setPalette(before); });
    for (const auto& [won, light] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(std::string(won ? "won" : "lost") + (light ? ", light" : ", dark"));
        // Set before the snack bar and its icon are made, as they take their colours from the
        // current palette.
        AppColors::setPalette(paletteFor(AppThemeType::blue, light));
        RoundResult result;
        result.clanName = "Owls";
        result.won = won;
        result.place = won ? 1 : 2;
        result.clans = 2;
        QWidget window;
        window.resize(800, 600);
        TransientNoticeHost host(&window);
        window.show();
        int viewed = 0;
        host.showNotice(roundResultSnackBar(result, [&] { ++viewed; }), roundResultSnackBarIcon(result));

        EXPECT_EQ(host.key(), "round_result_toast");
        EXPECT_EQ(host.text(), roundResultHeadline(result));
        const QColor ink = inkOf(host.icon());
        // The contrast below means something just for an opaque colour: a see-through one would
        // mix with the bar.
        EXPECT_EQ(ink.alpha(), 255);
        // The bar's own fill, at its left edge beside the icon.
        const QColor bar = host.grab().toImage().pixelColor(4, host.height() / 2);
        // 4.5 is the contrast WCAG asks for normal text at level AA.
        EXPECT_GE(contrastRatio(ink, bar), 4.5)
            << ink.name().toStdString() << " on " << bar.name().toStdString();
        EXPECT_TRUE(host.findChild<QWidget*>("transientNoticeClose")->isVisible()) << "it can be closed";
        auto* action = host.findChild<QPushButton*>("transientNoticeAction");
        ASSERT_TRUE(action && action->isVisible());
        EXPECT_EQ(action->text(), l10n::tr("mk_results_view"));
        // One click does two things: it runs the view callback once and takes the bar away.
        action->click();
        EXPECT_EQ(viewed, 1);
        EXPECT_FALSE(host.isShowing());
    }
}

TEST(MarbleWorldRankingSheetTest, SeasonsFollowUtc) {
    // 23:30 two hours east of UTC is 21:30 UTC on the same day, still January. Two hours west it
    // is 01:30 UTC on the next day, already February.
    const QDateTime east(QDate(2026, 1, 31), QTime(23, 30), QTimeZone(2 * 3600));
    const QDateTime west(QDate(2026, 1, 31), QTime(23, 30), QTimeZone(-2 * 3600));
    EXPECT_EQ(MarbleWorldRankingSheet::seasonOf(east), "2026-01");
    EXPECT_EQ(MarbleWorldRankingSheet::seasonOf(west), "2026-02");
    // The year is padded to four digits, which keeps the keys in order when sorted as text.
    EXPECT_EQ(MarbleWorldRankingSheet::seasonOf(QDateTime(QDate(900, 5, 7), QTime(12, 0), Qt::UTC)),
              "0900-05");
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

TEST(MarbleRoundClockTest, WaitingComesBeforeMovedAndTheClockRoundsUp) {
    using std::chrono::microseconds;
    EXPECT_EQ(MarbleRoundStatus::clockText(microseconds(19'200'000)), "0:20");
    EXPECT_EQ(MarbleRoundStatus::clockText(microseconds(0)), "0:00");
    // Time is cut to whole milliseconds before it is rounded up to seconds: 1000 microseconds are
    // 1 ms and show as 0:01, while 500 are 0 ms and show as 0:00. Negative time stays at zero.
    EXPECT_EQ(MarbleRoundStatus::clockText(microseconds(1000)), "0:01");
    EXPECT_EQ(MarbleRoundStatus::clockText(microseconds(500)), "0:00");
    EXPECT_EQ(MarbleRoundStatus::clockText(microseconds(-5'000'000)), "0:00");

    MarbleRoundRing ring;
    // With both flags set, waiting wins: the 0.5 is dropped and the colour is the muted one.
    ring.set(0.5, true, true);
    EXPECT_EQ(ring.value(), 0.0) << "waiting empties the ring";
    EXPECT_EQ(ring.color(), AppColors::textSecondary());
    // Values outside 0 to 1 are cut to the nearer end, here 1.7 to 1 and below -0.2 to 0.
    ring.set(1.7, false, false);
    EXPECT_EQ(ring.value(), 1.0);
    EXPECT_EQ(ring.color(), AppColors::goldText());
    ring.set(-0.2, false, false);
    EXPECT_EQ(ring.value(), 0.0);

    MarbleRoundStatus status;
    // The last flag is waiting. It hides the countdown although there are 4 seconds left; without
    // it the same time reads 0:04, even with the other flag still set.
    status.set(3, microseconds(4'000'000), true, true);
    EXPECT_EQ(status.findChild<QLabel*>("marble_round_countdown")->text(), l10n::tr("marble_round_waiting"));
    status.set(3, microseconds(4'000'000), true, false);
    EXPECT_EQ(status.findChild<QLabel*>("marble_round_countdown")->text(),
              l10n::trArgs("marble_round_next_move", {{"time", "0:04"}}));
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

// A picture of a result card, for looking at: set BELMIQ_SHOTS_DIR.
TEST(RoundResultCardTest, PictureOfACard) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    RoundResult result;
    // Fills many fields at once so that the picture shows the points, prize, rank, usurper and
    // item lines together.
    result.clanTag = "OWL";
    result.clanName = "Owls";
    result.won = true;
    result.place = 1;
    result.clans = 6;
    result.points = 40;
    result.prize = 250;
    result.score = 87;
    result.rank = 2;
    result.players = 31;
    result.rewards.usurper = true;
    result.rewards.usurperStreak = 1;
    result.rewards.gameWonCounted = true;
    result.rewards.items = {{"badge:owl", "Owl badge", "victor"}};
    RoundResultCard card(result);
    card.show();
    // `grab` draws the widget itself, so nothing else on the screen gets into the picture.
    EXPECT_TRUE(card.grab().save(folder + "/round_result_card.png"));
}

} // namespace
} // namespace belmiq

namespace belmiq {
namespace {

TEST(WorldClanFacesTest, FiveFacesAndTheRestCounted) {
    std::vector<WorldPlayer> players;
    for (qint64 i = 0; i < 7; ++i)
        players.push_back(player(i, 0));
    // Points into `players`, so it is filled only after that vector is complete: a later push_back
    // could move the players and leave the pointers dangling.
    std::vector<const WorldPlayer*> playing;
    for (const WorldPlayer& p : players)
        playing.push_back(&p);
    QWidget parent;
    QWidget* faces = marble_world_widgets::clanFaces(playing, identity, &parent);
    auto* more = faces->findChild<QLabel*>("marble_world_clan_faces_more");
    ASSERT_TRUE(more);
    // Seven players less the five faces leaves 2, and the tooltip names exactly those left out.
    EXPECT_EQ(more->text(), "+2");
    EXPECT_EQ(more->toolTip(), "P5, P6");
    int drawn = 0;
    // Looks at direct children only and goes by class name, which works because `identity` does
    // not wrap the faces.
    for (QObject* child : faces->children())
        drawn += child->inherits("belmiq::MarbleFace") ? 1 : 0;
    EXPECT_EQ(drawn, 5);
    // An empty clan gives a widget of size zero, not null.
    EXPECT_EQ(marble_world_widgets::clanFaces({}, identity, &parent)->size(), QSize(0, 0));
}

} // namespace
} // namespace belmiq
