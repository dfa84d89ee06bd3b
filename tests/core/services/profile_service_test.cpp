#include "core/services/profile_service.h"
#include "tests/core/services/endpoints_fixture.h"

#include <gtest/gtest.h>

using namespace belmiq;
using belmiq::testing::awaitTask;

namespace {

class ProfileServiceTest : public belmiq::testing::EndpointsTest {
protected:
    ProfileService profiles{config};
};

} // namespace

TEST_F(ProfileServiceTest, ReadsTheCoreProfileAndKeepsItThroughAFailure) {
    EXPECT_FALSE(awaitTask(profiles.getMyProfile()).has_value()) << "no endpoints yet";

    initEndpoints();
    signIn();
    server->state().profiles[ownId()] = {{"username", "ada"}, {"display_name", "Ada"}};
    const std::optional<User> profile = awaitTask(profiles.getMyProfile());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->username, "ada");
    EXPECT_EQ(profiles.cachedProfile()->displayName, "Ada");

    server->state().profiles[ownId()] = {{"username", 7}}; // an unreadable record
    clock.advance(1001); // past the client's sharing of a recent read
    EXPECT_FALSE(awaitTask(profiles.getMyProfile()).has_value());
    QCoro::waitFor(tokens->clearTokens());
    clock.advance(1001);
    EXPECT_FALSE(awaitTask(profiles.getMyProfile()).has_value()) << "signed out";
    ASSERT_TRUE(profiles.cachedProfile().has_value());
    EXPECT_EQ(profiles.cachedProfile()->username, "ada") << "a failure keeps the cached profile";
}

TEST_F(ProfileServiceTest, SelfHostedModeReadsTheSelectedServer) {
    devserver::DevServer community;
    ASSERT_TRUE(community.listen());
    AppModeController::enterRivovur();
    preferences->setString("rivovur_last_selected", community.url().toString());
    initEndpoints();
    const Json pair = community.auth().signIn("ada@example.com");
    QCoro::waitFor(tokens->setTokens(jsonToQString(pair["access_token"]), jsonToQString(pair["refresh_token"])));
    community.state().profiles[ownId()] = {{"username", "ada-at-home"}};

    const std::optional<User> profile = awaitTask(profiles.getMyProfile());
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->username, "ada-at-home");
    EXPECT_EQ(profiles.cachedProfile()->username, "ada-at-home");
    EXPECT_EQ(server->api().requestCount("GET /profiles/me"), 0);
}
