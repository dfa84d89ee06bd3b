/*
 * Drives a CentrePane from a HomeState and checks which view the centre shows for a game channel
 * and then for a text channel. Each selection goes in through the home state, the pane reacts to
 * it, and the test waits until the chat has loaded. The providers and the message cache are
 * reached through shared instances, so the fixture sets them up and clears them around each test.
 */
#include "core/services/channel_service.h"
#include "core/services/read_state_service.h"
#include "features/chat/providers/message_provider.h"
#include "features/dnd/widgets/initiative_bar.h"
#include "features/dnd/widgets/whisper_listener.h"
#include "features/home/models/home_state.h"
#include "features/home/utils/home_frame_rules.h"
#include "features/home/widgets/centre/centre_pane.h"
#include "features/home/widgets/centre/centre_switcher.h"
#include "tests/features/dnd/tabletop_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::waitUntil;

namespace {

class GameChannelShellTest : public belmiq::testing::TabletopTest {
protected:
    void SetUp() override {
        TabletopTest::SetUp();
        ChannelMessagesCache::instance().reset();
        TabletopProviders::setInstance(&providers);
        addTextChannel("c1");
        addGameChannel("g1", userId());
        server.id = QStringLiteral("s1");
        server.name = QStringLiteral("Server one");
        server.apiUrl = communityUrl();
    }
    void TearDown() override {
        // The pane goes first and is followed by a short wait, since its widgets were built over
        // the providers and services taken away below. The predicate never holds, so the wait runs
        // its full 20.
        pane.reset();
        waitUntil([] { return false; }, 20);
        TabletopProviders::setInstance(nullptr);
        ChannelMessagesCache::instance().reset();
        TabletopTest::TearDown();
    }
    void select(const QString& id) {
        home.update([&](HomeStateData& data) {
            data.servers = {server};
            data.selectedServer = server;
            data.showHome = false;
            data.serverReachable = true;
            data.selectedChannel = gameChannel(id);
        });
    }

    ChannelService channels{config};
    ReadStateService readState{config};
    Server server;
    HomeState home{false};
    std::unique_ptr<CentrePane> pane;
};

} // namespace

TEST_F(GameChannelShellTest, AGameChannelsChatSitsUnderItsInitiativeBarInsideItsWhisperListener) {
    CentrePaneOptions options;
    options.chat = {&messages, &channels, &readState};
    pane = std::make_unique<CentrePane>(home, std::move(options));
    pane->resize(1000, 700);
    pane->show();
    select("g1");
    // For a game channel the listener itself is the current view and the chat lies inside it, so
    // chatView() has to reach the chat through it.
    auto* listener = qobject_cast<WhisperListener*>(pane->currentView());
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->channelId(), "g1");
    EXPECT_TRUE(listener->findChild<InitiativeBar*>(QString(), Qt::FindDirectChildrenOnly));
    ChatView* chat = pane->chatView();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->channelId(), "g1");
    EXPECT_TRUE(waitUntil([&] { return !chat->isLoading() && chat->permissionsLoaded(); }));
    // The side panel of a game channel is its sidebar, keyed by the channel.
    const std::optional<SidePanelChoice> side = sidePanelFor(home.data());
    ASSERT_TRUE(side);
    EXPECT_EQ(side->kind, SidePanelKind::game);
    EXPECT_EQ(side->key, "game_g1");

    clock.advance(CentreSwitcher::kTransitionMs + 20);
    home.update([&](HomeStateData& data) {
        Channel text;
        // Fields other than id and name keep their defaults, which the pane shows as a bare
        // ChatView; the cast below fails if a listener still wraps it.
        text.id = "c1";
        text.name = "c1";
        data.selectedChannel = text;
    });
    EXPECT_TRUE(qobject_cast<ChatView*>(pane->currentView()));
    EXPECT_TRUE(
        waitUntil([&] { return !pane->chatView()->isLoading() && pane->chatView()->permissionsLoaded(); }));
    clock.advance(CentreSwitcher::kTransitionMs + 20);
}
