/*
 * Runs the centre pane against a shared HomeState and checks which view it shows for each state. A
 * test changes the state with home.update(), the pane picks the matching view, and a changed view
 * key starts an animated switch that runs on the fixture's clock. User actions leave the pane as
 * signals; some tests connect these to CentreActions, which writes back into the same state and so
 * closes the loop. Chat views load over the fixture's server, so tests wait for them to settle.
 */
#include "core/services/channel_service.h"
#include "core/services/message_service.h"
#include "core/services/read_state_service.h"
#include "features/chat/providers/message_provider.h"
#include "features/chat/widgets/composer/message_input.h"
#include "features/friends/widgets/friends_view.h"
#include "features/home/models/home_state.h"
#include "features/home/services/centre_actions.h"
#include "features/home/services/last_view_store.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "features/home/widgets/centre/centre_switcher.h"
#include "features/home/widgets/centre/discover_page.h"
#include "features/home/widgets/panes/kicked_banned_pane.h"
#include "features/home/widgets/panes/loading_panes.h"
#include "features/home/widgets/panes/server_status_panes.h"
#include "features/home/widgets/welcome_landing.h"
#include "features/people/screens/people_discovery.h"
#include "features/voice/widgets/voice_chat_toggle.h"
#include "tests/support/community_fixture.h"
#include "tests/support/subtree_paints.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::CommunityTest;
using belmiq::testing::waitUntil;

namespace {

// The id doubles as the name, so a check on either can use the same short string.
Channel channelOf(const QString& id, const QString& type = QStringLiteral("text")) {
    Channel channel;
    channel.id = id;
    channel.name = id;
    channel.type = type;
    return channel;
}

class CentrePaneTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        // The message cache is a process-wide singleton; without the reset a chat view could start
        // from messages of an earlier test.
        ChannelMessagesCache::instance().reset();
        addTextChannel("c1");
        addTextChannel("t1");
        state().channels.channels.push_back(
            {{"id", "v1"}, {"name", "v1"}, {"type", "voice"}, {"visibility", "public"}, {"position", 6}, {"topic", ""}});
        server.id = QStringLiteral("s1");
        server.name = QStringLiteral("Server one");
        // Points the server at the fixture's own address, so the views' requests are answered
        // there.
        server.apiUrl = communityUrl();
    }
    void TearDown() override {
        // The pane goes first, while the services and the fixture's server its views use still
        // exist. Only then is the event loop run to drain what the views left behind.
        pane.reset();
        waitUntil([] { return false; }, 20); // deferred cache writes and deleteLater
        ChannelMessagesCache::instance().reset();
        CommunityTest::TearDown();
    }

    // Replaces any earlier pane but keeps home, so a second call shows how a new pane starts from
    // the state reached so far. Pointers into the old pane are invalid afterwards.
    CentrePane& open(bool selfHosted = false, int width = 1000) {
        CentrePaneOptions options;
        options.selfHosted = selfHosted;
        options.chat = {&messages, &channels, &readState};
        options.canManageThread = [this](const Channel& thread) { return thread.threadCreatorId == userId(); };
        // The order gives the tab indexes used in the tests: 0 servers, 1 people, 2 bots.
        options.discoverTabKeys = [] {
            return QStringList{"discover_tab_servers", "discover_people", "discover_tab_bots"};
        };
        pane = std::make_unique<CentrePane>(home, std::move(options));
        pane->resize(width, 700);
        pane->show();
        return *pane;
    }
    // On server s1, reachable, in `channel`.
    void selectChannel(const Channel& channel) {
        // All fields change in one update, so the pane goes straight to the channel and does not
        // pass through in-between states such as a server without a channel.
        home.update([&](HomeStateData& data) {
            data.servers = {server};
            data.selectedServer = server;
            data.showHome = false;
            data.serverReachable = true;
            data.selectedChannel = channel;
        });
    }
    // The chat view on show once its first load has ended, so no request outlives the test.
    ChatView* settledChat() {
        ChatView* view = pane->chatView();
        if (view) {
            // Both conditions are needed: the messages and the permissions load separately, and
            // either request could still be running when the other is done.
            EXPECT_TRUE(waitUntil([&] { return !view->isLoading() && view->permissionsLoaded(); }));
        }
        return view;
    }
    // Lets the switch animation end and the old view go.
    void finishTransition() {
        // Time moves only by advance(), so the 20 extra put the clock surely past the end of the
        // animation.
        clock.advance(CentreSwitcher::kTransitionMs + 20);
        // Deferred deletes normally wait for the event loop to come round; sending them here makes
        // the old view go before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MessageService messages{config};
    ChannelService channels{config};
    ReadStateService readState{config};
    Server server;
    HomeState home{false};
    // Declared last and so destroyed first, because it holds on to home and the services above.
    std::unique_ptr<CentrePane> pane;
};

TEST_F(CentrePaneTest, KeepsTheChatViewWhileItsKeyStaysAndBuildsAFreshOneForAJump) {
    open();
    selectChannel(channelOf("c1"));
    ChatView* first = settledChat();
    ASSERT_NE(first, nullptr);
    // The key starts with the channel id, then the jump target, which is empty here. With a jump
    // to m-1, "c1__0" becomes "c1_m-1_0" further down.
    EXPECT_EQ(pane->view().key, QStringLiteral("c1__0"));
    EXPECT_EQ(first->channelId(), QStringLiteral("c1"));
    EXPECT_EQ(first->params().serverId, QStringLiteral("s1"));
    EXPECT_EQ(first->params().serverName, QStringLiteral("Server one"));
    // It comes with its composer.
    EXPECT_NE(first->findChild<MessageInput*>(QStringLiteral("channel_composer")), nullptr);
    finishTransition();

    // Changes that do not touch the key leave the very same view in place.
    home.update([](HomeStateData& data) {
        data.showPinnedPanel = true;
        data.dmUnreadTotal = 4;
    });
    EXPECT_EQ(pane->chatView(), first);
    EXPECT_FALSE(pane->switcher().isTransitioning());

    // A QPointer turns null when its object is deleted, so it can prove later that the old view is
    // really gone.
    QPointer<ChatView> old(first);
    home.update([](HomeStateData& data) { data.jumpToMessageId = QStringLiteral("m-1"); });
    ChatView* jumped = pane->chatView();
    ASSERT_NE(jumped, nullptr);
    EXPECT_NE(jumped, first);
    EXPECT_EQ(jumped->params().jumpToMessageId, std::optional<QString>(QStringLiteral("m-1")));
    EXPECT_EQ(pane->view().key, QStringLiteral("c1_m-1_0"));
    // Both are on show while the old fades out.
    EXPECT_TRUE(pane->switcher().isTransitioning());
    EXPECT_EQ(pane->switcher().outgoing(), old.data());
    // The new view loads while the old one fades. Waiting here first keeps its requests from
    // running on into the next steps.
    settledChat();
    finishTransition();
    EXPECT_TRUE(old.isNull());
    // The opacity effect is needed only during the fade; once the switch is over the view paints
    // directly again.
    EXPECT_EQ(jumped->graphicsEffect(), nullptr);

    // A shared draft handed to the same channel makes a fresh view as well.
    home.update([](HomeStateData& data) { ++data.shareSerial; });
    // Channel and jump target are unchanged here, so the serial alone has to bring the new view.
    EXPECT_NE(pane->chatView(), jumped);
    settledChat();
}

TEST_F(CentrePaneTest, TheSwitchFadesAndSlidesTheNewViewIn) {
    open();
    selectChannel(channelOf("c1"));
    settledChat();
    finishTransition();
    // Losing the server is the simplest way to force a switch: the selected channel stays, yet
    // another view takes its place.
    home.update([](HomeStateData& data) { data.serverReachable = false; });
    QWidget* offline = pane->currentView();
    ASSERT_EQ(offline->objectName(), QStringLiteral("server_offline_pane"));
    // Stops about halfway through the switch, where a linear fade is near 0.5.
    clock.advance(150);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(offline->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->opacity(), 0.5, 0.1); // linear
    EXPECT_GT(offline->x(), 0);               // still sliding in from the right
    // With a pane 1000 wide, 0.02 of it is 20 and half of that is 10, so x has to lie between 1
    // and 9. A linear slide over 20 would still be at about 10 by now.
    EXPECT_LT(offline->x(), int(0.02 * pane->width()) / 2); // ease-out: most of the way already
    finishTransition();
    EXPECT_EQ(offline->x(), 0);
    EXPECT_EQ(pane->switcher().outgoing(), nullptr);
}

TEST_F(CentrePaneTest, TheViewSwitchedAwayIsNotPaintedAgainWhileItFades) {
    open();
    selectChannel(channelOf("c1"));
    settledChat();
    finishTransition();
    QWidget* chat = pane->currentView();
    // Counts paint events in the chat view and its children, so a repaint of a single child would
    // show as well.
    belmiq::testing::SubtreePaints counted(*chat);
    home.update([](HomeStateData& data) { data.serverReachable = false; });
    // Reset after the update, so that painting done for the picture at the switch is not counted.
    counted.paints = 0; // its picture is taken once, at the switch
    // Fourteen frames of 16 advance the clock by 224, which stays inside the animation; the check
    // on outgoing() after the loop confirms it.
    for (int frame = 1; frame < 15; ++frame) {
        clock.advance(16);
        pane->repaint();
    }
    EXPECT_EQ(pane->switcher().outgoing(), chat);
    EXPECT_EQ(counted.paints, 0);
}

TEST_F(CentrePaneTest, ClicksDuringTheSwitchReachTheNewViewNotTheOneFadingOut) {
    open();
    selectChannel(channelOf("c1"));
    settledChat();
    finishTransition();
    QWidget* chat = pane->currentView();
    home.update([](HomeStateData& data) { data.serverReachable = false; });
    QWidget* offline = pane->currentView();
    clock.advance(100);
    ASSERT_EQ(pane->switcher().outgoing(), chat); // its picture still on top, fading
    // Where the window's hit test sends a click at the pane's centre.
    QWidget* top = pane->window();
    // childAt() takes window coordinates, hence the mapping. It returns the deepest child, which
    // may be a label or button inside the offline pane, so an ancestor match counts too.
    QWidget* hit = top->childAt(pane->mapTo(top, pane->rect().center()));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == offline || offline->isAncestorOf(hit)) << hit->metaObject()->className();
}

TEST_F(CentrePaneTest, TheChatViewsActionsLeaveThePaneAsSignals) {
    open();
    QSignalSpy search(pane.get(), &CentrePane::searchToggled);
    QSignalSpy threads(pane.get(), &CentrePane::threadsToggled);
    QSignalSpy pinned(pane.get(), &CentrePane::pinnedToggled);
    QSignalSpy opened(pane.get(), &CentrePane::threadOpened);
    QSignalSpy closed(pane.get(), &CentrePane::threadClosed);
    QSignalSpy discovery(pane.get(), &CentrePane::discoveryRequested);

    selectChannel(channelOf("c1"));
    const ChatViewParams& plain = settledChat()->params();
    EXPECT_FALSE(plain.onThreadClosed); // not a thread
    EXPECT_FALSE(plain.canManageThread);
    // The callbacks are called directly, as the view's own controls would, which tests the pane's
    // wiring without depending on the header's layout.
    plain.onToggleSearch();
    plain.onToggleThreads();
    plain.onTogglePinned();
    plain.onOpenThread(QStringLiteral("t9"));
    plain.onOpenDiscovery();
    EXPECT_EQ(search.size(), 1);
    EXPECT_EQ(threads.size(), 1);
    EXPECT_EQ(pinned.size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("t9"));
    EXPECT_EQ(discovery.size(), 1);

    Channel thread = channelOf("t1");
    thread.parentChannelId = QStringLiteral("c1");
    // The fixture's user is the creator, so the canManageThread function given in open() answers
    // yes for this thread.
    thread.threadCreatorId = userId();
    home.update([&](HomeStateData& data) {
        data.selectedChannel = thread;
        data.parentChannelName = QStringLiteral("general");
    });
    const ChatViewParams& threadParams = settledChat()->params();
    EXPECT_TRUE(threadParams.canManageThread);
    EXPECT_EQ(threadParams.parentChannelName, std::optional<QString>(QStringLiteral("general")));
    ASSERT_TRUE(threadParams.onThreadClosed);
    threadParams.onThreadClosed();
    ASSERT_EQ(closed.size(), 1);
    // The signal carries the whole channel, not just its id, so the receiver still has it after
    // the selection has moved on.
    EXPECT_EQ(closed[0][0].value<Channel>().id, QStringLiteral("t1"));

    // A voice channel's chat has no threads.
    home.update([](HomeStateData& data) {
        data.selectedChannel = channelOf("c1", "voice");
        // Without this entry a voice channel shows its room instead of a chat view.
        data.voiceChatShown = {QStringLiteral("c1")};
    });
    ASSERT_NE(pane->chatView(), nullptr);
    EXPECT_FALSE(settledChat()->params().onToggleThreads);
}

TEST_F(CentrePaneTest, PanesFollowTheStateUnderTheirKeyAndNameTheServerTheyAct) {
    open();
    QSignalSpy removed(pane.get(), &CentrePane::removeServerRequested);
    Server other = server;
    other.id = QStringLiteral("s2");
    home.update([&](HomeStateData& data) {
        data.servers = {server, other};
        data.selectedServer = server;
        data.showHome = false;
        data.serverReachable = false;
        data.removingServers = {QStringLiteral("s1")};
    });
    auto* offline = qobject_cast<ServerOfflinePane*>(pane->currentView());
    ASSERT_NE(offline, nullptr);
    // An offline server may be a suspended hosted one: that is asked after the frame.
    QSignalSpy hostingCheck(pane.get(), &CentrePane::hostingCheckDue);
    EXPECT_EQ(hostingCheck.size(), 0);
    ASSERT_TRUE(waitUntil([&] { return hostingCheck.size() > 0; }));
    EXPECT_FALSE(offline->destructive()->isEnabled());
    home.update([](HomeStateData& data) { data.removingServers.clear(); });
    // An update under the same key refreshes the pane in place: the button follows removingServers
    // without a new widget.
    EXPECT_EQ(pane->currentView(), offline);
    EXPECT_TRUE(offline->destructive()->isEnabled());

    // Banned on s1, then kicked from s2: one key, so the same pane tells the second story.
    home.update([&](HomeStateData& data) {
        // The server is still unreachable at this point, so this also shows that a kick or ban
        // outranks the offline pane.
        data.kickedBanned.insert(QStringLiteral("s1"), {{QStringLiteral("reason"), QStringLiteral("ban")}});
        data.kickedBanned.insert(QStringLiteral("s2"), {{QStringLiteral("reason"), QStringLiteral("kick")}});
    });
    auto* kicked = qobject_cast<KickedBannedPane*>(pane->currentView());
    ASSERT_NE(kicked, nullptr);
    EXPECT_EQ(kicked->title(), QStringLiteral("You have been banned"));
    home.update([&](HomeStateData& data) { data.selectedServer = other; });
    ASSERT_EQ(pane->currentView(), kicked);
    EXPECT_EQ(kicked->title(), QStringLiteral("You have been kicked"));
    QTest::mouseClick(kicked->destructive(), Qt::LeftButton);
    ASSERT_EQ(removed.size(), 1);
    // The pane was built for s1 but now acts for s2, so the button has to use the server currently
    // selected, not the one from its construction.
    EXPECT_EQ(removed[0][0].toString(), QStringLiteral("s2"));

    // Reachable without channels: only a manager is offered the first channel.
    QSignalSpy create(pane.get(), &CentrePane::createChannelRequested);
    home.update([&](HomeStateData& data) {
        data.kickedBanned.clear();
        data.serverReachable = true;
    });
    auto* noChannel = qobject_cast<NoChannelPane*>(pane->currentView());
    ASSERT_NE(noChannel, nullptr);
    // isVisibleTo() asks whether the button would show if the pane did, so the answer does not
    // depend on the state of the window around it.
    EXPECT_FALSE(noChannel->primary()->isVisibleTo(noChannel));
    // Permissions are not part of the key either: the same pane gains its button in place.
    home.update([](HomeStateData& data) { data.myPermissions = 0x8; });
    ASSERT_TRUE(noChannel->primary()->isVisibleTo(noChannel));
    QTest::mouseClick(noChannel->primary(), Qt::LeftButton);
    ASSERT_EQ(create.size(), 1);
    EXPECT_EQ(create[0][0].toString(), QStringLiteral("s2"));

    // Core down outranks the server's own state.
    pane->setCoreHealth({CoreReachability::unreachable, std::nullopt, QStringLiteral("core.example")});
    EXPECT_EQ(pane->currentView()->objectName(), QStringLiteral("core_unreachable_pane"));
}

TEST_F(CentrePaneTest, ServersWithoutASelectionAskForTheFirstAfterTheFrame) {
    open();
    QSignalSpy selectFirst(pane.get(), &CentrePane::selectFirstServerRequested);
    home.update([&](HomeStateData& data) {
        data.servers = {server};
        data.showHome = false;
    });
    auto* waiting = qobject_cast<LoadingOverlay*>(pane->currentView());
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->objectName(), QStringLiteral("selecting_server"));
    EXPECT_EQ(waiting->message()->text(), "Loading...");
    // QRect::bottom() is the last row inside the rectangle, so one more is subtracted to count the
    // empty rows. With a ring ending at row 49 and a message starting at row 60, the gap is 60 -
    // 49 - 1 = 10.
    EXPECT_EQ(waiting->message()->geometry().top() - waiting->ring()->geometry().bottom() - 1, kCentreLoadingGap);
    // A receiver may change the state at once, which must not happen while the pane is still
    // building its view for the old state.
    EXPECT_EQ(selectFirst.size(), 0); // not while building
    ASSERT_TRUE(waitUntil([&] { return selectFirst.size() > 0; }));
}

TEST_F(CentrePaneTest, TheHomeLandingIsTheWelcomeInCoreModeAndTheSelfHostedOneOtherwise) {
    open();
    auto* landing = qobject_cast<WelcomeLanding*>(pane->currentView());
    ASSERT_NE(landing, nullptr);
    QSignalSpy friends(pane.get(), &CentrePane::findFriendsRequested);
    QSignalSpy discovery(pane.get(), &CentrePane::discoveryRequested);
    QTest::mouseClick(landing->findFriendsCard(), Qt::LeftButton);
    QTest::mouseClick(landing->discoverServersCard(), Qt::LeftButton);
    EXPECT_EQ(friends.size(), 1);
    EXPECT_EQ(discovery.size(), 1);

    // The first pane is destroyed here, and landing with it; the self-hosted flag is fixed when a
    // pane is built, so a new one is needed.
    open(true);
    EXPECT_EQ(pane->currentView()->objectName(), QStringLiteral("rivovur_welcome_landing"));
    QSignalSpy connectServer(pane.get(), &CentrePane::connectServerRequested);
    auto* connect = pane->currentView()->findChild<QWidget*>(QStringLiteral("rivovur_connect_cta"));
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(connect, Qt::LeftButton);
    EXPECT_EQ(connectServer.size(), 1);
}

TEST_F(CentrePaneTest, AVoiceChannelsSwitchSitsInTheHeaderWhenWideAndInABarWhenNarrow) {
    open();
    CentreSession session;
    LastViewStore lastView(home, *preferences);
    CentreActions actions(home, channels, lastView, session);
    // Connects the pane's signals to the operations on home. Without this a click would only emit
    // a signal and the state would stay as it is.
    connectCentreActions(*pane, actions);

    selectChannel(channelOf("v1", "voice"));
    auto* room = pane->currentView();
    ASSERT_EQ(room->objectName(), QStringLiteral("voice_room"));
    auto* toggle = room->findChild<VoiceChatToggle*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChatShown());

    // Choosing the chat goes through the centre's state and brings the chat view.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
    EXPECT_TRUE(home.data().voiceChatShown.contains(QStringLiteral("v1")));
    ChatView* chat = settledChat();
    ASSERT_NE(chat, nullptr);
    // The header gets its switch through the view's parameters, as a plain widget pointer, hence
    // the cast.
    auto* headerToggle = qobject_cast<VoiceChatToggle*>(chat->params().voiceChatToggle);
    ASSERT_NE(headerToggle, nullptr);
    EXPECT_TRUE(headerToggle->isChatShown());
    EXPECT_EQ(pane->currentView()->findChild<QWidget*>(QStringLiteral("voice_chat_bar")), nullptr);
    finishTransition();

    // Narrow: the switch moves into a bar above the chat, which carries none itself.
    open(false, 900);
    chat = settledChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->params().voiceChatToggle, nullptr);
    auto* bar = pane->currentView()->findChild<QWidget*>(QStringLiteral("voice_chat_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->findChild<VoiceChatToggle*>(), nullptr);
    EXPECT_LT(bar->geometry().bottom(), chat->geometry().top());

    // Widening the window past the breakpoint moves the switch back into the header.
    pane->resize(1200, 700);
    // The chat is looked up again after a resize, because moving the switch may replace the view
    // and leave the earlier pointer invalid.
    chat = settledChat();
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->params().voiceChatToggle, nullptr);
    EXPECT_EQ(pane->currentView()->findChild<QWidget*>(QStringLiteral("voice_chat_bar")), nullptr);
    // The content is the same and only its layout changed, so there is no fade.
    EXPECT_FALSE(pane->switcher().isTransitioning());
    pane->resize(900, 700);
    ASSERT_NE(pane->currentView()->findChild<QWidget*>(QStringLiteral("voice_chat_bar")), nullptr);
    settledChat();

    // The bar belongs to the voice channel's own views, not to a pane that replaces them.
    home.update([](HomeStateData& data) { data.serverReachable = false; });
    EXPECT_NE(qobject_cast<ServerOfflinePane*>(pane->currentView()), nullptr);
}

TEST_F(CentrePaneTest, TheLandingsActionsReachTheCentresOperations) {
    open();
    CentreSession session;
    // With bots enabled the page has its third tab, the one chosen below.
    session.botsEnabled = [] { return true; };
    LastViewStore lastView(home, *preferences);
    CentreActions actions(home, channels, lastView, session);
    connectCentreActions(*pane, actions);

    QTest::mouseClick(qobject_cast<WelcomeLanding*>(pane->currentView())->findFriendsCard(), Qt::LeftButton);
    EXPECT_TRUE(home.data().showDiscover);
    // Index 1 is the people tab, so finding friends opens the same page as discovering servers,
    // only on another tab.
    EXPECT_EQ(actions.discoverTab(), 1);
    auto* page = qobject_cast<DiscoverPage*>(pane->currentView());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->directoryKey(), QStringLiteral("people_discovery"));
    EXPECT_EQ(page->tabs().labels(), QStringList({"Servers", "People", "Bots"}));

    // Choosing a tab goes through the state; the page stays and shows that tab's directory.
    SegmentedTabs& tabs = page->tabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.segmentRect(2).center());
    // The click first changes the state, and the page then follows it; checking both sides proves
    // that the round trip is complete.
    EXPECT_EQ(home.data().discoverTabIndex, 2);
    EXPECT_EQ(pane->currentView(), page);
    EXPECT_EQ(page->directoryKey(), QStringLiteral("bot_discovery"));
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("bot_discovery")), nullptr);
}

TEST_F(CentrePaneTest, ThePeopleTabIsTheDirectoryWhoseBannerLeadsToThePendingRequests) {
    open();
    home.update([](HomeStateData& data) {
        data.showDiscover = true;
        data.discoverTabIndex = 1;
    });
    auto* page = qobject_cast<DiscoverPage*>(pane->currentView());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->findChild<PeopleDiscovery*>(QStringLiteral("people_discovery")), nullptr);
    // The signal is emitted by hand in place of a click on the banner. No CentreActions is
    // connected here, so the pane itself has to carry out the move to the friends view.
    emit page->pendingFriendsRequested();
    auto* friends = qobject_cast<FriendsView*>(pane->currentView());
    ASSERT_NE(friends, nullptr);
    EXPECT_EQ(friends->currentTab(), FriendsTab::pending);
}

TEST_F(CentrePaneTest, TheFriendsViewOpensOnAllOrOnThePendingTabAsAsked) {
    open();
    home.update([](HomeStateData& data) { data.showFriendsView = true; });
    auto* friends = qobject_cast<FriendsView*>(pane->currentView());
    ASSERT_NE(friends, nullptr);
    EXPECT_EQ(friends->objectName(), QStringLiteral("friends_view"));
    EXPECT_EQ(friends->currentTab(), FriendsTab::all);
    // A friend request notice asks for a fresh view on the pending tab.
    home.update([](HomeStateData& data) {
        data.openFriendsOnPending = true;
        // The friends view is already on show, so the raised serial marks this as a new request
        // that calls for a new view.
        ++data.friendsViewSerial;
    });
    finishTransition();
    // Fetched again after the switch, since the earlier friends view has been replaced and its
    // pointer must not be used any more.
    auto* pending = qobject_cast<FriendsView*>(pane->currentView());
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->currentTab(), FriendsTab::pending);
    std::optional<Json> opened;
    QObject::connect(pane.get(), &CentrePane::friendConversationOpened, [&](const Json& map) { opened = map; });
    // A conversation map with a null partner has to pass through the pane as well; the receiver
    // checks its id.
    emit pending->conversationOpened(Json{{"id", "dm-1"}, {"partner", nullptr}});
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ((*opened)["id"], "dm-1");
}

} // namespace
