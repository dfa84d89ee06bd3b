/*
 * Drives the server rail with real mouse, key and focus events and checks its drawing, its signals
 * and the order it stores. Some tests feed the rail directly through its inputs. Others wire it
 * into a loop: a drop emits serversReordered, the reorder object changes the home state and sends
 * the order to the devserver, and the changed state feeds the rail again. Servers a, b and c are
 * listed for the signed-in user before each test, so signing in has to come first. Drags need a
 * rail that is already shown, because they are computed from the tiles' geometry.
 */
#include "core/constants/app_colors.h"
#include "core/services/read_state_service.h"
#include "core/services/server_service.h"
#include "core/testing/semantic_ids.h"
#include "core/theme/color_math.h"
#include "features/home/models/home_state.h"
#include "features/home/widgets/rail/home_button.h"
#include "features/home/widgets/rail/rail_button.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_rail_reorder.h"
#include "features/home/widgets/rail/server_tile.h"
#include "features/home/widgets/voice_activity_chip.h"
#include "shared/widgets/app_mode_toggle.h"
#include "tests/core/services/endpoints_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

QStringList railIds(const QList<Server>& servers) {
    QStringList ids;
    for (const Server& server : servers)
        ids << server.id;
    return ids;
}

// The devserver is the core server and lists servers a, b and c for the user, in that order.
class ServerRailTest : public EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        initEndpoints();
        signIn();
        // Starts from an empty list, so that the three servers added here are the only ones.
        server->state().servers = Json::array();
        for (const char* id : {"a", "b", "c"})
            listServer(id);
        rail = std::make_unique<ServerRail>(readState);
        // Notes one list of ids per report, so a test can check both the order and how often it
        // was reported.
        QObject::connect(rail.get(), &ServerRail::serversReordered,
                         [this](const QList<Server>& order) { reordered << railIds(order); });
    }

    void TearDown() override {
        // Both are torn down before the base fixture. Left to the destructor they would live on
        // until after EndpointsTest::TearDown has run.
        reorder.reset();
        rail.reset();
        EndpointsTest::TearDown();
    }

    void listServer(const std::string& id) {
        // A server needs two records: its own description here and an entry in the user's list
        // below, which carries the position. The api_url is also the key under which unread counts
        // are kept.
        server->state().servers.push_back({{"id", id},
                                           {"name", "Server " + id},
                                           {"owner_id", "someone-else"},
                                           {"api_url", "https://" + id + ".example"}});
        // Indexing creates a null value for a user without a list, so it is turned into an array
        // before the entry is added.
        Json& list = server->state().serverLists[ownId()];
        if (!list.is_array())
            list = Json::array();
        // The position is the list's size before the entry is added, so a, b and c get 0, 1 and 2.
        list.push_back({{"server_id", id}, {"position", int(list.size())}, {"joined_at", "2026-01-01"}});
    }

    // The user's list as the devserver keeps it, by position.
    QStringList storedOrder() {
        QList<std::pair<int, QString>> entries;
        for (const Json& entry : server->state().serverLists[ownId()])
            entries.append({entry["position"].get<int>(), jsonToQString(entry["server_id"])});
        // Pairs compare by their first member, so this sorts by position however the entries are
        // stored.
        std::sort(entries.begin(), entries.end());
        QStringList ids;
        for (const auto& entry : entries)
            ids << entry.second;
        return ids;
    }

    ServerRailInputs inputsWith(QList<Server> list) {
        ServerRailInputs inputs;
        inputs.servers = std::move(list);
        // Home hides the server selection, so it is off unless a test turns it on.
        inputs.showHome = false;
        return inputs;
    }

    void showRail(const ServerRailInputs& inputs) {
        // Inputs come before showing, so the tiles exist when the window is exposed and can be
        // measured and clicked.
        rail->setInputs(inputs);
        rail->resize(ServerRail::kWidth, 600);
        rail->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(rail.get()));
    }

    // The home state over the devserver's list, its changes shown on the rail, and drops stored.
    void wireToHomeState() {
        const QList<Server> loaded = awaitTask(servers.loadServers());
        // Filled before the connection below is made, so this first update does not reach the
        // rail; showRail at the end passes it on.
        state.update([&](HomeStateData& data) { data.servers = loaded; });
        QObject::connect(&state, &HomeState::changed, rail.get(),
                         [this] { rail->setInputs(railInputsOf(state.data(), false)); });
        // The reorder object gets two callbacks: one collects the key of a notice for the user,
        // the other reloads the list when the order could not be stored.
        reorder = std::make_unique<ServerRailReorder>(
            state, servers, [this](const QString& key) { notices << key; },
            [this]() -> QCoro::Task<> {
                // Counted before the load begins, so the counter alone does not tell that the new
                // list has arrived.
                ++reloads;
                auto loading = servers.loadServers();
                QList<Server> loaded = co_await loading;
                state.update([&](HomeStateData& data) { data.servers = loaded; });
            });
        QObject::connect(rail.get(), &ServerRail::serversReordered, reorder.get(), &ServerRailReorder::apply);
        showRail(railInputsOf(state.data(), false));
    }

    // Presses the tile of `from`, moves vertically to `to` (in rail coordinates) and releases there.
    // The pressed tile receives every event, as the mouse grab of a real press gives it.
    void dragTile(const QString& from, QPoint to) {
        ServerTile* tile = rail->tile(from);
        ASSERT_TRUE(tile);
        const QPoint start = tile->tileRect().center().toPoint();
        // The events go to the pressed tile, so the rail point is converted to that tile's
        // coordinates and may well lie outside it.
        const QPoint target = tile->mapFrom(rail.get(), to);
        QTest::mousePress(tile, Qt::LeftButton, {}, start);
        // A first step of 12 px towards the target turns the press into a drag before the pointer
        // jumps to the drop point.
        QTest::mouseMove(tile, start + QPoint(0, start.y() < target.y() ? 12 : -12));
        QTest::mouseMove(tile, target);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, target);
    }

    // A point of the rail at `fraction` of the height of `serverId`'s row, counted from its top.
    QPoint overTile(const QString& serverId, double fraction) {
        ServerTile* tile = rail->tile(serverId);
        // For a row 60 px high, 0.25 gives y = 15 and 0.75 gives y = 45. A fraction of 1.6 gives
        // 96, which is 36 px below the row, and a negative one lies above it.
        return tile->mapTo(rail.get(), QPoint(tile->width() / 2, int(fraction * tile->height())));
    }

    // A running total for the test, so the count after a second stored drop is 2.
    int reorderRequests() { return server->api().requestCount(QStringLiteral("PUT /me/servers/reorder")); }

    ServerService servers{ServerService::clientsOf(config)};
    ReadStateService readState{config};
    HomeState state{false};
    std::unique_ptr<ServerRail> rail;
    std::unique_ptr<ServerRailReorder> reorder;
    QList<QStringList> reordered;
    QStringList notices;
    int reloads = 0;
};

// One drag and the order it must produce, with the drop point given relative to a row so that no
// pixel sizes are needed.
struct DropCase {
    std::string name;
    QString dragged;
    QString over;    // the row the pointer is measured from
    double fraction; // of that row's height, from its top; beyond 1 is below it
    std::optional<QStringList> expected; // none: the order stays and nothing is reported

    // Lets a failing case be printed by its name; GoogleTest would otherwise dump the struct's
    // bytes.
    friend void PrintTo(const DropCase& c, std::ostream* out) { *out << c.name; }
};

// Adds a parameter to the existing fixture, so the table tests share its setup and helpers with
// the plain ones.
class ServerRailDropTest : public ServerRailTest, public ::testing::WithParamInterface<DropCase> {};

} // namespace

TEST_P(ServerRailDropTest, PlacesTheDropAndShowsItAtOnce) {
    const DropCase& c = GetParam();
    showRail(inputsWith(awaitTask(servers.loadServers())));
    dragTile(c.dragged, overTile(c.over, c.fraction));

    if (c.expected) {
        // One report with the final order is expected; reports made while the pointer is still
        // moving would make the list longer.
        EXPECT_EQ(reordered, QList<QStringList>({*c.expected}));
        EXPECT_EQ(railIds(rail->order()), *c.expected);
        // The shown servers are also renumbered from 0, so after dropping a below b the positions
        // are b = 0, a = 1 and c = 2.
        for (qsizetype i = 0; i < rail->order().size(); ++i)
            EXPECT_EQ(rail->order()[i].position, i);
    } else {
        EXPECT_TRUE(reordered.isEmpty());
        EXPECT_EQ(railIds(rail->order()), QStringList({"a", "b", "c"}));
    }
    for (const Server& shown : rail->order())
        EXPECT_EQ(rail->tile(shown.id)->dropHint(), std::nullopt) << "no hint outlives the drag";
    EXPECT_EQ(rail->findChild<QLabel*>(QStringLiteral("rail_drag_ghost")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRailDropTest,
    ::testing::Values(
        DropCase{"top onto the lower half of the second", "a", "b", 0.75, QStringList{"b", "a", "c"}},
        DropCase{"top onto the upper half of the second stays", "a", "b", 0.25, std::nullopt},
        DropCase{"bottom onto the upper half of the first", "c", "a", 0.25, QStringList{"c", "a", "b"}},
        DropCase{"below the last tile goes to the end", "a", "c", 1.6, QStringList{"b", "c", "a"}},
        DropCase{"on its own tile falls between its neighbours", "b", "b", 0.2, std::nullopt},
        DropCase{"outside the list does nothing", "a", "a", -2.0, std::nullopt}),
    NamedCase());

TEST_F(ServerRailTest, ADraggedOrderIsShownAndStoredOnTheServer) {
    wireToHomeState();
    dragTile("a", overTile("c", 0.75));

    // Checked without waiting, so the new order must be in the state as soon as the drag returns.
    EXPECT_EQ(railIds(state.data().servers), QStringList({"b", "c", "a"})) << "shown before the server answers";
    ASSERT_TRUE(waitUntil([&] { return reorderRequests() == 1 && storedOrder() == QStringList({"b", "c", "a"}); }));
    // The stored order can change before the reply is handled, so the test waits for that too;
    // only then could a late reply disturb the rail or raise a notice.
    ASSERT_TRUE(waitUntil([&] { return config.coreApi()->requestsInFlight() == 0; }));
    EXPECT_EQ(railIds(awaitTask(servers.loadServers())), QStringList({"b", "c", "a"}));
    EXPECT_EQ(railIds(rail->order()), QStringList({"b", "c", "a"}));
    EXPECT_TRUE(notices.isEmpty());

    // A drop that keeps the order sends nothing: the next real drop is the second request.
    dragTile("b", overTile("c", 0.25));
    // The order is b, c, a at this point. The drop above landed in the gap before c, where b
    // already was; this one lands below a and gives c, a, b.
    dragTile("b", overTile("a", 0.75));
    ASSERT_TRUE(waitUntil([&] { return storedOrder() == QStringList({"c", "a", "b"}); }));
    EXPECT_EQ(reorderRequests(), 2);
}

TEST_F(ServerRailTest, ARefusedStoreTellsTheUserAndReloadsTheServersOrder) {
    wireToHomeState();
    // The list on the server lost "b" meanwhile, so the stored order names a server it refuses.
    Json& list = server->state().serverLists[ownId()];
    // Removes the second entry, which is b. The rail still shows three servers, because it has not
    // loaded the list again.
    list.erase(list.begin() + 1);

    dragTile("a", overTile("c", 0.75));
    // The dragged order appears first, although the server is about to refuse it.
    EXPECT_EQ(railIds(rail->order()), QStringList({"b", "c", "a"}));
    // Waits for the size as well, because the counter rises before the shorter list has been
    // loaded.
    ASSERT_TRUE(waitUntil([&] { return reloads == 1 && state.data().servers.size() == 2; }));
    EXPECT_EQ(notices, QStringList({"server_reorder_failed"}));
    // A refused order leaves the stored list as it was, and the rail drops its own order for that
    // one.
    EXPECT_EQ(storedOrder(), QStringList({"a", "c"}));
    EXPECT_EQ(railIds(rail->order()), QStringList({"a", "c"}));
}

namespace {

// The rail's pixel at `at` (rail coordinates) as it is drawn now, opaque.
QRgb railPixel(QWidget& widget, QPoint at) {
    // The image is in device pixels, so the point is scaled by the pixel ratio. The alpha byte is
    // forced to 255 because QColor::rgb() returns opaque values, and the comparison covers all
    // four bytes.
    return widget.grab().toImage().pixel(at * widget.devicePixelRatioF()) | 0xFF000000u;
}

} // namespace

TEST_F(ServerRailTest, TilesShowSelectionUnreadAndRemovalsInTheirOrder) {
    QList<Server> list = awaitTask(servers.loadServers());
    // All three servers get an unread message, so the checks below show what outranks it: the
    // selection on a and the removal on c.
    readState.incrementUnreadForServer(QStringLiteral("https://a.example"), QStringLiteral("general"));
    readState.incrementUnreadForServer(QStringLiteral("https://b.example"), QStringLiteral("general"));
    readState.incrementUnreadForServer(QStringLiteral("https://c.example"), QStringLiteral("general"));
    ServerRailInputs inputs = inputsWith(list);
    inputs.selectedServerId = QStringLiteral("a");
    inputs.kickedBanned.insert(QStringLiteral("c"), {{QStringLiteral("reason"), QStringLiteral("kick")}});
    showRail(inputs);

    ServerTile* a = rail->tile("a");
    ServerTile* b = rail->tile("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->objectName(), SemanticIds::serverTile("a"));
    EXPECT_EQ(a->toolTip(), "Server a");
    EXPECT_EQ(a->pillTarget(), 40) << "the selected tile has the tall pill, never the unread one";
    EXPECT_EQ(b->pillTarget(), 20);
    EXPECT_EQ(b->state().badge, TileBadge{TileBadge::Kind::unreadDot});
    EXPECT_EQ(rail->tile("c")->state().badge, TileBadge{TileBadge::Kind::kicked}) << "a removal outranks unread";

    // Drawn: the tall pill reaches where the short one does not, the selected tile takes the
    // accent and the unread tile carries the red dot at its bottom end corner.
    const QRectF box = a->tileRect();
    const auto pixelOf = [&](ServerTile* tile, QPointF at) { return railPixel(*rail, tile->mapTo(rail.get(), at.toPoint())); };
    // At y = 10 only the pill 40 px high is drawn, while y = 28 is within the pill 20 px high too.
    // Testing both heights tells the two apart.
    EXPECT_EQ(pixelOf(a, {1, 10}), AppColors::secondary().rgb());
    EXPECT_NE(pixelOf(b, {1, 10}), AppColors::secondary().rgb());
    EXPECT_EQ(pixelOf(b, {1, 28}), AppColors::secondary().rgb());
    EXPECT_EQ(pixelOf(a, {box.center().x(), box.top() + 4}), AppColors::primary().rgb());
    EXPECT_EQ(pixelOf(b, {box.center().x(), box.top() + 4}), AppColors::cardBackground().rgb());
    EXPECT_EQ(pixelOf(b, {box.right() - 4, box.bottom() - 4}), AppColors::dangerFill().rgb());

    // With home shown no server is drawn selected.
    inputs.showHome = true;
    // The id of the selected server stays "a", yet home wins: the tile falls back to the short
    // pill of its unread message.
    rail->setInputs(inputs);
    EXPECT_EQ(a->pillTarget(), 20);
    EXPECT_FALSE(a->state().selected);
}

TEST_F(ServerRailTest, TheHomeButtonShowsTheUnreadDirectMessages) {
    ServerRailInputs inputs = inputsWith({});
    // Above the largest number that the badge spells out, so 150 is shown as "99+".
    inputs.dmUnreadTotal = 150;
    showRail(inputs);
    HomeButton* home = rail->homeButton();
    EXPECT_EQ(home->badgeText(), QStringLiteral("99+"));
    EXPECT_EQ(home->pillTarget(), 20);
    EXPECT_EQ(home->logoOpacityTarget(), 0.55);

    inputs.showHome = true;
    rail->setInputs(inputs);
    // The total is still 150, so it is the open home view that removes the badge.
    EXPECT_EQ(home->badgeText(), std::nullopt);
    EXPECT_EQ(home->pillTarget(), 40);
    EXPECT_EQ(home->logoOpacityTarget(), 1.0);

    // The discover page is a home view too, but not the home view itself.
    inputs.showDiscover = true;
    // Set to 0 so that the unread pill cannot stand in for the selection pill; the check below
    // then expects no pill at all.
    inputs.dmUnreadTotal = 0;
    rail->setInputs(inputs);
    EXPECT_EQ(home->pillTarget(), 0);
    EXPECT_TRUE(rail->discoverButton()->isSelected());
}

TEST_F(ServerRailTest, SelfHostedModeHasNoHomeOrDiscoverAndAnAmberEdge) {
    // A point on the left edge, halfway down the 600 px high rail, away from its corners.
    const QPoint edge(1, 300);
    showRail(inputsWith({}));
    EXPECT_EQ(railPixel(*rail, edge), AppColors::deepBackground().rgb());
    EXPECT_TRUE(rail->homeButton()->isVisible());

    ServerRailInputs inputs = inputsWith({});
    inputs.selfHosted = true;
    inputs.showHome = true; // left over from core mode
    rail->setInputs(inputs);
    EXPECT_FALSE(rail->homeButton()->isVisible());
    EXPECT_FALSE(rail->discoverButton()->isVisible());
    EXPECT_TRUE(rail->addServerButton()->isVisible());
    EXPECT_EQ(railPixel(*rail, edge), rivovurAmber().rgb());
    // Three pixels above the bottom of the rail, used to read its background colour.
    const QPoint ground(rail->width() / 2, rail->height() - 3);
    // The expected ground is the normal background with the amber laid over it at 6 % opacity.
    EXPECT_EQ(railPixel(*rail, ground), blendOver(withAlpha(rivovurAmber(), 0.06), AppColors::deepBackground()).rgb());
    EXPECT_EQ(railPixel(*rail, QPoint(rail->width() - 1, 300)), AppColors::dividerLight().rgb());
}

TEST_F(ServerRailTest, ClicksAndLongPressesBecomeTheirRequests) {
    showRail(inputsWith(awaitTask(servers.loadServers())));
    QStringList events;
    QObject::connect(rail.get(), &ServerRail::serverActivated, [&](const Server& s) { events << "open " + s.id; });
    QObject::connect(rail.get(), &ServerRail::serverMenuRequested, [&](const Server& s, QPoint) { events << "menu " + s.id; });
    QObject::connect(rail.get(), &ServerRail::homeRequested, [&] { events << "home"; });
    QObject::connect(rail.get(), &ServerRail::addServerRequested, [&] { events << "add"; });
    QObject::connect(rail.get(), &ServerRail::discoverRequested, [&] { events << "discover"; });

    QTest::mouseClick(rail->tile("b"), Qt::LeftButton);
    QTest::mouseClick(rail->tile("c"), Qt::RightButton);
    QTest::mouseClick(rail->homeButton(), Qt::LeftButton);
    // Aimed at the centre of the button's own rectangle; without a position the click would go to
    // the centre of the whole widget.
    QTest::mouseClick(rail->addServerButton(), Qt::LeftButton, {}, rail->addServerButton()->buttonRect().center().toPoint());
    QTest::mouseClick(rail->discoverButton(), Qt::LeftButton, {}, rail->discoverButton()->buttonRect().center().toPoint());

    // A long press opens the menu, and its release is no click.
    ServerTile* a = rail->tile("a");
    QTest::mousePress(a, Qt::LeftButton);
    // The fixture's clock is moved by hand, so the limit can be tested exactly: one millisecond
    // short leaves the five earlier events, and the next one opens the menu.
    clock.advance(ServerTile::kLongPressMs - 1);
    EXPECT_EQ(events.size(), 5);
    clock.advance(1);
    QTest::mouseRelease(a, Qt::LeftButton);

    EXPECT_EQ(events, QStringList({"open b", "menu c", "home", "add", "discover", "menu a"}));
}

TEST_F(ServerRailTest, OnlyARestingPointerNamesTheServer) {
    showRail(inputsWith(awaitTask(servers.loadServers())));
    ServerTile* a = rail->tile("a");
    const QPoint centre = a->tileRect().center().toPoint();
    // What resting the pointer on the tile shows now.
    const auto tooltipOnRest = [&] {
        // The tooltip event is sent directly, so the test does not have to wait for the pointer to
        // rest.
        QHelpEvent rest(QEvent::ToolTip, centre, a->mapToGlobal(centre));
        QCoreApplication::sendEvent(a, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QTest::mousePress(a, Qt::LeftButton, {}, centre);
    EXPECT_EQ(tooltipOnRest(), QString()) << "a held press, which may become a long press";
    QTest::mouseMove(a, centre + QPoint(0, 12));
    EXPECT_EQ(tooltipOnRest(), QString()) << "a drag";
    QTest::mouseRelease(a, Qt::LeftButton, {}, centre + QPoint(0, 12));
    EXPECT_EQ(tooltipOnRest(), "Server a");
}

TEST_F(ServerRailTest, TheKeyboardMovesARingOverEveryStopAndActivatesIt) {
    showRail(inputsWith(awaitTask(servers.loadServers())));
    QStringList events;
    QObject::connect(rail.get(), &ServerRail::serverActivated, [&](const Server& s) { events << "open " + s.id; });
    QObject::connect(rail.get(), &ServerRail::homeRequested, [&] { events << "home"; });
    QObject::connect(rail.get(), &ServerRail::discoverRequested, [&] { events << "discover"; });

    // Focus is delivered as an event made by hand, so the test does not depend on the window being
    // active.
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(rail.get(), &tabbedIn);
    EXPECT_EQ(rail->focusedItem(), rail->homeButton());
    EXPECT_TRUE(rail->homeButton()->hasFocusRing());
    QTest::keyClick(rail.get(), Qt::Key_Up);
    EXPECT_EQ(rail->focusedItem(), rail->homeButton()) << "the ring stops at the top";
    // Return, Space and Enter are each used once in this test, and all three must activate the
    // stop that has the ring.
    QTest::keyClick(rail.get(), Qt::Key_Return);

    QTest::keyClick(rail.get(), Qt::Key_Down);
    // The stops begin with home, a and b, so two steps down from home reach b.
    QTest::keyClick(rail.get(), Qt::Key_Down);
    EXPECT_EQ(rail->focusedItem(), rail->tile("b"));
    EXPECT_FALSE(rail->homeButton()->hasFocusRing());
    QTest::keyClick(rail.get(), Qt::Key_Space);

    // Five presses are more than the stops below b need, so the surplus ones must leave the ring
    // on the last stop.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(rail.get(), Qt::Key_Down);
    EXPECT_EQ(rail->focusedItem(), rail->discoverButton()) << "the ring stops at the bottom";
    QTest::keyClick(rail.get(), Qt::Key_Enter);
    EXPECT_EQ(events, QStringList({"home", "open b", "discover"}));

    // Losing the focus must clear both the current item and the ring that was drawn on it.
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(rail.get(), &left);
    EXPECT_EQ(rail->focusedItem(), nullptr);
    EXPECT_FALSE(rail->discoverButton()->hasFocusRing());
}

TEST_F(ServerRailTest, AVoiceChipIsMadeOnlyWhenTheActivityChanges) {
    QList<TileVoiceActivity> made;
    // Records the activity for each chip it is asked for, so the list's length tells how often the
    // rail called it.
    rail->setVoiceChipFactory([&](const TileVoiceActivity& activity, QWidget*) {
        made << activity;
        return new QLabel(QStringLiteral("chip"));
    });
    ServerRailInputs inputs = inputsWith(awaitTask(servers.loadServers()));
    // The rail needs this id to recognise the user's own entry in the presence lists.
    inputs.currentUserId = QStringLiteral("me");
    const Json other = {{"user_id", "u2"}, {"username", "Brook"}};
    const Json self = {{"user_id", "me"}, {"username", "Ada"}};
    inputs.voicePresenceByServer.insert("a", {{"v1", {other}}});
    // The user appears on b without being connected to voice, so this entry must not produce a
    // chip.
    inputs.voicePresenceByServer.insert("b", {{"v1", {self}}});
    inputs.voiceChannelNamesByServer.insert("a", {{"v1", "Lounge"}});
    showRail(inputs);

    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().channelNames.value("v1"), "Lounge");
    QWidget* chip = rail->tile("a")->cornerWidget();
    ASSERT_TRUE(chip);
    EXPECT_EQ(rail->tile("b")->cornerWidget(), nullptr) << "the user's own stale entry shows no chip";

    // The same inputs and an unread message both refresh the tile without changing the voice
    // activity, so the factory must not be called again.
    rail->setInputs(inputs);
    readState.incrementUnreadForServer(QStringLiteral("https://a.example"), QStringLiteral("general"));
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(rail->tile("a")->cornerWidget(), chip) << "the chip keeps its state over repaints";
    EXPECT_GE(chip->geometry().right(), rail->tile("a")->tileRect().right()) << "at the top end corner";

    // Connected to voice on b, the user's own entry counts there.
    inputs.voiceConnected = true;
    inputs.voiceServerId = QStringLiteral("b");
    // With nobody left on a, its tile must drop the chip, while b now gets one that counts the
    // user alone.
    inputs.voicePresenceByServer.remove("a");
    rail->setInputs(inputs);
    EXPECT_EQ(rail->tile("a")->cornerWidget(), nullptr);
    ASSERT_TRUE(rail->tile("b")->cornerWidget());
    EXPECT_EQ(made.last().userCount, 1);
    EXPECT_TRUE(rail->tile("b")->state().ownVoice.has_value());
}

TEST_F(ServerRailTest, APresenceChangeUpdatesTheChipInPlaceAndItsOpenCardStays) {
    // Passes on the widget that the tile shows at the moment, which lets the chip be updated
    // instead of replaced.
    rail->setVoiceChipFactory([](const TileVoiceActivity& activity, QWidget* shown) {
        return VoiceActivityChip::showing(activity.presenceByChannel, activity.channelNames, shown);
    });
    ServerRailInputs inputs = inputsWith(awaitTask(servers.loadServers()));
    inputs.currentUserId = QStringLiteral("me");
    const Json brook = {{"user_id", "u2"}, {"username", "Brook"}};
    const Json cato = {{"user_id", "u3"}, {"username", "Cato"}};
    inputs.voicePresenceByServer.insert("a", {{"v1", {brook}}});
    showRail(inputs);
    auto* chip = qobject_cast<VoiceActivityChip*>(rail->tile("a")->cornerWidget());
    ASSERT_TRUE(chip);
    // Sent by hand to open the chip's card without a real pointer; the point (2, 2) lies just
    // inside the chip.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), chip->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(chip, &enter);
    ASSERT_TRUE(chip->isCardShown());

    inputs.voicePresenceByServer.insert("a", {{"v1", {brook, cato}}});
    rail->setInputs(inputs);
    // The same pointer means the chip was reused. A new chip would have taken the open card away
    // from under the user's pointer.
    EXPECT_EQ(rail->tile("a")->cornerWidget(), chip);
    EXPECT_TRUE(chip->isCardShown());
    ASSERT_TRUE(chip->card());
    EXPECT_EQ(chip->card()->lines().size(), 3) << "the channel and both people";
}
