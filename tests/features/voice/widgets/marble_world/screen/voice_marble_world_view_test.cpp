/*
 * Drives the marble world screen through its real widgets, with a controller that talks to the
 * fixture's devserver over HTTP and a web socket, and checks what is shown, enabled or requested.
 * Once SetUp has signed in and connected the socket, a screen test calls open(), often join(), and
 * then finds widgets by object name. Server game, controller and view share the fixture's clock,
 * so time passes only when a test moves it: advance or jump the clock, let the server's world
 * settle, then wait for the news to reach the view. Battles and round ends depend on that order.
 */
#include "core/api/api_client.h"
#include "core/api/ws_client.h"
#include "core/constants/app_colors.h"
#include "core/l10n/translations.h"
#include "core/theme/app_theme.h"
#include "features/voice/games/marble_world/client/marble_world_controller.h"
#include "features/voice/games/marble_world/client/world_texts.h"
#include "features/voice/widgets/marble_world/marble_action_picker.h"
#include "features/voice/widgets/marble_world/marble_world_battle_window.h"
#include "features/voice/widgets/marble_world/marble_world_home.h"
#include "features/voice/widgets/marble_world/marble_world_ranking_sheet.h"
#include "features/voice/widgets/marble_world/marble_world_results_card.h"
#include "features/voice/widgets/marble_world/voice_marble_world_view.h"
#include "features/voice/widgets/marble_world/world_map_transform.h"
#include "features/voice/widgets/marble_world/world_map_view.h"
#include "tests/core/services/endpoints_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::waitUntil;

// The world screen over the devserver's world game on the test's clock; the user wears the
// tag of "s1".
class VoiceMarbleWorldViewTest : public testing::EndpointsTest {
protected:
    // A failed ASSERT in here keeps the test body from running, while TearDown still runs.
    void SetUp() override {
        EndpointsTest::SetUp();
        // These three are static state that outlives a widget. A map view saved by an earlier
        // test, for example, would change the opening scale that the zoom test measures against.
        MarbleWorldController::forgetMaps();
        WorldMapView::forgetSavedViews();
        MarbleWorldBattleWindow::draggedPlace().reset();
        // The game reads the same clock that open() gives to the controller and the view, so one
        // advance moves marches, rounds and animation together.
        server->world().setClock([this] { return clock.now(); });
        server->state().servers = Json::array({{{"id", "s1"}, {"name", "Ada's"}, {"clan_tag", "ADA"}},
                                               {{"id", "s2"}, {"name", "Brook's"}, {"clan_tag", "BRK"}}});
        signIn();
        initEndpoints();
        // Wearing this tag is what lets join() find its button enabled; the test without a clan
        // erases the key again before it opens the screen.
        server->state().profiles[ownId()]["clan_server_id"] = "s1";
        api = config.coreApi();
        socket = std::make_unique<WsClient>(baseUrl());
        QCoro::waitFor(socket->connect());
        ASSERT_TRUE(waitUntil([&] { return socket->state() == WsConnectionState::connected; }));
    }

    // The order matters: the view owns the controller, whose pushes hold a bare pointer to the
    // socket, so the view goes first. Requests still under way then get time to end before the
    // base fixture is taken down.
    void TearDown() override {
        view.reset();
        socket.reset();
        waitUntil([&] { return api->requestsInFlight() == 0; });
        EndpointsTest::TearDown();
    }

    // Builds a fresh controller and hands it to the view, which replaces the view of an earlier
    // call. With wait set to false it returns without waiting for the first load, so a test can
    // look at the loading state or connect to signals first.
    VoiceMarbleWorldView& open(QSize size = QSize(1200, 760), bool wait = true) {
        auto world = std::make_unique<MarbleWorldController>(CoreMarbleWorldApi(api),
                                                             CoreMarbleWorldPushes(socket.get()), &clock);
        view = std::make_unique<VoiceMarbleWorldView>(MarbleWorldRoom{}, std::move(world), &clock);
        view->resize(size);
        view->show();
        if (wait)
            settleRequests();
        return *view;
    }

    // Waits for the first load to succeed or fail before it waits for an idle client, because a
    // client that has not begun to load is idle too. The last step runs events that the final
    // reply left queued. A timeout is not reported here; it shows up in the caller's next
    // expectation.
    void settleRequests() {
        waitUntil([&] { return view->world().loaded() || view->world().loadError(); });
        waitUntil([&] { return api->requestsInFlight() == 0; });
        QCoreApplication::processEvents();
    }

    // Gives null when no descendant has both this object name and the type T.
    template <typename T = QWidget> T* find(const char* key) {
        return view->findChild<T*>(QString::fromLatin1(key));
    }
    // Visibility is judged relative to the view, so it does not depend on the view's own window
    // being visible. A widget that does not exist counts as not shown, so EXPECT_FALSE(shown(...))
    // accepts both a hidden and an absent one.
    bool shown(const char* key) {
        QWidget* widget = find(key);
        return widget && widget->isVisibleTo(view.get());
    }
    // Counts on the server's side by method and path, such as "POST /marble-world/muster", so it
    // proves that a request arrived and not merely that a button was clicked.
    int requests(const char* label) { return server->world().requestCount(QString::fromLatin1(label)); }

    // Joins as a user would, by the button, and returns once the controller knows about it and the
    // requests that follow are done. An ASSERT that fails in here leaves only this helper, not the
    // calling test.
    void join() {
        QPushButton* button = find<QPushButton>("marble_world_join");
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_TRUE(waitUntil([&] { return view->world().me().joined; }));
        settleRequests();
    }

    // The round's end: the clock jumps past it and goes on in small steps, for the waits the
    // app's requests run on it (a token refreshed after the jump, a request tried again).
    bool endTheRound() {
        // The constant is in seconds and the clock takes milliseconds.
        clock.jump(devserver::MarbleWorldGame::kRoundSeconds * 1000);
        server->world().settle();
        // At most 100 rounds of a 50 ms real wait and a 100 ms clock step, so up to 10 s of test
        // time pass after the jump. The wait comes first, so the clock stands still once the end
        // has reached the controller.
        for (int step = 0; step < 100; ++step) {
            if (waitUntil([&] { return view->world().game() && !view->world().game()->running(); }, 50))
                return true;
            clock.advance(100);
        }
        return false;
    }

    // An army's march over the road between two cities: the clock moves on to its arrival.
    void marchBetween(qint64 from, qint64 to) {
        // The lookup gives null for two cities without a direct road, hence the check before its
        // length is used.
        const WorldRoad* road = server->world().game().map().road(from, to);
        ASSERT_TRUE(road);
        // Moves the clock by exactly the march time of this road's length, then has the server
        // catch up with it. The screen may not know of the arrival yet, so callers go on to wait
        // for shownBattle().
        clock.advance(devserver::MarbleWorldGame::marchMs(road->length));
        server->world().settle();
    }

    // The user's capital and a city a road joins it to (-1 without one).
    std::pair<qint64, qint64> capitalAndNeighbour() {
        const qint64 capital = server->world().game().capitalOf(QString::fromStdString(ownId()));
        const WorldMap& map = server->world().game().map();
        // A road can name the capital at either end, so both are compared and the other end is
        // returned. With capital 7, a road with a = 3 and b = 7 gives {7, 3}. The first match in
        // the map's order wins, and callers check for -1 before they attack.
        for (const WorldRoad& road : map.roads())
            if (road.a == capital || road.b == capital)
                return {capital, road.a == capital ? road.b : road.a};
        return {capital, -1};
    }

    // Shared with the API wrappers that open() and some tests build around it, and asked by the
    // waits whether requests are still in flight.
    std::shared_ptr<ApiClient> api;
    // Lent to the controller as a bare pointer, so it has to outlive the view.
    std::unique_ptr<WsClient> socket;
    std::unique_ptr<VoiceMarbleWorldView> view;
};

TEST_F(VoiceMarbleWorldViewTest, ThePhoneFormIsBelow720) {
    // The limit itself belongs to the wide form: 720 is wide and 719.9 is phone. A width that is
    // not a number also counts as wide.
    EXPECT_FALSE(VoiceMarbleWorldView::phoneLayout(QSizeF(720, 600)));
    EXPECT_TRUE(VoiceMarbleWorldView::phoneLayout(QSizeF(719.9, 600)));
    EXPECT_FALSE(VoiceMarbleWorldView::phoneLayout(QSizeF(std::nan(""), 600)));
    open(QSize(720, 700));
    EXPECT_TRUE(view->wideLayout());
    EXPECT_TRUE(shown("marble_world_side"));
    EXPECT_FALSE(shown("marble_world_top_bar"));
    // One pixel less on the same view has to swap the side panel for the top bar, without opening
    // the screen again.
    view->resize(719, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->wideLayout());
    EXPECT_TRUE(shown("marble_world_top_bar"));
    EXPECT_FALSE(shown("marble_world_side"));
}

TEST_F(VoiceMarbleWorldViewTest, BeforeTheFirstLoadTheMapWaits) {
    open(QSize(1200, 760), false);
    EXPECT_TRUE(shown("marble_world_loading"));
    EXPECT_FALSE(shown("marble_world_number_badge"));
    EXPECT_TRUE(find<QLabel>("marble_world_game_line")->text().isEmpty());
    // Lets the load finish, so the test does not end with its first replies still on their way.
    settleRequests();
}

// A server's map can take seconds to draw: the screen shows the cities at once and the terrain
// when a worker has drawn it, instead of holding the interface while it is drawn.
TEST_F(VoiceMarbleWorldViewTest, TheTerrainIsDrawnWithoutHoldingTheScreen) {
    open(QSize(1200, 760), false);
    // Has three states: empty until a change brings the map, then false or true for whether the
    // terrain was there at that moment. Later changes leave the first answer alone.
    std::optional<bool> terrainWithTheMap;
    // Connected before settleRequests() waits for the load, so the change that brings the map is
    // not missed.
    QObject::connect(&view->world(), &MarbleWorldController::changed, view.get(), [&] {
        if (view->world().map() && !terrainWithTheMap)
            terrainWithTheMap = view->map().raster() != nullptr;
    });
    settleRequests();
    ASSERT_TRUE(terrainWithTheMap.has_value()) << "the map arrived";
    EXPECT_FALSE(*terrainWithTheMap) << "the terrain was drawn while the map arrived";
    // The raster comes from the worker some time after the replies, so an idle client is not
    // enough and the raster itself is awaited.
    ASSERT_TRUE(waitUntil([&] { return view->map().raster() != nullptr; }));
    EXPECT_FALSE(view->map().raster()->base().isNull());
}

TEST_F(VoiceMarbleWorldViewTest, AFailedFirstLoadOffersARetry) {
    // Has to be set before open(), which sends the first load. It answers one request only, so the
    // retry below gets the normal reply.
    server->world().scriptNext(QStringLiteral("GET /marble-world"), {500, Json::object()});
    open();
    ASSERT_TRUE(shown("marble_world_load_failed"));
    EXPECT_EQ(find<QLabel>("marble_world_load_failed")->text(), l10n::tr("marble_world_load_failed"));
    ASSERT_TRUE(shown("marble_world_retry"));
    find<QPushButton>("marble_world_retry")->click();
    // Waits for the map itself, since settleRequests() is also content with a load error.
    ASSERT_TRUE(waitUntil([&] { return bool(view->world().map()); }));
    settleRequests();
    EXPECT_FALSE(shown("marble_world_load_failed"));
    EXPECT_FALSE(shown("marble_world_retry"));
}

TEST_F(VoiceMarbleWorldViewTest, ARunningGameOffersToJoinAndJoiningShowsTheControls) {
    open();
    ASSERT_TRUE(view->world().map());
    EXPECT_TRUE(shown("marble_world_join_hint"));
    EXPECT_FALSE(shown("marble_world_action_panel"));
    // The clock has not moved since the screen opened, so the time left is still the whole hour.
    EXPECT_TRUE(find<QLabel>("marble_world_game_line")->text().contains(QStringLiteral("1:00:00")))
        << find<QLabel>("marble_world_game_line")->text().toStdString();
    join();
    EXPECT_TRUE(shown("marble_world_action_panel"));
    EXPECT_TRUE(shown("marble_world_leave"));
    EXPECT_TRUE(shown("marble_world_board"));
    EXPECT_FALSE(shown("marble_world_join"));

    // The joined screen is resized rather than reopened, so the phone form has to take over the
    // running game's state.
    view->resize(500, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("marble_world_number_badge"));
    EXPECT_TRUE(shown("marble_world_more"));
    EXPECT_TRUE(shown("marble_action_bar_thumb"));
}

TEST_F(VoiceMarbleWorldViewTest, APlayerWithoutAClanIsToldWhyAndCannotJoin) {
    // Must come before open(), because the reason for not joining arrives with the loaded state.
    server->state().profiles[ownId()].erase("clan_server_id");
    open();
    ASSERT_EQ(view->world().me().reason, QStringLiteral("no_clan"));
    ASSERT_TRUE(shown("marble_world_reason"));
    EXPECT_EQ(find<QLabel>("marble_world_reason")->text(), worldJoinReason(QStringLiteral("no_clan")));
    EXPECT_TRUE(shown("marble_world_clans_explain"));
    EXPECT_FALSE(find<QPushButton>("marble_world_join")->isEnabled());
    // The ways to a clan: wearing a tag, and giving one only to a server the user owns.
    EXPECT_TRUE(shown("marble_world_wear_clan"));
    EXPECT_FALSE(shown("marble_world_give_clan_tag"));
}

TEST_F(VoiceMarbleWorldViewTest, AFinishedGameNamesItsOutcomeAndHidesTheJoinPanel) {
    open();
    join();
    ASSERT_TRUE(endTheRound());
    settleRequests();
    const QString line = find<QLabel>("marble_world_game_line")->text();
    // Only the separator between the line's parts is checked, so the test does not depend on which
    // outcome the round had.
    EXPECT_TRUE(line.contains(QStringLiteral(" · "))) << line.toStdString();
    EXPECT_FALSE(shown("marble_world_join"));
    EXPECT_FALSE(shown("marble_world_action_panel"));
    EXPECT_FALSE(shown("marble_world_leave"));
}

TEST_F(VoiceMarbleWorldViewTest, TappingACityThroughThePickerGivesTheOrder) {
    open();
    join();
    MarbleWorldController& world = view->world();
    // The server's city id can be used directly with the map view, as both sides number the cities
    // alike.
    const qint64 capital = server->world().game().capitalOf(QString::fromStdString(ownId()));
    ASSERT_GE(capital, 0);
    WorldMapView& map = view->map();
    // A tap while nothing is picked does nothing.
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.cityOnScreen(capital).toPoint());
    EXPECT_EQ(view->picker().step(), MarbleActionStep::idle);
    // From here the picker waits for a city, so the same click that was ignored above would now
    // count.
    find<QAbstractButton>("marble_action_muster")->click();
    EXPECT_EQ(view->picker().step(), MarbleActionStep::muster);
    // A drag ending on the city is no tap.
    const QPoint city = map.cityOnScreen(capital).toPoint();
    QTest::mousePress(&map, Qt::LeftButton, {}, city + QPoint(30, 0));
    QTest::mouseMove(&map, city);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, map.cityOnScreen(capital).toPoint());
    EXPECT_EQ(view->picker().step(), MarbleActionStep::muster);
    // With a number of 5 the muster asks how many (at most 4, one marble stays).
    server->events().core().push({{"type", "marble_world_drop"},
                                  {"slot", 4},
                                  {"number", 5},
                                  {"at", clock.now().toString(Qt::ISODateWithMs).toStdString()}});
    // The push travels over the socket, so the new number has to be awaited before the capital is
    // tapped; the amount step depends on it.
    ASSERT_TRUE(waitUntil([&] { return world.me().number == 5; }));
    ASSERT_TRUE(view->picker().selectable().contains(capital));
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.cityOnScreen(capital).toPoint());
    ASSERT_EQ(view->picker().step(), MarbleActionStep::musterAmount);
    EXPECT_TRUE(shown("marble_amount"));
    // The choice opens at the full amount, 5 - 1 = 4, and the 50 button then takes half of it, 2.
    EXPECT_EQ(find<QLabel>("marble_amount_count")->text(), QStringLiteral("4 of 4"));
    find<QPushButton>("marble_amount_50")->click();
    EXPECT_EQ(find<QLabel>("marble_amount_count")->text(), QStringLiteral("2 of 4"));
    EXPECT_FALSE(shown("marble_amount_from")) << "a muster names no source";
    find<QPushButton>("marble_amount_confirm")->click();
    // The picker is idle as soon as the order is confirmed, before the server has answered.
    EXPECT_EQ(view->picker().step(), MarbleActionStep::idle);
    // The first wait sees the request arrive at the server, the second sees the controller finish
    // with the reply. The error can only be read after both.
    ASSERT_TRUE(waitUntil([&] { return requests("POST /marble-world/muster") == 1; }));
    waitUntil([&] { return !world.acting(); });
    // The server's number is still 1 (the drop was pushed to this client only): it refuses, and
    // the banner says so until the refusal is 5 s old.
    QCoreApplication::processEvents();
    ASSERT_EQ(world.shownError(), QStringLiteral("bad_count"));
    ASSERT_TRUE(shown("marble_world_error"));
    EXPECT_EQ(find<QLabel>("marble_world_error")->text(), worldActionError(QStringLiteral("bad_count")));
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("marble_world_error"));
    // A tap away from every city cancels a choice.
    find<QAbstractButton>("marble_action_attack")->click();
    // A point in the map's corner, assumed to be clear of every city.
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(view->picker().step(), MarbleActionStep::idle);
}

TEST_F(VoiceMarbleWorldViewTest, ZoomButtonsAndSettleFollowTheMap) {
    open();
    WorldMapView& map = view->map();
    const double opening = map.transform().scale();
    // The fitted opening view does not count as moved; only a zoom or a pan does.
    EXPECT_FALSE(map.moved());
    find<QAbstractButton>("marble_world_zoom_in")->click();
    EXPECT_TRUE(map.moved());
    // One click multiplies the scale by 1.5.
    EXPECT_NEAR(map.transform().scale(), opening * 1.5, 1e-9);
    EXPECT_NEAR(map.settledScale(), opening * 1.5, 1e-9) << "a programmatic zoom settles at once";
    // Unlike the button's zoom, a pan leaves the settling pending until kSettleMs has passed on
    // the test's clock.
    map.panBy(QPointF(-40, 0));
    EXPECT_TRUE(map.settlePending());
    clock.advance(WorldMapView::kSettleMs);
    EXPECT_FALSE(map.settlePending());
    find<QAbstractButton>("marble_world_zoom_fit")->click();
    EXPECT_FALSE(map.moved());
    EXPECT_NEAR(map.transform().scale(), opening, 1e-9);
}

TEST_F(VoiceMarbleWorldViewTest, AnAttackPlaysItsBattleInTheWindow) {
    open();
    join();
    MarbleWorldController& world = view->world();
    const auto [capital, neighbour] = capitalAndNeighbour();
    ASSERT_GE(neighbour, 0);
    // Waits for the order's reply, so the army is on the road before marchBetween() moves the
    // clock.
    testing::awaitTask(world.attack(capital, neighbour, std::nullopt));
    marchBetween(capital, neighbour);
    // The server has begun the battle by now, but the controller learns of it over the network.
    ASSERT_TRUE(waitUntil([&] { return world.shownBattle() != nullptr; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown("marble_world_battle"));
    EXPECT_TRUE(view->tickerRunning());
    auto* window = find("marble_world_battle");
    EXPECT_LE(window->width(), 440);
    EXPECT_TRUE(window->findChild<QWidget*>("marble_world_battle_face_attacker"));
    EXPECT_TRUE(window->findChild<QWidget*>("marble_world_battle_face_defender"))
        << "a neutral city's stone disc";
    EXPECT_EQ(window->findChild<QLabel*>("marble_world_battle_name_defender")->text(),
              l10n::tr("marble_world_neutral"));
    // Frames play the battle to its verdict and the window goes with it.
    for (int k = 0; k < 40 && world.shownBattle(); ++k) {
        // One second per round, at most 40 in all, and the loop ends early once the battle is
        // gone. The server settles each time so that it can reach its own verdict, and the short
        // wait lets the requests this causes come back.
        clock.advance(1000);
        server->world().settle();
        QCoreApplication::processEvents();
        waitUntil([&] { return api->requestsInFlight() == 0; }, 500);
    }
    EXPECT_FALSE(world.shownBattle());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("marble_world_battle"));

    // The round ends: the home shell's results open the card, whose open button asks for the game.
    ASSERT_TRUE(endTheRound());
    int opened = 0;
    // The opener is static and the lambda refers to the local counter, so it is cleared at the end
    // of the test; a later call would otherwise write to a variable that no longer exists.
    MarbleWorldHome::worldOpener() = [&] {
        ++opened;
        return true;
    };
    MarbleWorldHome home(view.get(), CoreRoundResultsApi(api));
    home.refresh();
    RoundResultCard* card = nullptr;
    // The assignment inside the condition keeps the card for the checks below, and the wait ends
    // only when the card is visible as well as created.
    ASSERT_TRUE(waitUntil([&] { return (card = view->findChild<RoundResultCard*>()) && card->isVisible(); }));
    auto* headline = card->findChild<QLabel*>("round_result_headline");
    ASSERT_TRUE(headline);
    EXPECT_FALSE(headline->text().isEmpty());
    EXPECT_TRUE(card->findChild<QWidget*>("round_result_score"));
    EXPECT_TRUE(card->findChild<QWidget*>("round_result_points"));
    card->findChild<QPushButton*>("round_result_open")->click();
    EXPECT_TRUE(waitUntil([&] { return opened == 1; }));
    // Marking the results as seen is a request of its own, so the server's list is polled until it
    // is empty.
    EXPECT_TRUE(waitUntil([&] {
        return server->world().game().unseenResults(QString::fromStdString(ownId()))["results"].empty();
    })) << "the card that was shown is marked seen";
    MarbleWorldHome::worldOpener() = nullptr;
}

TEST_F(VoiceMarbleWorldViewTest, ThePhoneOpeningViewCoversTheScreenAndTheBadgeOpensOnATap) {
    open(QSize(360, 780));
    ASSERT_FALSE(view->wideLayout());
    // A 200 x 100 cell map in a 400 x 800 phone panel: the larger of the two ratios covers it.
    const QTransform opening = view->map().openingTransform(QSizeF(400, 800), QSizeF(2000, 1000));
    // The scale is the larger of 400 / 2000 = 0.2 and 636 / 1000 = 0.636. The height counts with
    // the 636 between the bars, not with the full 800.
    EXPECT_NEAR(opening.m11(), 0.636, 1e-9);
    // At this scale the map is 2000 x 0.636 = 1272 wide, so any offset from 400 - 1272 = -872 to 0
    // leaves no gap at either side.
    EXPECT_GE(opening.dx(), 400 - 2000 * 0.636);
    EXPECT_LE(opening.dx(), 0);
    EXPECT_NEAR(opening.dy(), 60, 1e-9) << "1000 x 0.636 = 636 fills the height between the bars";
    join();
    QWidget* badge = find("marble_world_number_badge");
    ASSERT_TRUE(badge && badge->isVisible());
    EXPECT_EQ(badge->findChild<QWidget*>("marble_world_board")->size(), QSize(96, 66));
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
    // Open: min(360 - 16, 380) - 20 = 324 wide, at 640 : 438.
    EXPECT_EQ(badge->findChild<QWidget*>("marble_world_board")->size(), QSize(324, 222));
    // The height above is 324 x 438 / 640 = 221.7, rounded to 222. The accessible name now has to
    // offer hiding the board, as the next tap closes it.
    EXPECT_EQ(badge->accessibleName(), l10n::tr("marble_hud_board_hide"));
    QTest::mouseClick(badge, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(badge->findChild<QWidget*>("marble_world_board")->size(), QSize(96, 66));
}

TEST_F(VoiceMarbleWorldViewTest, TheRankingSheetLoadsBothListsAndReloadsOnlyForANewScope) {
    MarbleWorldRankingSheet sheet(QStringLiteral("2026-03"), CoreMarbleWorldApi(api));
    // The qualified call reaches the ordinary widget show(), even if the sheet's class declares a
    // show() of its own.
    sheet.QDialog::show();
    // The loading label is removed and not just hidden, so its absence marks the end of loading.
    ASSERT_TRUE(waitUntil([&] { return !sheet.findChild<QLabel*>("marble_world_ranking_loading"); }));
    waitUntil([&] { return api->requestsInFlight() == 0; });
    EXPECT_EQ(requests("GET /marble-world/ranking"), 1);
    EXPECT_EQ(requests("GET /marble-world/games"), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.findChild<QLabel*>("marble_world_ranking_empty")) << "no game has finished";
    EXPECT_TRUE(sheet.findChild<QLabel*>("marble_world_games_empty"));
    sheet.pick(false);
    EXPECT_EQ(requests("GET /marble-world/ranking"), 1) << "the scope already shown asks nothing";
    sheet.pick(true);
    ASSERT_TRUE(waitUntil([&] { return requests("GET /marble-world/ranking") == 2; }));
    // Waits until nothing is in flight before counting, so a late request for the past games would
    // be noticed.
    waitUntil([&] { return api->requestsInFlight() == 0; });
    EXPECT_EQ(requests("GET /marble-world/games"), 1) << "the past games stay as loaded";
}

// Pictures of the screen in both forms during a battle, for looking at: set BELMIQ_SHOTS_DIR.
TEST_F(VoiceMarbleWorldViewTest, PicturesOfTheScreen) {
    const QString folder = qEnvironmentVariable("BELMIQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BELMIQ_SHOTS_DIR is not set";
    applyAppTheme(buildAppTheme(AppColors::palette()));
    open(QSize(1280, 760));
    join();
    // The terrain is drawn by a worker; without this wait the picture could show the cities alone.
    ASSERT_TRUE(waitUntil([&] { return view->map().raster() != nullptr; }));
    MarbleWorldController& world = view->world();
    const auto [capital, neighbour] = capitalAndNeighbour();
    ASSERT_GE(neighbour, 0);
    testing::awaitTask(world.attack(capital, neighbour, std::nullopt));
    marchBetween(capital, neighbour);
    ASSERT_TRUE(waitUntil([&] { return world.shownBattle() != nullptr; }));
    // Eight steps of 250 ms bring the battle 2 s further, so the pictures show it under way.
    for (int k = 0; k < 8; ++k) {
        clock.advance(250);
        QCoreApplication::processEvents();
    }
    // Zooms before the city's position is asked for, since the zoom moves the cities on the
    // screen. The tap then leaves the attack half chosen, with its source picked.
    find<QAbstractButton>("marble_world_zoom_in")->click();
    find<QAbstractButton>("marble_action_attack")->click();
    QTest::mouseClick(&view->map(), Qt::LeftButton, {}, view->map().cityOnScreen(capital).toPoint());
    // Saving does not create the folder, so a missing one fails the expectation.
    EXPECT_TRUE(view->grab().save(folder + "/world_screen_wide.png"));
    // Ends the half-made attack, so the phone picture shows the screen without a choice in
    // progress.
    view->picker().cancel();
    view->resize(420, 820);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(folder + "/world_screen_phone.png"));
}

} // namespace
} // namespace belmiq
