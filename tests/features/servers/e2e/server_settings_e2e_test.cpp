#include "core/utils/json.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::signedInClient;

namespace {

const Json& serversOf(const Json& state) {
    static const Json none;
    return state["servers"].is_object() ? state["servers"] : none;
}

using ServerSettingsE2eTest = belmiq::testing::OwnedCommunityTest;

TEST_F(ServerSettingsE2eTest, e2eTheOwnerRenamesTheServerAndSetsItsClanTagAndTheMemberSeesTheNameLive) {
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["rail"].contains(communityId());
    })) << bob->state().dump();

    // The rail's server menu leads the owner to the settings, which open on the general tab.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json& settings = serversOf(state)["server_settings"];
        return settings.is_object() && settings["title"] == "General";
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_EQ(serversOf(ada->state())["server_settings"]["tabs"],
              Json::array({"server_settings_tab_general", "server_settings_tab_roles",
                           "server_settings_tab_emojis"}));

    ada->command("click server_name_field");
    ada->command("key Ctrl+A");
    ada->command("key BackSpace");
    ada->command("type server_name_field Nox Hall");
    ada->command("type clan_tag_field nox");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return serversOf(state)["server_settings"].is_object() &&
               serversOf(state)["server_settings"]["status"] == "Saved";
    })) << ada->state().dump()
        << errorsOf(*ada);
    ASSERT_TRUE(
        belmiq::testing::waitUntil([&] { return community()["name"] == "Nox Hall"; }, DriverProcess::kWaitMs))
        << community().dump();
    EXPECT_EQ(community()["clan_tag"], "NOX");

    // The member's rail follows without a reload, and the member's menu has no settings row.
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["rail"][communityId()] == "Nox Hall";
    })) << bob->state().dump();
    bob->command(QStringLiteral("click-right ") + tile());
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["server_menu"].is_array();
    })) << bob->state().dump()
        << errorsOf(*bob);
    const Json& rows = serversOf(bob->state())["server_menu"];
    EXPECT_NE(std::find(rows.begin(), rows.end(), Json("server_menu_profile")), rows.end()) << rows.dump();
    EXPECT_EQ(std::find(rows.begin(), rows.end(), Json("server_menu_settings")), rows.end()) << rows.dump();

    ada->command("key Escape");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return serversOf(state)["server_settings"].is_null();
    })) << ada->state().dump();
    EXPECT_EQ(serversOf(ada->state())["rail"][communityId()], "Nox Hall");
}

} // namespace
