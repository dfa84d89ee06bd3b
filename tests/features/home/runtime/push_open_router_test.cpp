/*
 * Checks where the app goes when a push notification is opened. A table of payloads is put through
 * the router, and the servers opened, the home state and the emitted signals are compared with the
 * row. Effects that a row does not name must not happen. A last test covers a payload that waits
 * until the router asks for it. A helper class wires the router to the real controllers, whose
 * order of construction and destruction matters.
 */
#include "core/utils/spawn.h"
#include "features/home/runtime/push_open_router.h"
#include "features/home/services/channel_chooser.h"
#include "features/home/services/community_connection.h"
#include "features/home/services/last_view_restore.h"
#include "features/home/services/last_view_store.h"
#include "tests/features/home/runtime/runtime_fixture.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace belmiq {
namespace {

using testing::NamedCase;
using testing::RuntimeTest;

// The defaults mean that nothing happens, so a row names just its own effects and a "does nothing"
// row names none. The table sets fields by name, which C++ allows only in declaration order, so
// moving a field here means moving it in the rows too.
struct PayloadCase {
    std::string name;
    PushPayload payload;
    // Still part of the input: whether s1 is already on screen when the payload arrives.
    bool serverOpenBefore = false;
    // What follows.
    std::optional<QString> openedServer = {};
    std::optional<QString> linkedChannel = {};
    bool voiceChatShown = false;
    std::optional<QString> selectedDm = {};
    bool friendsPending = false;
    QStringList calls = {};        // "id:accept" or "id:ring"
    QStringList sparksWallets = {}; // server ids
    QStringList roundResults = {};  // game ids
};

// The home shell's own controllers over this test's services; the router opens servers
// through a recorder.
class Navigation {
public:
    // Members are built in the order of their declaration, and the later ones take references to
    // the earlier ones, so lastView has to come first and router last. The recorder writes to
    // opened through this, which is why opened is declared before router and outlives it.
    Navigation(HomeState& state, HomeServices& services, Preferences& preferences, RuntimeServices& runtime)
        : lastView(state, preferences), chooser(state, services, lastView),
          connection(state, services, lastView, chooser), restore(state, services, lastView, connection, chooser),
          router(state, runtime, restore, lastView, [this](Server server) -> QCoro::Task<> {
              // The server is taken by value, so the coroutine owns its copy. It finishes without
              // waiting for anything, so the opening is on record as soon as it has run.
              opened << server.id;
              co_return;
          }) {}

    LastViewStore lastView;
    ChannelChooser chooser;
    CommunityConnection connection;
    LastViewRestore restore;
    QStringList opened;
    PushOpenRouter router;
};

class PushOpenRouterTest : public RuntimeTest, public ::testing::WithParamInterface<PayloadCase> {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        navigation = std::make_unique<Navigation>(state, *homeServices, *preferences, *services_);
    }
    // Requests settle while the controllers still exist, and the controllers go before the base
    // class takes down the services they refer to.
    void TearDown() override {
        settleRequests();
        navigation.reset();
        RuntimeTest::TearDown();
    }

    std::unique_ptr<Navigation> navigation;
};

TEST_P(PushOpenRouterTest, TheTypeChoosesWhereTheAppOpens) {
    const PayloadCase& c = GetParam();
    // s1 is the one server the user has joined, so s9 in the table stands for a server the user is
    // not in.
    setServers({serverOf("s1", 0)});
    if (c.serverOpenBefore)
        state.update([&](HomeStateData& data) {
            data.showHome = false;
            data.selectedServer = serverOf("s1", 0);
        });
    QStringList calls;
    QStringList wallets;
    QStringList results;
    PushOpenRouter& router = navigation->router;
    QObject::connect(&router, &PushOpenRouter::callOpenRequested, [&](const QString& id, bool accept) {
        calls << id + (accept ? ":accept" : ":ring");
    });
    QObject::connect(&router, &PushOpenRouter::sparksWalletRequested,
                     [&](const Server& server) { wallets << server.id; });
    QObject::connect(&router, &PushOpenRouter::roundResultsRequested, [&](const QString& id) { results << id; });

    // The signals are connected beforehand, so those emitted during the call are caught. Nothing
    // is waited for afterwards: the effects must be in place when apply() returns.
    router.apply(c.payload);

    // Comparing whole lists also catches a server opened twice, and the same goes for the calls,
    // wallets and results below.
    EXPECT_EQ(navigation->opened, c.openedServer ? QStringList{*c.openedServer} : QStringList{});
    EXPECT_EQ(state.data().linkedChannelId, c.linkedChannel);
    if (c.linkedChannel) {
        // The channel id is the key to look up, so this is compared only in rows that link a
        // channel.
        EXPECT_EQ(state.data().voiceChatShown.contains(*c.linkedChannel), c.voiceChatShown);
    }
    EXPECT_EQ(state.data().selectedDm ? std::optional(state.data().selectedDm->id) : std::nullopt, c.selectedDm);
    // Both flags count: the friends view must be showing and must be set to open on its pending
    // tab.
    EXPECT_EQ(state.data().showFriendsView && state.data().openFriendsOnPending, c.friendsPending);
    // A friend request leaves the open server; nothing else here changes the selection.
    EXPECT_EQ(bool(state.data().selectedServer), c.serverOpenBefore && !c.friendsPending);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(wallets, c.sparksWallets);
    EXPECT_EQ(results, c.roundResults);
}

// Many rows pair a payload that acts with one that just misses: a conversation id against an empty
// one, s1 against s9, a channel id against none. The same server and channel ids can also differ
// by type: "channel" with v1 opens s1, links v1 and shows its text chat, while "voice_waiting"
// with v1 links it without the chat.
INSTANTIATE_TEST_SUITE_P(
    Types, PushOpenRouterTest,
    ::testing::Values(
        PayloadCase{.name = "dm call rings", .payload = {{"type", "dm_call"}, {"conversation_id", "d1"}}, .calls = {"d1:ring"}},
        PayloadCase{.name = "dm call accept joins",
                    .payload = {{"type", "dm_call_accept"}, {"conversation_id", "d1"}},
                    .calls = {"d1:accept"}},
        PayloadCase{.name = "dm opens the conversation",
                    .payload = {{"type", "dm"}, {"conversation_id", "d7"}},
                    .selectedDm = "d7"},
        PayloadCase{.name = "dm with an empty id does nothing", .payload = {{"type", "dm"}, {"conversation_id", ""}}},
        PayloadCase{.name = "friend request leaves the server for the pending tab",
                    .payload = {{"type", "friend_request"}},
                    .serverOpenBefore = true,
                    .friendsPending = true},
        PayloadCase{.name = "sparks gift of a joined server",
                    .payload = {{"type", "sparks_gift"}, {"server_id", "s1"}},
                    .sparksWallets = {"s1"}},
        PayloadCase{.name = "sparks gift of another server does nothing",
                    .payload = {{"type", "sparks_gift"}, {"server_id", "s9"}}},
        PayloadCase{.name = "world result names its game",
                    .payload = {{"type", "marble_world_result"}, {"game_id", "g2"}},
                    .roundResults = {"g2"}},
        PayloadCase{.name = "channel shows the text chat",
                    .payload = {{"type", "channel"}, {"server_id", "s1"}, {"channel_id", "v1"}},
                    .openedServer = "s1",
                    .linkedChannel = "v1",
                    .voiceChatShown = true},
        PayloadCase{.name = "channel of the open server reopens it",
                    .payload = {{"type", "channel"}, {"server_id", "s1"}, {"channel_id", "c2"}},
                    .serverOpenBefore = true,
                    .openedServer = "s1",
                    .linkedChannel = "c2",
                    .voiceChatShown = true},
        PayloadCase{.name = "voice waiting shows the room",
                    .payload = {{"type", "voice_waiting"}, {"server_id", "s1"}, {"channel_id", "v1"}},
                    .openedServer = "s1",
                    .linkedChannel = "v1"},
        PayloadCase{.name = "channel of a server the user is not in does nothing",
                    .payload = {{"type", "channel"}, {"server_id", "s9"}, {"channel_id", "c1"}}},
        PayloadCase{.name = "channel without a channel id does nothing",
                    .payload = {{"type", "channel"}, {"server_id", "s1"}}},
        PayloadCase{.name = "an unknown type does nothing", .payload = {{"type", "party"}, {"server_id", "s1"}}},
        PayloadCase{.name = "no type does nothing", .payload = {{"conversation_id", "d1"}}}),
    NamedCase{});

// Runs on the plain fixture because it takes no parameter. The controllers are locals here, so
// they are gone before the fixture's TearDown.
TEST_F(RuntimeTest, APendingPayloadIsAppliedOnce) {
    Navigation navigation(state, *homeServices, *preferences, *services_);
    QSignalSpy results(&navigation.router, &PushOpenRouter::roundResultsRequested);
    // Handed over before the router asks for it. The first applyPending() uses the payload up and
    // the second must find none, or the same results would be requested twice.
    push.handleOpenPayload({{"type", "marble_world_result"}, {"game_id", "g1"}});
    navigation.router.applyPending();
    navigation.router.applyPending();
    EXPECT_EQ(results.count(), 1);
}

} // namespace
} // namespace belmiq
