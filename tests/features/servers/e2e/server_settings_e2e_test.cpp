#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;

namespace {

const Json& serversOf(const Json& state) {
    static const Json none;
    return state["servers"].is_object() ? state["servers"] : none;
}

// What `object` holds under `key`, null when it holds nothing there.
const Json& entryOf(const Json& object, const std::string& key) {
    static const Json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}

class ServerSettingsE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    void SetUp() override {
        // Listed before either signs in, so that the member also meets it as a card of the server
        // discovery and the owner's settings know it as public.
        community()["is_public"] = true;
        OwnedCommunityTest::SetUp();
    }
};

TEST_F(ServerSettingsE2eTest, e2eTheOwnerRenamesTheServerSetsItsIconAndClanTagAndTheMemberSeesThemLive) {
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["rail"].contains(communityId());
    })) << bob->state().dump();

    // The rail's server menu leads the owner to the settings, which open on the member's own
    // profile; the Sparks tab joins the list once the packs on sale have arrived, and the general
    // tab is one click away.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json& settings = serversOf(state)["server_settings"];
        return settings.is_object() && settings["title"] == "My profile" &&
               settings["tabs"] ==
                   Json::array({"server_settings_tab_my_profile", "server_settings_tab_general",
                                "server_settings_tab_roles", "server_settings_tab_members",
                                "server_settings_tab_bans", "server_settings_tab_invites",
                                "server_settings_tab_bots", "server_settings_tab_notifications",
                                "server_settings_tab_welcome", "server_settings_tab_moderation",
                                "server_settings_tab_subscription", "server_settings_tab_sparks",
                                "server_settings_tab_emojis"});
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command("click server_settings_tab_general");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json& settings = serversOf(state)["server_settings"];
        return settings.is_object() && settings["title"] == "General";
    })) << ada->state().dump();

    ada->command("click server_name_field");
    ada->command("key Ctrl+A");
    ada->command("key BackSpace");
    ada->command("type server_name_field Nox Hall");
    ada->command("type clan_tag_field nox");
    // A picture dropped on the icon is placed, then uploaded into the record.
    QTemporaryDir folder;
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QString iconFile = folder.filePath("owl.png");
    ASSERT_TRUE(picture.save(iconFile, "PNG"));
    ada->command("drop server_icon_drop " + iconFile);
    ada->command("click avatar_editor_save");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return serversOf(state)["server_settings"].is_object() &&
               serversOf(state)["server_settings"]["status"] == "Saved";
    })) << ada->state().dump()
        << errorsOf(*ada);
    ASSERT_TRUE(
        belmiq::testing::waitUntil([&] { return community()["name"] == "Nox Hall"; }, DriverProcess::kWaitMs))
        << community().dump();
    EXPECT_EQ(community()["clan_tag"], "NOX");
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return !community().value("icon_url", "").empty(); },
                                           DriverProcess::kWaitMs))
        << community().dump();

    // The member's rail follows without a reload, and the member's menu has no settings row.
    // Its tile shows the picture instead of the initial.
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["rail"][communityId()] == "Nox Hall" &&
               entryOf(serversOf(state)["rail_painted"], communityId()) == "";
    })) << bob->state().dump();
    // The discovery card and the server's profile read the record as it is now.
    bob->command("click rail_discover");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json& card = entryOf(serversOf(state)["discovery"], communityId());
        // Its picture, not the initial, once the picture has arrived.
        return card.is_array() && std::find(card.begin(), card.end(), Json("Nox Hall")) != card.end() &&
               std::find(card.begin(), card.end(), Json("N")) == card.end();
    })) << bob->state().dump()
        << errorsOf(*bob);
    bob->command(QStringLiteral("click ") + tile());
    bob->command(QStringLiteral("click-right ") + tile());
    bob->command("click server_menu_profile");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        const Json& profile = serversOf(state)["server_profile"];
        return profile.is_object() && profile["name"] == "Nox Hall" && profile["icon"] == "";
    })) << bob->state().dump()
        << errorsOf(*bob);
    bob->command("key Escape");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["server_profile"].is_null();
    })) << bob->state().dump();
    bob->command(QStringLiteral("click-right ") + tile());
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return serversOf(state)["server_menu"].is_array();
    })) << bob->state().dump()
        << errorsOf(*bob);
    const Json& rows = serversOf(bob->state())["server_menu"];
    EXPECT_NE(std::find(rows.begin(), rows.end(), Json("server_menu_profile")), rows.end()) << rows.dump();
    EXPECT_EQ(std::find(rows.begin(), rows.end(), Json("server_menu_settings")), rows.end()) << rows.dump();

    // By its close button: without a window manager, the keyboard focus does not come back to
    // the settings from the closed picture editor's window, as a window manager would give it.
    ada->command("click server_settings_close");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return serversOf(state)["server_settings"].is_null();
    })) << ada->state().dump();
    EXPECT_EQ(serversOf(ada->state())["rail"][communityId()], "Nox Hall");
}

} // namespace
