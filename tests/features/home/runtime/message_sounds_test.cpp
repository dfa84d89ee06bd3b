/*
 * Checks when an incoming message counts as unread and when it also makes a sound. Tests set the
 * view or status in the home state, push new_message events on a fake socket, and wait for the
 * count or the sound before comparing the rest. Channel messages arrive on the community's socket,
 * direct messages on the core server's. Count and sound are compared separately, because a busy
 * status, a muted conversation or a recent sound silences a message that still counts.
 */
#include "core/api/api_config.h"
#include "core/services/dm_service.h"
#include "tests/core/api/await_task.h"
#include "features/home/runtime/message_sounds.h"
#include "shared/utils/new_message_sound_hold.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RuntimeTest;
using testing::waitUntil;

// Starts with community 0 selected and s1 as the open server. Tests that leave showHome alone run
// in the home view, where messages of the selected community are counted.
class MessageSoundsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        selectCommunity(0);
        connectCoreSocket();
        state.update([&](HomeStateData& data) { data.selectedServer = serverOf("s1", 0); });
        sounds_ = std::make_unique<MessageSounds>(state, *homeServices, *services_);
        // Subscribing comes last, once the community is selected and the core socket is connected,
        // so that there are sockets to follow.
        sounds_->subscribe();
    }

    // A message of the selected community from someone else, pushed on its socket.
    void pushChannelMessage(const QString& channelId, const QString& content = QStringLiteral("hello")) {
        // The running number gives each message an id of its own (m1, m2 and so on), so a second
        // push cannot pass for a repeat of the first.
        communities[0]->events().push({{"type", "new_message"},
                                       {"message",
                                        {{"id", ("m" + QString::number(++_serial)).toStdString()},
                                         {"author_id", "peer"},
                                         {"channel_id", channelId.toStdString()},
                                         {"content", content.toStdString()}}}});
    }
    void pushDirectMessage(const QString& conversationId, const QString& senderId = QStringLiteral("friend"),
                           bool withAttachment = false) {
        // A direct message names its author sender_id, where a channel message has author_id.
        // Without a file, attachment_url is sent as an empty string and not left out.
        server->events().push({{"type", "new_message"},
                               {"message",
                                {{"id", ("d" + QString::number(++_serial)).toStdString()},
                                 {"sender_id", senderId.toStdString()},
                                 {"conversation_id", conversationId.toStdString()},
                                 {"attachment_url", withAttachment ? "https://files.example/p.png" : ""}}}});
    }
    // Past the sound service's own gap between two new-message sounds.
    void later() { clock.advance(NewMessageSoundHold::kHoldMs); }

    std::unique_ptr<MessageSounds> sounds_;
    int _serial = 0;
};

// Three view flags and whether a message of the selected community is then counted here; the same
// answer holds for the sound.
struct ViewCase {
    std::string name;
    bool showHome;
    bool narrow;
    bool drawerOpen;
    bool countedHere;
};

class SelectedCommunityViewTest : public MessageSoundsTest, public ::testing::WithParamInterface<ViewCase> {};

// Two of the four views expect no count, and something that does not happen cannot be waited for.
// The marker pushed behind the message gives all four the same event to wait on.
TEST_P(SelectedCommunityViewTest, CountsTheSelectedCommunityWhenNoChannelListShowsIt) {
    const ViewCase& c = GetParam();
    state.update([&](HomeStateData& data) {
        data.showHome = c.showHome;
        data.narrowLayout = c.narrow;
        data.leftDrawerOpen = c.drawerOpen;
    });
    bool marked = false;
    QObject::connect(config.communityWs()->on(QStringLiteral("marker")), &WsEventChannel::event, &state,
                     [&] { marked = true; });
    pushChannelMessage("c1");
    // The same socket delivers in order: once the marker came, the message was handled.
    communities[0]->events().push({{"type", "marker"}});
    ASSERT_TRUE(waitUntil([&] { return marked; }));
    EXPECT_EQ(readState.getUnreadCount("c1"), c.countedHere ? 1 : 0);
    EXPECT_EQ(sink.plays, c.countedHere ? 1 : 0);
}

// The message counts in the home view and behind the closed drawer of a narrow window. On a wide
// window the drawer flag has no say: it is false in that row, and the message is still left to the
// channel list.
INSTANTIATE_TEST_SUITE_P(
    Views, SelectedCommunityViewTest,
    ::testing::Values(ViewCase{"home view", true, false, false, true},
                      ViewCase{"server view on a wide window", false, false, false, false},
                      ViewCase{"narrow window with the drawer closed", false, true, false, true},
                      ViewCase{"narrow window with the drawer open", false, true, true, false}),
    NamedCase{});

// The status is changed directly in the state, so each change is followed by updateSoundMute().
// The first call is also checked to raise membersRefreshSerial by exactly one.
TEST_F(MessageSoundsTest, BusyMutesTheSoundButNotTheCount) {
    state.update([](HomeStateData& data) { data.currentStatus = QStringLiteral("busy"); });
    const qint64 serial = state.data().membersRefreshSerial;
    sounds_->updateSoundMute();
    EXPECT_EQ(state.data().membersRefreshSerial, serial + 1);
    pushChannelMessage("c1");
    ASSERT_TRUE(waitUntil([&] { return readState.getUnreadCount("c1") == 1; }));
    EXPECT_EQ(sink.plays, 0);

    state.update([](HomeStateData& data) { data.currentStatus = QStringLiteral("online"); });
    sounds_->updateSoundMute();
    // Moves past the gap between sounds, so whether the second message is heard depends on the
    // status alone. The unread count goes on from 1 to 2, as the muted message was counted too.
    later();
    pushChannelMessage("c1");
    ASSERT_TRUE(waitUntil([&] { return sink.plays == 1; }));
    EXPECT_EQ(readState.getUnreadCount("c1"), 2);
}

TEST_F(MessageSoundsTest, DirectMessagesOfTheOpenConversationAreLeftToIt) {
    Conversation open;
    open.id = QStringLiteral("conv-open");
    state.update([&](HomeStateData& data) { data.selectedDm = open; });
    pushDirectMessage("conv-open");
    pushDirectMessage("conv-open", QString::fromStdString(ownId())); // the user's own, from another device
    // Pushed last on the same socket: once this one is counted, the two before it have been
    // handled and must have added neither to the total nor to the sounds.
    pushDirectMessage("conv-other");
    ASSERT_TRUE(waitUntil([&] { return state.data().dmUnreadTotal == 1; }));
    EXPECT_EQ(sink.plays, 1);

    // Outside the home view the open conversation is not on screen, so its messages count.
    state.update([](HomeStateData& data) { data.showHome = false; });
    later();
    pushDirectMessage("conv-open");
    ASSERT_TRUE(waitUntil([&] { return state.data().dmUnreadTotal == 2; }));
    EXPECT_EQ(sink.plays, 2);
}

// Selecting another community replaces the socket that the first subscription followed.
// subscribeSelectedCommunity() attaches to the new one, and a message for c9 pushed there proves
// it.
TEST_F(MessageSoundsTest, AReplacedCommunitySocketIsFollowedAfterResubscribing) {
    selectCommunity(1);
    sounds_->subscribeSelectedCommunity();
    communities[1]->events().push(
        {{"type", "new_message"}, {"message", {{"id", "n1"}, {"author_id", "peer"}, {"channel_id", "c9"}}}});
    ASSERT_TRUE(waitUntil([&] { return readState.getUnreadCount("c9") == 1; }));
    EXPECT_EQ(sink.plays, 1);
}

} // namespace
TEST_F(MessageSoundsTest, AMutedConversationCountsQuietlyAndABurstOfFilesSoundsOnce) {
    DMService dms(config);
    DMService::setInstance(&dms);
    // The friend gets an account and a profile on the fake server, so the conversation and its
    // mute are made through the service and the muted id is one it knows.
    const QString friendId = jsonToQString(server->auth().signIn("muted.friend@example.com")["user"]["id"]);
    server->state().profiles[friendId.toStdString()] = {{"username", "muted.friend"}};
    const std::optional<Conversation> muted = belmiq::testing::awaitTask(dms.getOrCreateConversation(friendId));
    ASSERT_TRUE(muted.has_value());
    ASSERT_TRUE(belmiq::testing::awaitTask(dms.muteConversation(muted->id)));
    pushDirectMessage(muted->id);
    ASSERT_TRUE(waitUntil([&] { return state.data().dmUnreadTotal == 1; }));
    EXPECT_EQ(sink.plays, 0);
    // The service is a local of this test, so the shared instance is cleared once the muted part
    // is over and cannot point at it after it is gone.
    DMService::setInstance(nullptr);

    // Three files two seconds apart sound once; the hold ends 8 s after the last of them.
    for (int file = 0; file < 3; ++file) {
        pushDirectMessage("conv-files", "friend", true);
        // The muted message has already brought the total to 1, so the three files take it to 2, 3
        // and 4, and the text after them to 5. Waiting each time makes sure a file is handled
        // before the clock moves on.
        ASSERT_TRUE(waitUntil([&] { return state.data().dmUnreadTotal == 2 + file; }));
        clock.advance(2000);
    }
    EXPECT_EQ(sink.plays, 1);
    pushDirectMessage("conv-files", "friend");
    ASSERT_TRUE(waitUntil([&] { return state.data().dmUnreadTotal == 5; }));
    EXPECT_EQ(sink.plays, 1) << "a text within the hold stays quiet too";
    // Counted from the text, the latest message, so the next file falls outside the hold whether
    // or not the text prolonged it.
    clock.advance(NewMessageSoundHold::kHoldMs + 1000);
    pushDirectMessage("conv-files", "friend", true);
    ASSERT_TRUE(waitUntil([&] { return sink.plays == 2; }));
}

} // namespace belmiq
