/*
 * Runs the signed-in runtime over real home controllers and devservers: its start and stop, the
 * polls, a chosen status and the return from the background. The controllers share one home state,
 * and each is built from those made before it, with the runtime last. Cases change the state or
 * call the runtime, move the test clock where time matters, and compare requests seen by the
 * devservers with the state. Some requests are held back on purpose to look at the state halfway.
 */
#include "core/utils/platform/taskbar_badge.h"
#include "core/utils/spawn.h"
#include "features/home/runtime/resume_refresh.h"
#include "features/home/runtime/signed_in_runtime.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/home_lifecycle.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/last_view_store.h"
#include "features/home/services/server_list_controller.h"
#include "tests/features/home/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::RuntimeTest;
using testing::waitUntil;

class BadgeRecorder : public TaskbarOverlay {
public:
    void setOverlayShown(bool shown) override { states << shown; }
    QList<bool> states;
};

// The home shell's controllers as the home screen makes them, with the runtime over them.
class SignedInRuntimeTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Installed before the runtime is made, so that no badge change goes past the recorder.
        setTaskbarOverlay(&badge);
        lastView = std::make_unique<LastViewStore>(state, *preferences);
        chooser = std::make_unique<ChannelChooser>(state, *homeServices, *lastView);
        connection = std::make_unique<CommunityConnection>(state, *homeServices, *lastView, *chooser);
        restore = std::make_unique<LastViewRestore>(state, *homeServices, *lastView, *connection, *chooser);
        serverList = std::make_unique<ServerListController>(state, *homeServices, *connection, *restore);
        lifecycle = std::make_unique<HomeLifecycle>(state, voice, clock);
        runtime_ = std::make_unique<SignedInRuntime>(state, *homeServices, *serverList, *connection, *restore,
                                                     *lastView, *lifecycle, *services_);
        // The connection needs the runtime to load servers, but the runtime is built from the
        // connection. The loader is therefore set afterwards, and it looks up runtime_ only when
        // it is called.
        connection->setServerListLoader(
            [this](std::optional<QString> id) { return runtime_->loadServers(std::move(id)); });
    }
    void TearDown() override {
        settleRequests();
        // The runtime goes while the badge is still installed, after its requests have settled.
        // The overlay pointer is cleared next, so nothing global points at the badge when the
        // fixture is destroyed.
        runtime_.reset();
        setTaskbarOverlay(nullptr);
        RuntimeTest::TearDown();
    }

    BadgeRecorder badge;
    std::unique_ptr<LastViewStore> lastView;
    std::unique_ptr<ChannelChooser> chooser;
    std::unique_ptr<CommunityConnection> connection;
    std::unique_ptr<LastViewRestore> restore;
    std::unique_ptr<ServerListController> serverList;
    std::unique_ptr<HomeLifecycle> lifecycle;
    std::unique_ptr<SignedInRuntime> runtime_;
};

TEST_F(SignedInRuntimeTest, TheFirstLoadStartsThePollsAndOpensAPendingChannel) {
    addChannel(0, "c1", "text", 0);
    addChannel(0, "c2", "text", 1);
    addServer("s1", 0);
    // Handed over before start(), when no server list is loaded yet, so the channel has to wait
    // for the first load. It names c2, the second channel, so that opening the first one by
    // position would fail the case.
    push.handleOpenPayload({{"type", "channel"}, {"server_id", "s1"}, {"channel_id", "c2"}});

    runtime_->start();
    ASSERT_TRUE(waitUntil([&] { return state.data().selectedChannel && state.data().selectedChannel->id == u"c2"; }));
    EXPECT_TRUE(state.data().voiceChatShown.contains("c2"));
    ASSERT_TRUE(waitUntil([&] {
        return communityRequests(0, "GET /voice/presence") >= 1 && communityRequests(0, "GET /channels/unread") >= 1;
    }));
    settleRequests();

    // The app goes to the background: the polls stop until it returns.
    const int polls = communityRequests(0, "GET /voice/presence");
    state.update([](HomeStateData& data) { data.appHidden = true; });
    // A full minute passes on the test clock while hidden, and the request count must not move.
    clock.advance(60'000);
    settleRequests();
    EXPECT_EQ(communityRequests(0, "GET /voice/presence"), polls);
    state.update([](HomeStateData& data) { data.appHidden = false; });
    // The clock is not moved after the return, so this one request comes from becoming visible and
    // not from a timer.
    ASSERT_TRUE(waitUntil([&] { return communityRequests(0, "GET /voice/presence") == polls + 1; }));

    runtime_->stop();
    ASSERT_FALSE(badge.states.isEmpty());
    // Whatever the badge showed while running, the last thing stop() leaves is a hidden one.
    EXPECT_FALSE(badge.states.last());
}

TEST_F(SignedInRuntimeTest, AChosenStatusIsSavedShownAndSent) {
    runtime_->chooseStatus(QStringLiteral("busy"));
    EXPECT_EQ(preferences->getString("manual_status"), u"busy");
    EXPECT_EQ(state.data().currentStatus, u"busy");
    // Choosing busy also mutes the notification sounds, without waiting for the server.
    EXPECT_TRUE(sounds.busyMuted());
    ASSERT_TRUE(waitUntil([&] { return server->account().presenceUpdates.size() == 1; }));
    EXPECT_EQ(server->account().presenceUpdates[0]["status"], "busy");

    runtime_->chooseStatus(QStringLiteral("offline"));
    EXPECT_EQ(state.data().currentStatus, u"offline");
    // Waiting for the second update before indexing it keeps the check from reading past the list.
    ASSERT_TRUE(waitUntil([&] { return server->account().presenceUpdates.size() == 2; }))
        << "invisible is sent too";
    EXPECT_EQ(server->account().presenceUpdates[1]["status"], "offline");
}

TEST_F(SignedInRuntimeTest, AResumeShowsSyncingUntilConversationsAndFriendsAreBack) {
    setServers({serverOf("s1", 0)});
    // One conversation with 4 unread, which is where the expected total of 4 comes from.
    server->account().dmConversations[QString::fromStdString(ownId())] =
        Json::array({{{"id", "a"}, {"unread_count", 4}, {"participants", Json::array()}}});
    // The friends answer is held back at the server, which stops the resume at a known point
    // between the conversations and the server counts.
    server->account().friends.holdLists = true;
    const qint64 serial = state.data().membersRefreshSerial;
    bool done = false;
    // The task is spawned instead of awaited, because awaiting it here would block before the held
    // answer could be released.
    spawn(runtime_->resume().onAppResumed(), runtime_.get(), QStringLiteral("test"), [&] { done = true; });

    // The friends are still loading: the total is in, the server counts are not asked yet.
    ASSERT_TRUE(waitUntil([&] { return !server->account().friends.held.empty(); }));
    EXPECT_TRUE(state.data().syncing);
    EXPECT_EQ(state.data().dmUnreadTotal, 4);
    EXPECT_EQ(communityRequests(0, "GET /channels/unread"), 0);

    // Holding is switched off before the release, so a friends request that arrives later is
    // answered at once.
    server->account().friends.holdLists = false;
    server->account().friends.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(state.data().syncing);
    // One resume asks for one member refresh.
    EXPECT_EQ(state.data().membersRefreshSerial, serial + 1);
    ASSERT_TRUE(waitUntil([&] { return communityRequests(0, "GET /channels/unread") == 1; }));
}

} // namespace
} // namespace belmiq
