/*
 * Checks that a provider family keeps one channel list per server key and asks the network only
 * for a key it has not loaded. Two community servers count their requests, so the test can tell
 * which of them was asked after the selection changes.
 */
#include "core/services/channel_service.h"
#include "features/channels/providers/channels_provider.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

namespace belmiq {
namespace {

using testing::awaitTask;

class ChannelsProviderTest : public testing::EndpointsTest {
protected:
    void SetUp() override {
        // The base has to run first, because the communities take over the tokens of the server
        // used below.
        EndpointsTest::SetUp();
        for (devserver::DevServer* community : {&first, &other}) {
            ASSERT_TRUE(community->listen());
            community->acceptTokensOf(*server);
        }
        initEndpoints();
        signIn();
    }

    devserver::DevServer first{devserver::DevServerOptions{.sharedPathsAsCommunity = true}};
    devserver::DevServer other{devserver::DevServerOptions{.sharedPathsAsCommunity = true}};
    ChannelService channels{config};
};

TEST_F(ChannelsProviderTest, EachServerIsLoadedOncePerRun) {
    awaitTask(config.setCurrentCommunityBaseUrl(first.url().toString()));
    const std::unique_ptr<ProviderFamily<QList<Channel>>> family = ChannelsProvider::over(channels);
    const std::optional<QList<Channel>> loaded = awaitTask(family->at("s1").get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->size(), 2);

    // The key stays "s1" while the selected community changes, so a second request to either
    // server would mean the stored entry was not used.
    awaitTask(config.setCurrentCommunityBaseUrl(other.url().toString()));
    const std::optional<QList<Channel>> again = awaitTask(family->at("s1").get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 2);
    EXPECT_EQ(first.api().requestCount("GET /channels"), 1) << "the key picks the entry, not the request";
    EXPECT_EQ(other.api().requestCount("GET /channels"), 0);

    EXPECT_TRUE(awaitTask(family->at("s2").get())) << "a new key asks the community selected now";
    EXPECT_EQ(other.api().requestCount("GET /channels"), 1);
}

} // namespace
} // namespace belmiq
