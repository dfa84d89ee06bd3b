/*
 * Runs the centre pane's actions on a home state over a devserver community and checks what they
 * leave in that state and in the preferences. A case builds the actions with the fixture's helper,
 * from a session that says who the user is and what is enabled, then calls an action and reads the
 * outcome back through data(). Panel and tab changes take effect at once, while search and thread
 * navigation return tasks that have to be awaited before the state is read. The home state lives
 * as long as the case, so each step starts from what the one before it left.
 */
#include "core/services/channel_service.h"
#include "core/utils/preferences.h"
#include "features/home/models/home_state.h"
#include "features/home/services/centre_actions.h"
#include "features/home/services/last_view_store.h"
#include "tests/core/api/await_task.h"
#include "tests/features/home/home_models.h"
#include "tests/support/community_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;
using belmiq::testing::channelOf;
using belmiq::testing::CommunityTest;
using belmiq::testing::conversationOf;

namespace {

// Both answers are callables that capture their argument by value, so the returned session stays
// valid after the call but its answers never change. A case that needs an answer to change midway
// puts its own callable in.
CentreSession sessionOf(bool selfHosted, bool guest, bool botsEnabled) {
    CentreSession session;
    session.selfHosted = selfHosted;
    session.isGuest = [guest] { return guest; };
    session.botsEnabled = [botsEnabled] { return botsEnabled; };
    return session;
}

// The actions over a home state on a community of the devserver.
class CentreActionsTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        lastView = std::make_unique<LastViewStore>(home, *preferences);
        // t1 hangs under c1 and names the test's own user as its creator. The thread case relies
        // on both: on the parent to navigate back, on the creator for canManageThread.
        state().channels.channels.push_back({{"id", "t1"},
                                             {"name", "a thread"},
                                             {"type", "text"},
                                             {"visibility", "public"},
                                             {"position", 0},
                                             {"parent_channel_id", "c1"},
                                             {"thread_creator_id", userId()}});
        state().channels.categories.push_back({{"id", "k1"}, {"name", "Talk"}, {"position", 0}});
        Server server;
        server.id = QStringLiteral("s1");
        server.apiUrl = communityUrl();
        // The server is written straight into the state rather than opened, so the cases start
        // with s1 selected and c1 shown without any channel having been chosen.
        home.update([&](HomeStateData& data) {
            data.servers = {server};
            data.selectedServer = server;
            data.showHome = false;
            data.serverReachable = true;
            data.selectedChannel = channelOf("c1");
        });
    }

    // Each call replaces the actions made before it, so a reference from an earlier call must not
    // be used afterwards.
    CentreActions& actions(CentreSession session = {}) {
        made = std::make_unique<CentreActions>(home, channels, *lastView, std::move(session));
        return *made;
    }
    const HomeStateData& data() const { return home.data(); }

    // Members are destroyed in reverse order, so the actions, declared last, go before the
    // services and the state they were built over.
    ChannelService channels{config};
    HomeState home{false};
    std::unique_ptr<LastViewStore> lastView; // over the preferences that SetUp makes
    std::unique_ptr<CentreActions> made;
};

TEST_F(CentreActionsTest, OpeningASidePanelClosesTheOnesItWouldStackWith) {
    CentreActions& centre = actions();
    // Written past the toggles, because opening search through its own toggle closes the threads
    // panel and the two would not be open together.
    home.update([](HomeStateData& d) { d.showSearch = d.showThreadsPanel = true; });
    centre.togglePinnedPanel();
    EXPECT_TRUE(data().showPinnedPanel);
    EXPECT_FALSE(data().showSearch);
    EXPECT_FALSE(data().showThreadsPanel);

    centre.toggleThreadsPanel();
    EXPECT_TRUE(data().showThreadsPanel);
    EXPECT_FALSE(data().showPinnedPanel);

    // Closing one opens nothing else.
    home.update([](HomeStateData& d) { d.showSearch = true; });
    // The threads panel is open from the step above and search was added directly, so this toggle
    // takes the closing path and has to leave search alone.
    centre.toggleThreadsPanel();
    EXPECT_FALSE(data().showThreadsPanel);
    EXPECT_TRUE(data().showSearch);
}

TEST_F(CentreActionsTest, SearchOpensWithTheServersChannelsThenThreadsAndKeepsThePinnedPanelForLater) {
    CentreActions& centre = actions();
    home.update([](HomeStateData& d) { d.showPinnedPanel = d.showThreadsPanel = true; });
    awaitTask(centre.toggleSearch());
    EXPECT_TRUE(data().showSearch);
    EXPECT_FALSE(data().showThreadsPanel);
    EXPECT_TRUE(data().showPinnedPanel);
    // t1 has position 0 and still comes last: threads follow the channels and are not merged with
    // them by position.
    QStringList ids;
    for (const Channel& channel : data().searchChannels)
        ids << channel.id;
    // The community's channels (it starts with c1 and c2), then its threads.
    EXPECT_EQ(ids, QStringList({"c1", "c2", "t1"}));
    ASSERT_EQ(data().searchCategories.size(), 1);
    EXPECT_EQ(data().searchCategories[0].id, QStringLiteral("k1"));

    // Counted after the opening has loaded its lists, so any further request would come from the
    // closing toggle.
    const int loads = requests("GET /channels");
    awaitTask(centre.toggleSearch());
    EXPECT_FALSE(data().showSearch);
    EXPECT_TRUE(data().searchChannels.isEmpty());
    EXPECT_TRUE(data().searchCategories.isEmpty());
    EXPECT_EQ(requests("GET /channels"), loads); // closing loads nothing

    // Without a server there is nothing to search.
    home.update([](HomeStateData& d) { d.selectedServer.reset(); });
    awaitTask(centre.toggleSearch());
    EXPECT_FALSE(data().showSearch);
}

TEST_F(CentreActionsTest, ThreadNavigationSelectsTheFetchedChannel) {
    CentreSession session;
    // The same id as t1's thread_creator_id, which is what makes the thread manageable below.
    session.userId = userId();
    CentreActions& centre = actions(session);
    // Seeded so that the check below can tell a name that was cleared from one that was never set.
    home.update([](HomeStateData& d) { d.parentChannelName = QStringLiteral("stale"); });
    awaitTask(centre.navigateToThreadById(QStringLiteral("t1")));
    ASSERT_TRUE(data().selectedChannel.has_value());
    EXPECT_EQ(data().selectedChannel->id, QStringLiteral("t1"));
    EXPECT_FALSE(data().parentChannelName.has_value()); // resolved again for the new thread
    EXPECT_TRUE(centre.canManageThread(*data().selectedChannel)); // its creator

    // A thread that cannot be fetched leaves the selection as it is.
    awaitTask(centre.navigateToThreadById(QStringLiteral("gone")));
    EXPECT_EQ(data().selectedChannel->id, QStringLiteral("t1"));

    awaitTask(centre.navigateToParentChannel(*data().selectedChannel));
    EXPECT_EQ(data().selectedChannel->id, QStringLiteral("c1"));

    // A parent that is gone clears the selection: the centre falls back to its no-channel pane.
    Channel orphan = channelOf("t2");
    // The orphan is only a local value with an unknown parent id. Unlike a missing thread, which
    // keeps the selection, a missing parent empties it.
    orphan.parentChannelId = QStringLiteral("deleted");
    awaitTask(centre.navigateToParentChannel(orphan));
    EXPECT_FALSE(data().selectedChannel.has_value());
}

TEST_F(CentreActionsTest, FindFriendsOpensThePeopleTabOrTheFriendsViewAndIsSaved) {
    struct Case {
        const char* name;
        CentreSession session;
        bool showsDiscover;
        int tab;
    };
    // A core account has the tabs Servers, People, Bots, so finding friends selects index 1. The
    // other two sessions go to the friends view and leave the index at the 0 it was reset to.
    const Case cases[] = {
        {"core account", sessionOf(false, false, true), true, 1},
        {"guest", sessionOf(false, true, true), false, 0},
        {"self hosted", sessionOf(true, false, false), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The home state is shared by all rounds, so each one resets what the previous one set.
        // The open conversation is there to show that the action closes it.
        home.update([](HomeStateData& d) {
            d.showHome = false;
            d.showDiscover = d.showFriendsView = false;
            d.discoverTabIndex = 0;
            d.selectedDm = conversationOf("d1");
        });
        CentreActions& centre = actions(c.session);
        centre.openFindFriends();
        EXPECT_FALSE(data().selectedDm.has_value());
        EXPECT_EQ(data().showDiscover, c.showsDiscover);
        EXPECT_EQ(data().showFriendsView, !c.showsDiscover);
        EXPECT_EQ(data().showHome, c.showsDiscover); // the friends view leaves the home flag alone
        EXPECT_EQ(centre.discoverTab(), c.tab);
        EXPECT_EQ(preferences->getBool(QStringLiteral("showFriendsView")), std::optional<bool>(!c.showsDiscover));
        // A missing key and an empty string both count as no saved conversation, whereas the flag
        // above must really have been written.
        EXPECT_EQ(preferences->getString(QStringLiteral("selectedDMId")).value_or(QString()), QString());
    }
}

TEST_F(CentreActionsTest, DiscoverTabsFollowTheSessionAndTheIndexStaysWithinThem) {
    bool guest = false;
    CentreSession session = sessionOf(false, false, true);
    // Captured by reference, so changing the local variable below changes the answer for actions
    // that already exist.
    session.isGuest = [&guest] { return guest; };
    CentreActions& centre = actions(session);
    EXPECT_EQ(centre.discoverTabs(), QStringList({"Servers", "People", "Bots"}));
    centre.selectDiscoverTab(2);
    home.update([](HomeStateData& d) { d.showDiscover = true; });
    EXPECT_EQ(centre.appBarTitle(), QStringLiteral("Bots"));

    guest = true; // the people tab goes; the index points past the end
    EXPECT_EQ(centre.discoverTabs(), QStringList({"Servers", "Bots"}));
    // The chosen index was 2. With two tabs left the last valid index is 1, which is still Bots,
    // so the title stays the same.
    EXPECT_EQ(centre.discoverTab(), 1);
    EXPECT_EQ(centre.appBarTitle(), QStringLiteral("Bots"));

    centre.openDiscovery();
    EXPECT_TRUE(data().showHome);
    EXPECT_EQ(centre.discoverTab(), 0);
    EXPECT_FALSE(data().selectedServer.has_value());
    EXPECT_FALSE(data().showFriendsView);
}

TEST_F(CentreActionsTest, TheVoiceChatSwitchIsKeptPerChannel) {
    CentreActions& centre = actions();
    centre.showVoiceChat(QStringLiteral("v1"), true);
    centre.showVoiceChat(QStringLiteral("v2"), true);
    // Only v1 is switched off again: the set holds the ids whose chat is shown, and v2 must
    // survive the change to its neighbour.
    centre.showVoiceChat(QStringLiteral("v1"), false);
    EXPECT_EQ(data().voiceChatShown, QSet<QString>({"v2"}));
}

} // namespace
