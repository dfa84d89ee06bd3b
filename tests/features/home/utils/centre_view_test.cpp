/*
 * Pins the rules that turn a home state into what the centre of the window shows: the kind of view
 * and its key, the app bar title, the discover tabs and who may manage a thread. Two starting
 * states, one inside a channel and one at home, are altered by a small helper, so a table row
 * spells out just what differs from them. Many rows set two competing conditions at once, and
 * together they fix the order in which the conditions are looked at. The functions under test get
 * everything as arguments, so no fixture or set-up order is needed.
 */
#include "features/home/utils/centre_view.h"
#include "tests/features/home/home_models.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::channelOf;
using belmiq::testing::conversationOf;
using belmiq::testing::NamedCase;

namespace {

// On server "s1", reachable, in text channel "c1".
HomeStateData inChannel() {
    HomeStateData state;
    Server server;
    server.id = QStringLiteral("s1");
    server.name = QStringLiteral("Server one");
    // The server has to be in the list as well as selected: an empty list leads to the view for no
    // servers, and a list without a selection to the one that waits for a server.
    state.servers = {server};
    state.selectedServer = server;
    state.showHome = false;
    state.serverReachable = true;
    state.selectedChannel = channelOf(QStringLiteral("c1"));
    return state;
}

// The server list stays empty on purpose of the home rows: with showHome set the result is the
// welcome view and not the one for no servers.
HomeStateData atHome() {
    HomeStateData state;
    state.showHome = true;
    return state;
}

// Kind and key are both checked because one kind can have several keys: a chat is "c1__0" in one
// row and "c1_m9_3" in another.
struct ViewCase {
    const char* name;
    HomeStateData state;
    CentreFacts facts;
    CentreKind kind;
    const char* key;
};

// Takes the state by value, so the change is made to a copy and no row can affect another. It is a
// template so that rows can pass generic lambdas, whose own return value is not used.
template <typename F>
HomeStateData with(HomeStateData state, F change) {
    change(state);
    return state;
}

// Fills in the status word alone; the server id keeps its default, so the rows using it do not
// depend on which server the record names.
HostingStatus suspendedStatus() {
    HostingStatus status;
    status.status = QStringLiteral("suspended");
    return status;
}

class CentreViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(CentreViewTest, ChoosesTheViewAndItsKey) {
    const ViewCase& c = GetParam();
    const CentreView view = centreViewFor(c.state, c.facts);
    // Compared as integers so that a failure prints the two kinds as plain numbers.
    EXPECT_EQ(int(view.kind), int(c.kind));
    EXPECT_EQ(view.key, QString::fromLatin1(c.key));
}

const CentreFacts core{};
// Designated initializers set one fact and leave the others at their defaults.
const CentreFacts coreDown{.coreDown = true};
const CentreFacts selfHosted{.selfHosted = true};

// A chat key joins channel id, jump target and share serial with underscores; without a target the
// middle is empty, hence "c1__0". A voice room joins its id and the voice serial with a dash, as
// in "v1-2", and becomes a chat only when its own id is in voiceChatShown. For a selected server,
// core down and a removal are looked at before the content, then reachability, where unset means
// still being tested and false means offline. A suspended record replaces the offline pane, and a
// kept channel does not prevent either.
INSTANTIATE_TEST_SUITE_P(
    Table, CentreViewTest,
    ::testing::Values(
        ViewCase{"text channel", inChannel(), core, CentreKind::chat, "c1__0"},
        ViewCase{"jump target and share serial are in the chat key",
                 with(inChannel(), [](auto& s) { s.jumpToMessageId = "m9"; s.shareSerial = 3; }), core,
                 CentreKind::chat, "c1_m9_3"},
        ViewCase{"game channel is a chat", with(inChannel(), [](auto& s) { s.selectedChannel = channelOf("g1", "game"); }),
                 core, CentreKind::chat, "g1__0"},
        ViewCase{"voice channel shows the room keyed by the voice serial",
                 with(inChannel(), [](auto& s) { s.selectedChannel = channelOf("v1", "voice"); s.voiceViewSerial = 2; }),
                 core, CentreKind::voiceRoom, "v1-2"},
        ViewCase{"voice channel showing its chat",
                 with(inChannel(), [](auto& s) { s.selectedChannel = channelOf("v1", "voice"); s.voiceChatShown = {"v1"}; }),
                 core, CentreKind::chat, "v1__0"},
        ViewCase{"chat shown for another voice channel only",
                 with(inChannel(), [](auto& s) { s.selectedChannel = channelOf("v1", "voice"); s.voiceChatShown = {"v2"}; }),
                 core, CentreKind::voiceRoom, "v1-0"},
        ViewCase{"core down wins over the server", inChannel(), coreDown, CentreKind::coreUnreachable,
                 "core_unreachable_pane"},
        ViewCase{"core down does not hide the home views", atHome(), coreDown, CentreKind::welcome, "welcome_landing"},
        ViewCase{"no servers in core mode",
                 with(inChannel(), [](auto& s) { s.servers.clear(); s.selectedServer.reset(); }), core,
                 CentreKind::noServers, "no_servers"},
        ViewCase{"no servers self hosted",
                 with(inChannel(), [](auto& s) { s.servers.clear(); s.selectedServer.reset(); }), selfHosted,
                 CentreKind::rivovurWelcomeEmpty, "rivovur_welcome_landing_empty"},
        ViewCase{"servers but none selected", with(inChannel(), [](auto& s) { s.selectedServer.reset(); }), core,
                 CentreKind::selectingServer, "selecting_server"},
        ViewCase{"kicked from the selected server wins over its content",
                 with(inChannel(), [](auto& s) { s.kickedBanned.insert("s1", {{"reason", "kick"}}); }), core,
                 CentreKind::kickedBanned, "kicked_banned_pane"},
        ViewCase{"kicked from another server",
                 with(inChannel(), [](auto& s) { s.kickedBanned.insert("s2", {{"reason", "ban"}}); }), core,
                 CentreKind::chat, "c1__0"},
        ViewCase{"reachability being tested", with(inChannel(), [](auto& s) { s.serverReachable.reset(); }), core,
                 CentreKind::serverChecking, "server_checking"},
        ViewCase{"server offline, its channel kept", with(inChannel(), [](auto& s) { s.serverReachable = false; }), core,
                 CentreKind::serverOffline, "server_offline_pane"},
        ViewCase{"offline server whose hosting is suspended",
                 with(inChannel(), [](auto& s) { s.serverReachable = false; s.suspendedHosting = suspendedStatus(); }),
                 core, CentreKind::suspended, "server_suspended_pane"},
        ViewCase{"channels loading",
                 with(inChannel(), [](auto& s) { s.selectedChannel.reset(); s.channelsLoading = true; }), core,
                 CentreKind::channelsLoading, "channels_loading"},
        ViewCase{"no channel", with(inChannel(), [](auto& s) { s.selectedChannel.reset(); }), core, CentreKind::noChannel,
                 "no_channel"},
        ViewCase{"channels failed",
                 with(inChannel(), [](auto& s) { s.selectedChannel.reset(); s.channelsLoadFailed = true; }), core,
                 CentreKind::channelsFailed, "channels_failed"},
        ViewCase{"channels failed on a suspended server",
                 with(inChannel(),
                      [](auto& s) {
                          s.selectedChannel.reset();
                          s.channelsLoadFailed = true;
                          // Reachability is still true here, so the record outranks a failed
                          // channel load on its own and does not need the server to be offline.
                          s.suspendedHosting = suspendedStatus();
                      }),
                 core, CentreKind::suspended, "server_suspended_pane"},
        ViewCase{"discover wins over friends and a conversation",
                 with(atHome(),
                      [](auto& s) {
                          // All three candidates are set together, so the row fails if friends or
                          // the conversation is looked at before discover.
                          s.showDiscover = s.showFriendsView = true;
                          s.selectedDm = conversationOf("d1");
                      }),
                 core, CentreKind::discover, "discover"},
        ViewCase{"friends win over a conversation",
                 with(atHome(),
                      [](auto& s) {
                          s.showFriendsView = true;
                          // The serial ends up in the key, 4 giving "friends_view_4", so a new
                          // serial means a new key for the same view.
                          s.friendsViewSerial = 4;
                          s.selectedDm = conversationOf("d1");
                      }),
                 core, CentreKind::friends, "friends_view_4"},
        ViewCase{"conversation keyed by the share serial",
                 with(atHome(), [](auto& s) { s.selectedDm = conversationOf("d1"); s.shareSerial = 3; }), core,
                 CentreKind::conversation, "d1_3"},
        ViewCase{"restoring the last server", with(atHome(), [](auto& s) { s.restoringServer = true; }), core,
                 CentreKind::restoringServer, "restoring_server"},
        ViewCase{"self hosted landing", atHome(), selfHosted, CentreKind::rivovurWelcome, "rivovur_welcome_landing"},
        ViewCase{"home of a server context is ignored while at home",
                 with(inChannel(), [](auto& s) { s.showHome = true; }), core, CentreKind::welcome, "welcome_landing"}),
    NamedCase{});

// Titles are read as UTF-8, unlike the Latin-1 keys above, so a row may hold text beyond Latin-1.
struct TitleCase {
    const char* name;
    HomeStateData state;
    const char* title;
};

class AppBarTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(AppBarTitleTest, NamesWhatTheCentreShows) {
    // The label "People" goes in with every row but comes out only where discover is shown; the
    // other rows prove that it is ignored there.
    EXPECT_EQ(appBarTitle(GetParam().state, QStringLiteral("People")), QString::fromUtf8(GetParam().title));
}

// Setting the parent id is what makes this channel a thread. The parent's name is not part of it:
// it comes from parentChannelName in the home state and can be missing.
Channel threadOf(const QString& id) {
    Channel thread = channelOf(id);
    thread.parentChannelId = QStringLiteral("c1");
    return thread;
}

// The friends flag counts only at home, where it also wins over an open conversation. A thread
// reads "general > t1" once the parent's name is known and plain "t1" before that. The fallbacks
// are "Messages" for a conversation with an empty name, "Select a channel" for a server without
// one, and "Home" when there is neither server nor channel.
INSTANTIATE_TEST_SUITE_P(
    Table, AppBarTitleTest,
    ::testing::Values(
        TitleCase{"discover tab label", with(atHome(), [](auto& s) { s.showDiscover = s.showFriendsView = true; }),
                  "People"},
        TitleCase{"friends", with(atHome(), [](auto& s) { s.showFriendsView = true; s.selectedDm = conversationOf("d1"); }),
                  "Friends"},
        TitleCase{"named conversation", with(atHome(), [](auto& s) { s.selectedDm = conversationOf("d1", "Team"); }),
                  "Team"},
        TitleCase{"conversation without a name", with(atHome(), [](auto& s) { s.selectedDm = conversationOf("d1", ""); }),
                  "Messages"},
        TitleCase{"channel", inChannel(), "c1"},
        TitleCase{"friends flag outside home does not win over the channel",
                  with(inChannel(), [](auto& s) { s.showFriendsView = true; }), "c1"},
        TitleCase{"thread with its parent's name",
                  with(inChannel(), [](auto& s) { s.selectedChannel = threadOf("t1"); s.parentChannelName = "general"; }),
                  "general > t1"},
        TitleCase{"thread before its parent's name is known",
                  with(inChannel(), [](auto& s) { s.selectedChannel = threadOf("t1"); }), "t1"},
        TitleCase{"server without a channel", with(inChannel(), [](auto& s) { s.selectedChannel.reset(); }),
                  "Select a channel"},
        TitleCase{"home", atHome(), "Home"},
        TitleCase{"no server outside home",
                  with(inChannel(), [](auto& s) { s.selectedServer.reset(); s.selectedChannel.reset(); }), "Home"}),
    NamedCase{});

TEST(DiscoverTabsTest, PeopleNeedACoreAccountAndBotsNeedTheSwitch) {
    const QString servers = QStringLiteral("discover_tab_servers");
    const QString people = QStringLiteral("discover_people");
    const QString bots = QStringLiteral("discover_tab_bots");
    // The order servers, people, bots is fixed. The third argument adds bots, the second removes
    // people alone, and the first leaves only servers even with the bots switch on, as the last
    // case shows.
    EXPECT_EQ(discoverTabKeys(false, false, true), QStringList({servers, people, bots}));
    EXPECT_EQ(discoverTabKeys(false, false, false), QStringList({servers, people}));
    EXPECT_EQ(discoverTabKeys(false, true, true), QStringList({servers, bots}));
    EXPECT_EQ(discoverTabKeys(true, false, true), QStringList({servers}));
}

TEST(DiscoverTabsTest, AnIndexBeyondTheTabsSelectsTheLast) {
    // Index first, then the number of tabs: 2 of 2 gives 1, the last valid index, and -1 gives 0.
    // The tab count varies from one to three, so an index kept from a longer list can lie past the
    // end.
    EXPECT_EQ(clampedDiscoverTab(2, 2), 1);
    EXPECT_EQ(clampedDiscoverTab(-1, 3), 0);
    EXPECT_EQ(clampedDiscoverTab(1, 3), 1);
}

TEST(CanManageThreadTest, ManagersAndTheThreadsCreatorOnly) {
    Channel thread = threadOf(QStringLiteral("t1"));
    thread.threadCreatorId = QStringLiteral("u1");
    // Either 0x40 or 0x8 is enough without being the creator, and 0x8 passes even with no user id
    // at all. With 0 the creator's own id decides, and 0x1000 does not help.
    EXPECT_TRUE(canManageThread(0x40, QStringLiteral("u2"), thread));
    EXPECT_TRUE(canManageThread(0x8, std::nullopt, thread));
    EXPECT_TRUE(canManageThread(0, QStringLiteral("u1"), thread));
    EXPECT_FALSE(canManageThread(0x1000, QStringLiteral("u2"), thread));
    EXPECT_FALSE(canManageThread(0, std::nullopt, thread));
    // An absent creator must not match the given user id, so without a managing permission the
    // answer stays no.
    thread.threadCreatorId.reset();
    EXPECT_FALSE(canManageThread(0, QStringLiteral(""), thread));
}

} // namespace
