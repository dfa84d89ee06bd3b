/*
 * Opens the home screen on devserver communities and checks how loading the server list,
 * connecting to a community and choosing a channel work together to decide what is shown. Servers
 * and saved keys usually go in before openHome(), because the saved view is restored by the first
 * load alone; the case then waits for settled() and reads the home state, the widgets, the
 * preferences or the request counts. Races are staged by having the devserver hold an answer or by
 * leaving one task unfinished while another runs. Cases that leave requests under way end with
 * settleRequests().
 */
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/models/rivovur_bookmark.h"
#include "core/services/core_health.h"
#include "core/services/rivovur_server_store.h"
#include "core/utils/spawn.h"
#include "features/channels/widgets/channel_list_header.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/last_view_store.h"
#include "features/home/services/server_list_controller.h"
#include "features/home/services/server_list_snapshot.h"
#include "features/home/utils/rail_badges.h"
#include "features/home/widgets/left_panel.h"
#include "features/home/widgets/rail/home_button.h"
#include "features/home/widgets/rail/server_rail.h"
#include "features/home/widgets/rail/server_tile.h"
#include "shared/widgets/empty_state.h"
#include "tests/features/home/services/home_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/closed_port.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;
using testing::HomeTest;
using testing::waitUntil;
using testing::NamedCase;

// Takes any optional whose value has an id, so one helper serves servers, channels and
// conversations. An empty selection becomes an empty optional and compares as such instead of
// being dereferenced.
std::optional<QString> idOf(const auto& selected) {
    return selected ? std::optional<QString>(selected->id) : std::nullopt;
}

// Saved keys x server list x mode, and the view the first server load reopens.
struct RestoreCase {
    std::string name;
    bool selfHosted = false;
    bool serverListed = true; // the user's list (or the bookmarks) holds "s1"
    // An empty optional means that the key is not written at all, which is a different case from a
    // saved false.
    std::optional<bool> savedHome = {};
    std::optional<bool> savedFriends = {};
    std::optional<QString> savedServer = {};
    std::optional<QString> savedChannel = {};
    std::optional<QString> savedDm = {};
    std::optional<QString> savedLastChannel = {}; // "lastChannel_s1"
    // The defaults describe the plain home view with nothing selected, so a row names only the
    // outcomes that differ from it.
    bool expectHome = true;
    bool expectFriends = false;
    std::optional<QString> expectServer = {};
    std::optional<QString> expectChannel = {};
    std::optional<QString> expectDm = {};
};

class RestoreTest : public HomeTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, TheFirstLoadReopensTheSavedView) {
    const RestoreCase& c = GetParam();
    // Community 0's channels by position: c1 general (text), c2 lounge (voice), c5, c6 (text).
    addChannel(0, "c5", "text", 2);
    // c6 is the last text channel by position, so it can be shown only because a saved key names
    // it, never because it comes first.
    addChannel(0, "c6", "text", 3);
    // The mode is entered before the screen opens, since it decides where the list comes from:
    // bookmarks when self-hosted, the account's servers on the core server otherwise.
    if (c.selfHosted) {
        AppModeController::enterRivovur();
        if (c.serverListed) {
            RivovurBookmark bookmark;
            bookmark.url = RivovurServerStore::normalizeUrl(communityUrl(0));
            bookmark.serverId = "s1";
            bookmark.name = "Self-hosted";
            bookmarks.upsert(bookmark);
        }
    } else if (c.serverListed) {
        addServer("s1", 0);
    }
    if (c.savedHome)
        preferences->setBool("showHome", *c.savedHome);
    if (c.savedFriends)
        preferences->setBool("showFriendsView", *c.savedFriends);
    // Only keys that have a value are written, so a row without them restores from preferences
    // that lack the key.
    for (const auto& [key, value] : {std::pair{"selectedServerId", c.savedServer},
                                     std::pair{"selectedChannelId", c.savedChannel},
                                     std::pair{"selectedDMId", c.savedDm},
                                     std::pair{"lastChannel_s1", c.savedLastChannel}})
        if (value)
            preferences->setString(QString::fromLatin1(key), *value);

    // Servers, mode and saved keys must all be in place by now, because this starts the only load
    // that restores.
    openHome();
    ASSERT_TRUE(settled());

    EXPECT_EQ(home().showHome, c.expectHome);
    EXPECT_EQ(home().showFriendsView, c.expectFriends);
    EXPECT_EQ(idOf(home().selectedServer), c.expectServer);
    EXPECT_EQ(idOf(home().selectedChannel), c.expectChannel);
    EXPECT_EQ(idOf(home().selectedDm), c.expectDm);
    EXPECT_TRUE(voice.joined.isEmpty()) << "only a linked channel joins voice by itself";
    // The bookmark brings a server but no session for it, so opening it asks once for a sign-in.
    // The server stays selected even though it counts as unreachable.
    if (c.selfHosted && c.expectServer) {
        EXPECT_EQ(signInPrompts.size(), 1) << "the server's session is gone";
        EXPECT_EQ(home().serverReachable, std::optional<bool>(false)) << "a dismissed sign-in leaves it offline";
    }
}

// Together the rows fix the order in which a channel is found: the saved channel, then the
// server's last channel, then the first text channel by position. With s1 saved, "c5" reopens c5,
// "gone" plus a last channel "c6" gives c6, and no channel key at all gives c1. A saved
// conversation is opened only when the saved server is not in the list.
INSTANTIATE_TEST_SUITE_P(
    Rules, RestoreTest,
    ::testing::Values(
        RestoreCase{.name = "no keys and no servers show home", .serverListed = false},
        RestoreCase{.name = "no keys with servers show home and select nothing"},
        // A server context without a server does not last: the centre opens the first server.
        RestoreCase{.name = "a saved server context without a server opens the first",
                    .savedHome = false,
                    .savedFriends = true,
                    .expectHome = false,
                    .expectFriends = false,
                    .expectServer = "s1",
                    .expectChannel = "c1"},
        RestoreCase{.name = "saved server and channel reopen",
                    .savedServer = "s1",
                    .savedChannel = "c5",
                    .expectHome = false,
                    .expectServer = "s1",
                    .expectChannel = "c5"},
        RestoreCase{.name = "a saved server beats a saved conversation",
                    .savedServer = "s1",
                    .savedChannel = "c5",
                    .savedDm = "d1",
                    .expectHome = false,
                    .expectServer = "s1",
                    .expectChannel = "c5"},
        RestoreCase{.name = "a server that is gone opens the saved conversation",
                    .savedServer = "gone",
                    .savedDm = "d1",
                    .expectDm = "d1"},
        RestoreCase{.name = "a channel that is gone falls back to the last channel",
                    .savedServer = "s1",
                    .savedChannel = "gone",
                    .savedLastChannel = "c6",
                    .expectHome = false,
                    .expectServer = "s1",
                    .expectChannel = "c6"},
        RestoreCase{.name = "without channel keys the first text channel",
                    .savedServer = "s1",
                    .expectHome = false,
                    .expectServer = "s1",
                    .expectChannel = "c1"},
        // Its server has no session here, so it opens without channels.
        RestoreCase{.name = "self hosted reads the saved home flag as false and opens its server",
                    .selfHosted = true,
                    .savedHome = true,
                    .savedFriends = true,
                    .expectHome = false,
                    .expectFriends = false,
                    .expectServer = "s1"},
        RestoreCase{.name = "self hosted server without a session asks to sign in",
                    .selfHosted = true,
                    .savedServer = "s1",
                    .expectHome = false,
                    .expectServer = "s1"}),
    NamedCase());

TEST_F(HomeTest, RestoreTellsAFailedChannelLoadFromAnEmptyServer) {
    const belmiq::testing::ClosedPort unreachable;
    // Listed as online although nothing answers at its address, so it is the channel load that
    // fails. An empty server would leave no channel selected either, and only channelsLoadFailed
    // tells the two apart.
    addServer("s1", 0, true, unreachable.url());
    preferences->setString("selectedServerId", "s1");

    openHome();
    ASSERT_TRUE(settled());

    EXPECT_EQ(idOf(home().selectedServer), std::optional<QString>("s1"));
    EXPECT_FALSE(home().selectedChannel);
    EXPECT_TRUE(home().channelsLoadFailed) << "channels failed, retry; not an empty server";
}

TEST_F(HomeTest, ASavedServerIsTheFirstFrameWithNoHomeViewOnTheWay) {
    addServer("s1", 0);
    preferences->setString("selectedServerId", "s1");
    preferences->setString("selectedChannelId", "c1");

    openHome();
    // Looked up before the case waits for anything, so this is the state the screen opens in and
    // not a later one.
    EXPECT_FALSE(screen->findChild<QWidget*>("home_loading_servers")) << "no loading page over the frame";
    EXPECT_TRUE(screen->findChild<QWidget*>("restoring_server")) << "the skeleton from the first frame on";
    // Each page the left panel shows, marked while the restore still runs.
    const auto* left = screen->findChild<LeftPanel*>();
    // The callback below keeps both pointers for the whole run, so it relies on the screen keeping
    // the same panel and rail while it restores.
    const auto* rail = screen->findChild<ServerRail*>();
    QStringList pages;
    bool railMarksHome = false;
    bool railMarkedTheServer = false;
    // Takes down the page the left panel shows, adding a suffix while the restore runs. Repeats in
    // a row are dropped, so a page that shows through many state changes appears once, but the
    // same page before and after the end of the restore gives two entries: "channel_list while
    // restoring", then "channel_list".
    const auto note = [&] {
        const QWidget* page = left->currentPage();
        const QString name = (page ? page->objectName() : QStringLiteral("none")) +
                             (home().restoringServer ? QStringLiteral(" while restoring") : QString());
        if (pages.isEmpty() || pages.last() != name)
            pages << name;
        const ServerTile* tile = rail->tile("s1");
        // Both flags only ever turn true, so a mark seen at a single state change still counts at
        // the end.
        railMarksHome = railMarksHome || rail->homeButton()->pillTarget() == selectionPillHeight(true, false);
        railMarkedTheServer = railMarkedTheServer || (tile && tile->state().selected);
    };
    bool welcomeShown = false;
    // Called once by hand, because the signal reports only later changes and the opening state
    // would be missed.
    note();
    QObject::connect(&screen->state(), &HomeState::changed, screen.get(), [&] {
        note();
        welcomeShown = welcomeShown || screen->findChild<QWidget*>("welcome_landing");
    });
    // Another load of the list while the restore runs (a live server-list change) leaves it be.
    ASSERT_TRUE(waitUntil([&] { return home().restoredCommunityReady; }));
    // Started without being awaited, so that this load overlaps the restore, which has got as far
    // as the community but has not settled yet.
    spawn(screen->serverList().loadServers(), screen.get(), QStringLiteral("reloading servers"));
    ASSERT_TRUE(settled());

    EXPECT_EQ(idOf(home().selectedChannel), std::optional<QString>("c1"));
    EXPECT_FALSE(welcomeShown) << "the home view never shows on the way";
    EXPECT_FALSE(pages.contains("dm_list") || pages.contains("dm_list while restoring")) << pages.join(", ").toStdString();
    EXPECT_TRUE(pages.contains("channel_list while restoring"))
        << "the column loads alongside the restore: " << pages.join(", ").toStdString();
    // The entry has no suffix, so the last page noted was seen after the restore had ended.
    EXPECT_EQ(pages.last(), "channel_list");
    EXPECT_FALSE(railMarksHome) << "the rail never marks home on the way";
    EXPECT_TRUE(railMarkedTheServer);
}

// The list a launch loaded is what the next launch's first frame shows of the restored server,
// before the list comes in again; the list that comes in then wins.
TEST_F(HomeTest, TheListTheLastLaunchLoadedShowsTheRestoredServerInTheFirstFrame) {
    // Both servers are served by community 0; the case tells them apart by id and name alone.
    addServer("s1", 0);
    addServer("s2", 0);
    openHome();
    ASSERT_TRUE(settled());
    // Destroying the screen ends the first launch. The preferences outlive it, and with them the
    // stored list that the second launch reads.
    screen.reset();
    settleRequests();
    preferences->setString("selectedServerId", "s2");
    // Renamed on the devserver only, after the list was stored. The old name in the header
    // therefore proves the stored list, and the new one proves the fetched list.
    server->state().servers[1]["name"] = "Server s2, renamed";

    openHome();
    const auto* rail = screen->findChild<ServerRail*>();
    ASSERT_TRUE(rail->tile("s1") && rail->tile("s2")) << "the rail from the first frame on";
    EXPECT_TRUE(rail->tile("s2")->state().selected);
    const QWidget* page = screen->findChild<LeftPanel*>()->currentPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), "restoring_column");
    const auto* header = page->findChild<ChannelListHeader*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->serverName(), "Server s2") << "as the last launch loaded it";

    ASSERT_TRUE(settled());
    ASSERT_EQ(screen->findChild<LeftPanel*>()->currentPage()->objectName(), "channel_list");
    // The panel, page and header are looked up afresh, since the page that held the first header
    // has been replaced by now.
    EXPECT_EQ(screen->findChild<LeftPanel*>()->currentPage()->findChild<ChannelListHeader*>()->serverName(),
              "Server s2, renamed");
    EXPECT_FALSE(screen->findChild<QWidget*>("restoring_column"));
}

// Only the account that loaded the list sees it again; a list that failed to load (read as
// empty) leaves the stored one.
TEST_F(HomeTest, AnotherAccountsStoredListIsNotShown) {
    ServerListSnapshot stored(*preferences);
    Server other;
    other.id = QStringLiteral("s9");
    other.name = QStringLiteral("Someone else's");
    stored.save(QStringLiteral("another-account"), {other});
    stored.save(QStringLiteral("another-account"), {});
    // Makes sure there is a stored list to be ignored; without one the checks below would pass
    // whatever the screen did.
    ASSERT_EQ(stored.read(QStringLiteral("another-account")).size(), 1);
    addServer("s1", 0);
    // The saved server is the one in the other account's list, so using that list by mistake would
    // show up as a tile and as a restoring column.
    preferences->setString("selectedServerId", "s9");

    openHome();
    EXPECT_FALSE(screen->findChild<ServerRail*>()->tile("s9"));
    EXPECT_NE(screen->findChild<LeftPanel*>()->currentPage()->objectName(), "restoring_column");
    ASSERT_TRUE(settled());
}

TEST_F(HomeTest, RestoreRunsOnlyOnTheFirstLoad) {
    addServer("s1", 0);
    openHome();
    ASSERT_TRUE(settled());
    ASSERT_FALSE(home().selectedServer);
    // Written only after the first load. The second load finds a saved server that is in the list
    // and would select it if it restored again.
    preferences->setString("selectedServerId", "s1");

    awaitTask(screen->serverList().loadServers());
    settleRequests();

    EXPECT_FALSE(home().selectedServer) << "a later load never restores";
}

TEST_F(HomeTest, ALateAnswerForTheServerLeftBehindChangesNothing) {
    // a is recorded as offline and b as online, each on its own community, so the reachable flag
    // and the request counts show whose answer was applied.
    addServer("a", 0, /*online=*/false);
    addServer("b", 1);
    openHome();
    ASSERT_TRUE(settled());
    // Copies, because the state's own list can be replaced while the two openings run.
    const Server a = *screen->state().serverById("a");
    const Server b = *screen->state().serverById("b");

    // A task runs as soon as it is called, up to its first wait. Opening a is therefore already
    // under way when b is opened, and b is the later choice.
    QCoro::Task<> first = screen->connection().openServer(a);
    QCoro::Task<> second = screen->connection().openServer(b);
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    settleRequests();

    EXPECT_EQ(idOf(home().selectedServer), std::optional<QString>("b"));
    EXPECT_EQ(home().serverReachable, std::optional<bool>(true)) << "a's offline record was not applied";
    EXPECT_EQ(idOf(home().selectedChannel), std::optional<QString>("c1"));
    // Community 0 serves only a in this case, so a single channel list request there would mean
    // that the abandoned opening had gone on to choose a channel.
    EXPECT_EQ(communityRequests(0, "GET /channels"), 0) << "no channel was chosen for a";
    EXPECT_EQ(config.selectedCommunityBaseUrl(), std::optional<QString>(communityUrl(1)));
    EXPECT_EQ(preferences->getString("selectedServerId"), std::optional<QString>("b"));
}

// How the channel a server shows is chosen: the server opened from the rail, or the saved view
// reopened by the first load.
struct ChannelPickCase {
    std::string name;
    bool restore = false;
};

// Both ways of opening a server have to respect the user's pick, so the same steps run once for
// each of them.
class ChannelPickTest : public HomeTest, public ::testing::WithParamInterface<ChannelPickCase> {};

// The column's own channel list is there before the one the choice waits for: a channel the user
// picks meanwhile is the one shown once the choice's answer comes.
TEST_P(ChannelPickTest, AChannelPickedWhileTheListLoadsStaysShown) {
    // The channel to be picked is not the first text channel, so a choice that overrode it would
    // be seen as c1.
    addChannel(0, "c5", "text", 2);
    addServer("s1", 0);
    // Filled only when the server is opened by hand; in the restore case the opening belongs to
    // the screen and there is no task here to await.
    std::optional<QCoro::Task<>> opening;
    if (GetParam().restore) {
        preferences->setString("selectedServerId", "s1");
        // Holding starts before the screen opens, because the restore asks for the list during
        // that first load. In the other branch it starts after the home has settled, just before
        // the server is opened.
        community(0).channels.holdLists = true;
        openHome();
    } else {
        openHome();
        ASSERT_TRUE(settled());
        community(0).channels.holdLists = true;
        opening = screen->connection().openServer(*screen->state().serverById("s1"));
    }
    // Once an answer is held, a request for the list is known to be waiting, so the pick below
    // really falls into that gap.
    ASSERT_TRUE(waitUntil([&] { return !community(0).channels.heldLists.empty(); }));

    // As the column's click selects it.
    const Channel picked = Channel::fromJson(*community(0).channels.find("c5"));
    screen->state().update([&](HomeStateData& data) { data.selectedChannel = picked; });
    // Switched off before the release, so that lists asked for from here on are answered at once
    // and settled() can be reached.
    community(0).channels.holdLists = false;
    devserver::releaseHeldAnswers(community(0).channels.heldLists);
    if (opening)
        awaitTask(std::move(*opening));
    ASSERT_TRUE(settled());

    EXPECT_EQ(idOf(home().selectedChannel), std::optional<QString>("c5")) << "not c1, the first text channel";
    EXPECT_FALSE(home().channelsLoadFailed);
}

INSTANTIATE_TEST_SUITE_P(Choices, ChannelPickTest,
                         ::testing::Values(ChannelPickCase{.name = "opening the server"},
                                           ChannelPickCase{.name = "restoring the saved view",
                                                           .restore = true}),
                         NamedCase());

TEST_F(HomeTest, AListAnswerOvertakenByALaterOneKeepsTheLaterList) {
    addServer("a", 0);
    openHome();
    ASSERT_TRUE(settled());

    // A refresh reads the list, the server is renamed, and a load after the news of it (which
    // a socket event brings) reads it again and is answered first.
    server->state().holdServerLists = true;
    // Its answer is held back, so this task stays unfinished until the end of the case while the
    // newer load overtakes it.
    QCoro::Task<> older = screen->serverList().refreshServers();
    ASSERT_TRUE(waitUntil([&] { return !server->state().heldServerLists.empty(); }));
    (*server->state().server("a"))["name"] = "Renamed";
    // Affects new requests only: the older answer stays held until it is released below.
    server->state().holdServerLists = false;
    ApiClient::advanceSharedReadEpoch();
    awaitTask(screen->serverList().loadServers());
    // Confirms that the new name is in place before the older answer is let go; otherwise the last
    // check could not show that it was kept.
    ASSERT_EQ(screen->state().serverById("a")->name, "Renamed");

    devserver::releaseHeldAnswers(server->state().heldServerLists);
    awaitTask(std::move(older));
    settleRequests();

    EXPECT_EQ(screen->state().serverById("a")->name, "Renamed") << "the older answer came last and changed nothing";
}

TEST_F(HomeTest, PooledSocketsFollowTheSelection) {
    const belmiq::testing::ClosedPort offline;
    addServer("a", 0);
    addServer("b", 1);
    // This server and the next two must stay out of the pool, each for its own reason: recorded as
    // offline, an address that is still pending, and no address at all.
    addServer("off", 0, /*online=*/false, offline.url());
    addServer("new", 0, /*online=*/true, QStringLiteral("https://pending-new.local"));
    addServer("blank", 0, /*online=*/true, QString());
    openHome();
    ASSERT_TRUE(settled());
    QStringList both{communityUrl(0), communityUrl(1)};
    // The lists are compared element by element, so the expected addresses have to be in sorted
    // order.
    both.sort();
    EXPECT_TRUE(waitUntil([&] { return pool.pooledUrls() == both; }))
        << "nothing selected: every online community with a real address";

    awaitTask(screen->connection().openServer(*screen->state().serverById("a")));
    // The selected server's community leaves the pool and the other one stays. Selecting b next
    // swaps them, so a's address has to come back as well.
    EXPECT_TRUE(waitUntil([&] { return pool.pooledUrls() == QStringList{communityUrl(1)}; }));

    awaitTask(screen->connection().openServer(*screen->state().serverById("b")));
    EXPECT_TRUE(waitUntil([&] { return pool.pooledUrls() == QStringList{communityUrl(0)}; }));
    settleRequests();
}

TEST_F(HomeTest, ASecondRemovalOfTheSameServerIsIgnored) {
    addServer("a", 0);
    addServer("b", 1);
    preferences->setString("selectedServerId", "a");
    openHome();
    ASSERT_TRUE(settled());
    ASSERT_EQ(idOf(home().selectedServer), std::optional<QString>("a"));

    // Runs up to its first wait and is left there. By then the server is marked as being removed,
    // and that mark is what the second call meets.
    QCoro::Task<> first = screen->connection().removeServerFromList("a");
    EXPECT_TRUE(home().removingServers.contains("a"));
    awaitTask(screen->connection().removeServerFromList("a"));
    awaitTask(std::move(first));
    settleRequests();

    // Two calls, one request: the second removal ended without reaching the server.
    EXPECT_EQ(server->api().requestCount("DELETE /me/servers/a"), 1);
    EXPECT_TRUE(home().removingServers.isEmpty());
    EXPECT_FALSE(screen->state().serverById("a"));
    EXPECT_FALSE(home().selectedServer) << "core mode returns to the home view";
    EXPECT_TRUE(home().showHome);
    // The saved key goes too, so the next launch does not try to reopen the removed server.
    EXPECT_FALSE(preferences->getString("selectedServerId"));
}

TEST_F(HomeTest, WhileTheListLoadsAnUnreachableCoreShowsItsPaneWithRetry) {
    // The failure is reported by hand while the devserver is up, so the list still loads and the
    // pane can be seen to go away again.
    CoreHealth::instance().reportFailure(NetworkException("refused", NetworkFailureKind::refused));
    openHome();
    EXPECT_NE(screen->findChild<CoreUnreachablePane*>("core_unreachable_pane"), nullptr);
    EXPECT_NE(screen->findChild<QPushButton*>("core_unreachable_pane_primary"), nullptr);
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen->findChild<CoreUnreachablePane*>("core_unreachable_pane"), nullptr) << "the loading page goes";
    // The health record is shared by the whole process, so it is set back before the next case
    // opens a screen.
    CoreHealth::instance().reportSuccess();
}

TEST_F(HomeTest, WhileTheListLoadsTheLoadingOverlaySaysSo) {
    openHome();
    auto* loading = screen->findChild<LoadingOverlay*>("home_loading_servers");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->message()->text(), "Loading servers...");
    ASSERT_TRUE(settled());
    // Searched for by name again, because the earlier pointer must not be used once the overlay is
    // gone.
    EXPECT_EQ(screen->findChild<LoadingOverlay*>("home_loading_servers"), nullptr) << "the frame takes its place";
}

TEST_F(HomeTest, AServerThatNoLongerExistsLeavesTheList) {
    addServer("a", 0);
    preferences->setString("selectedServerId", "a");
    openHome();
    ASSERT_TRUE(settled());
    // Emptied behind the screen's back: the home still shows a, and only the retry below finds out
    // that it has gone.
    server->state().servers = Json::array();

    awaitTask(screen->connection().retryServerReachable());

    EXPECT_FALSE(home().selectedServer);
    EXPECT_TRUE(home().servers.isEmpty());
    EXPECT_TRUE(home().showHome);
    EXPECT_EQ(notices, QStringList{"server_no_longer_exists"});
}

TEST_F(HomeTest, OnlyALinkedVoiceChannelJoinsVoice) {
    addServer("a", 0);
    openHome();
    ASSERT_TRUE(settled());
    const Server a = *screen->state().serverById("a");
    // c2 is the community's voice channel. Saved as the last channel, it is selected on opening,
    // which is the situation where joining by itself would be wrong.
    preferences->setString(LastViewStore::lastChannelKey("a"), "c2");

    awaitTask(screen->connection().openServer(a));
    EXPECT_EQ(idOf(home().selectedChannel), std::optional<QString>("c2"));
    EXPECT_TRUE(voice.joined.isEmpty()) << "the last channel shown does not join by itself";

    // A link is a request to be used once: applying it clears the id, whether or not a channel was
    // found, so a later choice does not follow it again.
    screen->state().update([](HomeStateData& data) { data.linkedChannelId = "c2"; });
    awaitTask(screen->chooser().applyChannelForCurrentServer());
    EXPECT_FALSE(home().linkedChannelId) << "taken";
    EXPECT_TRUE(waitUntil([&] { return voice.joined == QStringList{"c2"}; }));

    // An unknown id must neither stay behind nor disturb the selection, so c2 from the step before
    // remains.
    screen->state().update([](HomeStateData& data) { data.linkedChannelId = "missing"; });
    awaitTask(screen->chooser().applyChannelForCurrentServer());
    EXPECT_FALSE(home().linkedChannelId) << "taken even when the server has no such channel";
    EXPECT_EQ(idOf(home().selectedChannel), std::optional<QString>("c2"));
    settleRequests();
}


TEST_F(HomeTest, AModeSwitchStartsOverWithTheNewModesServers) {
    addServer("a", 0);
    preferences->setString("selectedServerId", "a");
    openHome();
    ASSERT_TRUE(settled());
    ASSERT_EQ(idOf(home().selectedServer), std::optional<QString>("a"));
    RivovurBookmark bookmark;
    bookmark.url = RivovurServerStore::normalizeUrl(communityUrl(1));
    bookmark.serverId = "own";
    bookmark.name = "Own server";
    // Stored before the switch, so that the first list the new mode loads already has a server in
    // it.
    bookmarks.upsert(bookmark);

    AppModeController::enterRivovur();
    AppModeController::notifySwitched();
    // Checked without waiting: the old selection goes as soon as the switch is announced, before
    // the new mode's list has come.
    EXPECT_FALSE(home().selectedServer);
    EXPECT_FALSE(home().showHome) << "self-hosted mode has no home views";
    EXPECT_EQ(voice.disconnects, 1);

    EXPECT_TRUE(waitUntil([&] { return !home().loadingServers; }));
    EXPECT_EQ(pool.pooledUrls(), QStringList{bookmark.url}) << "the core mode's sockets are gone";
    ASSERT_EQ(home().servers.size(), 1);
    EXPECT_EQ(home().servers[0].id, "own");
    // The preferences were used by the first load in core mode, so the new list arrives with
    // nothing selected even though it has a server.
    EXPECT_FALSE(home().selectedServer) << "the saved view is restored only once";
    // The new server's lookups are waited for as well, so that none is still out when the screen
    // is destroyed.
    EXPECT_TRUE(waitUntil([&] { return lookupsAnswered(communityUrl(1)); }));
    settleRequests();

    // The screen goes first, so that the switch back does not make it start over once more. The
    // mode belongs to the process, and the next case expects to begin in core mode.
    screen.reset();
    pool.disconnectAll();
    AppModeController::exitToCore();
    AppModeController::notifySwitched();
}

} // namespace
} // namespace belmiq
