/*
 * Checks how choosing a channel, a conversation or a view in the left panel changes the home
 * state, the voice session and the stored read and last-view data. The fixture builds the actions
 * over its own state and answers the "switch voice room?" question from a flag, while the
 * recording voice session notes joins and disconnects. A parameterised test covers the
 * combinations of channel type, current call and answer; the remaining tests walk through
 * sequences in which each step starts from the state the previous one left. Tests must call make()
 * before they use the actions.
 */
#include "core/services/read_state_service.h"
#include "features/home/services/last_view_store.h"
#include "features/home/services/left_panel_actions.h"
#include "tests/core/api/await_task.h"
#include "tests/features/home/services/home_fixture.h"
#include "tests/support/case_name.h"

#include <QSignalSpy>

using namespace belmiq;
using namespace belmiq::testing;

namespace {

// The name is built from the id because the switch question shows names: "v2" appears there as
// "Room v2".
Channel channelOfType(const QString& id, const QString& type) {
    Channel channel;
    channel.id = id;
    channel.name = QStringLiteral("Room ") + id;
    channel.type = type;
    return channel;
}

// The same id and name pattern as channelOfType, but in the JSON form in which the voice session
// holds its connected channel.
Json channelMap(const QString& id) {
    return {{"id", id.toStdString()}, {"name", ("Room " + id).toStdString()}, {"type", "voice"}};
}

// The left panel's actions over a home state of their own, with server "s1" selected.
class LeftPanelActionsTest : public HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        // services() dereferences the fixture's tokens and preferences, so the base SetUp has to
        // run first.
        homeServices.emplace(services());
        lastView = std::make_unique<LastViewStore>(state, *preferences);
        readState = std::make_unique<ReadStateService>(config);
        Server selected;
        selected.id = QStringLiteral("s1");
        state.update([&](HomeStateData& data) {
            data.showHome = false;
            data.selectedServer = selected;
            // A selection that no case chooses, so a cancelled switch can be told from a completed
            // one.
            data.selectedChannel = channelOfType(QStringLiteral("before"), QStringLiteral("text"));
        });
    }

    void TearDown() override {
        // The actions go first, so no further choice can be made through them. Requests still
        // running then end while the read state and last-view stores exist, as these are destroyed
        // only after TearDown.
        actions.reset();
        settleRequests();
        HomeTest::TearDown();
    }

    // Replaces any earlier actions object. The callback reads switchAnswer when the question is
    // asked, so a test may set the flag before or after this call.
    LeftPanelActions& make() {
        actions = std::make_unique<LeftPanelActions>(state, *homeServices, *lastView, *readState,
                                                     [this](QString current, QString target) -> QCoro::Task<bool> {
                                                         asked << current + QStringLiteral(" -> ") + target;
                                                         co_return switchAnswer;
                                                     });
        return *actions;
    }

    // Declared ahead of the stores and actions that receive it, so it is destroyed after them.
    HomeState state{false};
    // Made once the fixture has signed in.
    std::optional<HomeServices> homeServices;
    std::unique_ptr<LastViewStore> lastView;
    std::unique_ptr<ReadStateService> readState;
    // False stands for cancel, true for leaving the current room.
    bool switchAnswer = false;
    QStringList asked;
    std::unique_ptr<LeftPanelActions> actions;
};

struct SelectionCase {
    std::string name;
    QString type;
    std::optional<QString> connectedTo; // the voice room the session is in
    bool joining = false;
    bool openChat = false;
    bool answer = false; // to the switch question
    // True expects exactly one question, false expects none.
    bool asks = false;
    int disconnects = 0;
    QStringList joined;
    // "v2" when the choice went through, "before" when it was cancelled.
    QString selected;     // the selection afterwards
    bool chatShown = false; // the voice channel's chat is shown instead of its call
};

// LeftPanelActionsTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChannelSelection : public LeftPanelActionsTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ChannelSelection, FollowsTheVoiceSessionAndTheChoice) {
    const SelectionCase& c = GetParam();
    // Set directly rather than through connectVoice, so the starting call leaves no entry in
    // voice.joined.
    if (c.connectedTo)
        voice.connectedTo = channelMap(*c.connectedTo);
    voice.joining = c.joining;
    switchAnswer = c.answer;
    // The spy needs the object to exist, so make() runs here, after the voice session has been
    // prepared.
    QSignalSpy revealed(&make(), &LeftPanelActions::selectionRevealed);

    // The selection may pause at the switch question, so the task has to finish before anything is
    // checked.
    awaitTask(actions->selectChannel(channelOfType(QStringLiteral("v2"), c.type), c.openChat));

    EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
    if (c.asks) {
        EXPECT_EQ(asked.value(0), QStringLiteral("Room v1 -> Room v2"));
    }
    EXPECT_EQ(voice.disconnects, c.disconnects);
    EXPECT_EQ(voice.joined, c.joined);
    EXPECT_EQ(state.data().selectedChannel->id, c.selected);
    // The signal goes with a changed selection: a cancelled switch must not emit it.
    EXPECT_EQ(revealed.size(), c.selected == u"v2" ? 1 : 0);
    EXPECT_EQ(state.data().voiceChatShown.contains(QStringLiteral("v2")), c.chatShown);
    if (c.selected == u"v2") {
        // The channel is remembered under the server selected in SetUp.
        EXPECT_EQ(lastView->lastChannelOf(QStringLiteral("s1")), QStringLiteral("v2"));
    }
}

// In the switch case the session is in v1 and the answer is yes: one question, one disconnect,
// then a join of v2. With the answer no, none of the later steps happen and "before" stays
// selected. The game channel is chosen during the same call without a question, so it is the voice
// type that brings the question up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelSelection,
    ::testing::Values(
        SelectionCase{"a voice room joins when idle", "voice", {}, false, false, false, false, 0, {"v2"}, "v2"},
        SelectionCase{"the connected room again neither asks nor rejoins", "voice", "v2", false, false, false, false,
                      0, {}, "v2"},
        SelectionCase{"another room asks and cancel keeps everything", "voice", "v1", false, false, false, true, 0, {},
                      "before"},
        SelectionCase{"another room asks and switch leaves and joins", "voice", "v1", false, false, true, true, 1,
                      {"v2"}, "v2"},
        SelectionCase{"a join under way is not doubled", "voice", {}, true, false, false, false, 0, {}, "v2"},
        SelectionCase{"a voice room's chat neither joins nor asks", "voice", "v1", false, true, false, false, 0, {},
                      "v2", true},
        SelectionCase{"a game channel only changes the selection", "game", "v1", false, false, false, false, 0, {},
                      "v2"}),
    NamedCase{});

TEST_F(LeftPanelActionsTest, OpeningATextChannelMarksItRead) {
    readState->incrementUnread(QStringLiteral("t1"));
    // Confirms the count was really raised, so the zero below must come from the selection.
    ASSERT_EQ(readState->getUnreadCount(QStringLiteral("t1")), 1);
    awaitTask(make().selectChannel(channelOfType(QStringLiteral("t1"), QStringLiteral("text"))));
    EXPECT_EQ(readState->getUnreadCount(QStringLiteral("t1")), 0);
    EXPECT_TRUE(voice.joined.isEmpty());
}

TEST_F(LeftPanelActionsTest, AVoiceChatOpensOnItsCallUnlessItIsTheLinkedChannel) {
    const Channel room = channelOfType(QStringLiteral("v2"), QStringLiteral("voice"));
    awaitTask(make().selectChannel(room, true));
    ASSERT_TRUE(state.data().voiceChatShown.contains(QStringLiteral("v2")));

    // A push payload linked it: the channel list's own selection keeps the chat.
    state.update([](HomeStateData& data) { data.linkedChannelId = QStringLiteral("v2"); });
    // This selection uses the link up. The identical call further down therefore finds no linked
    // channel and takes the other path.
    awaitTask(actions->selectChannel(room));
    EXPECT_TRUE(state.data().voiceChatShown.contains(QStringLiteral("v2")));
    EXPECT_FALSE(state.data().linkedChannelId.has_value());
    // Keeping the chat also means not joining, even though openChat was not passed this time.
    EXPECT_TRUE(voice.joined.isEmpty());

    // Chosen again from the list: its call view, and the room is joined.
    awaitTask(actions->selectChannel(room));
    EXPECT_FALSE(state.data().voiceChatShown.contains(QStringLiteral("v2")));
    EXPECT_EQ(voice.joined, QStringList{QStringLiteral("v2")});
}

// The steps build on each other, and the revealed count runs on through all of them.
TEST_F(LeftPanelActionsTest, HomeDiscoverFriendsAndConversationsSetTheirViews) {
    QSignalSpy revealed(&make(), &LeftPanelActions::selectionRevealed);
    // A total above zero, so that going home has something to clear.
    state.update([](HomeStateData& data) { data.dmUnreadTotal = 5; });

    actions->goHome();
    EXPECT_TRUE(state.data().showHome && state.data().showFriendsView);
    EXPECT_FALSE(state.data().selectedServer || state.data().selectedChannel);
    EXPECT_EQ(state.data().dmUnreadTotal, 0);
    EXPECT_EQ(revealed.size(), 0) << "going home keeps a narrow window's drawer open";

    actions->openDiscover();
    EXPECT_TRUE(state.data().showDiscover && state.data().showHome);
    EXPECT_FALSE(state.data().showFriendsView);
    EXPECT_EQ(revealed.size(), 1);

    actions->chooseConversation({{"id", "dm-1"},
                                 {"unread_count", 3},
                                 {"partner", {{"id", "u-2"}, {"username", "bob"}}}});
    EXPECT_EQ(state.data().selectedDm->id, QStringLiteral("dm-1"));
    EXPECT_EQ(state.data().dmUnreadCount, 3);
    EXPECT_EQ(state.data().dmPartner->username, QStringLiteral("bob"));
    EXPECT_FALSE(state.data().showDiscover || state.data().showFriendsView);

    // Neither an unread count nor a partner is given here. The values left by dm-1, 3 and bob,
    // must be replaced rather than kept.
    actions->chooseConversation({{"id", "dm-2"}, {"partner", nullptr}});
    EXPECT_EQ(state.data().dmUnreadCount, 0);
    EXPECT_FALSE(state.data().dmPartner.has_value());

    actions->openFriends();
    EXPECT_TRUE(state.data().showFriendsView);
    EXPECT_FALSE(state.data().selectedDm.has_value());
    // One for discover, two for the conversations and one for friends; going home added none.
    EXPECT_EQ(revealed.size(), 4);
}

TEST_F(LeftPanelActionsTest, DirectMessagesReadClearsTheTotalOnce) {
    QSignalSpy badge(&make(), &LeftPanelActions::unreadBadgeDue);
    // With a total of zero there is nothing to clear, so the badge signal stays silent. Only the
    // later call, which takes the total from 2 to 0, emits it.
    actions->directMessagesRead();
    EXPECT_EQ(badge.size(), 0);
    state.update([](HomeStateData& data) { data.dmUnreadTotal = 2; });
    actions->directMessagesRead();
    EXPECT_EQ(state.data().dmUnreadTotal, 0);
    EXPECT_EQ(badge.size(), 1);
}

} // namespace
