#pragma once

#include "core/services/bot_service.h"
#include "core/services/channel_service.h"
#include "core/services/mention_patterns_service.h"
#include "core/services/profile_service.h"
#include "core/services/server_service.h"
#include "tests/core/services/endpoints_fixture.h"

#include <array>
#include <memory>

namespace belmiq::testing {

// The fixture's devserver is the core server; two community servers accept its sessions, and
// the app's user is signed in. The server and channel services of the test run over them.
class TwoCommunitiesTest : public EndpointsTest {
protected:
    void SetUp() override {
        EndpointsTest::SetUp();
        for (auto& community : communities) {
            community = std::make_unique<devserver::DevServer>(devserver::DevServerOptions{.sharedPathsAsCommunity = true});
            ASSERT_TRUE(community->listen());
            community->acceptTokensOf(*server);
        }
        initEndpoints();
        signIn();
    }

    QString communityUrl(int index) const { return communities[size_t(index)]->url().toString(); }

    ServerService::Clients serverClients() {
        ServerService::Clients made = ServerService::clientsOf(config);
        made.profiles = &profiles;
        made.bots = &bots;
        return made;
    }

    std::array<std::unique_ptr<devserver::DevServer>, 2> communities;
    ProfileService profiles{config};
    BotService bots{BotService::clientsOf(config)};
    MentionPatternsService mentions;
    ServerService servers{serverClients()};
    ChannelService channels{config};
};

} // namespace belmiq::testing
