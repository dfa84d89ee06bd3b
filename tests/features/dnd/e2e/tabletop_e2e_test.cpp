#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/member_rows.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tests/support/wait.h"
#include "tools/devserver/dev_server.h"
#include "tools/devserver/http_helpers.h"

#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::listHolds;
using belmiq::testing::memberRowOf;
using belmiq::testing::signedInClient;
using belmiq::testing::waitUntil;

namespace {

// The demo community with its table: Ada signs in first and runs it, Bob plays at it. Both open
// the game channel from the home screen.
class TabletopE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        ASSERT_TRUE(server.openDemoCommunity());
        server.openDemoTable();
        for (const Json& channel : server.community().channels.channels)
            if (channel.value("type", std::string()) == "game")
                tableId = belmiq::devserver::textMember(channel, "id");
        ASSERT_FALSE(tableId.isEmpty());
        ada = signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
        ASSERT_TRUE(waitUntil([&] { return gameMaster() == ada->userId(); })) << "Ada is seated first";
        bob = signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
        ASSERT_TRUE(openTable(*ada)) << ada->state().dump() << errorsOf(*ada);
        ASSERT_TRUE(openTable(*bob)) << bob->state().dump() << errorsOf(*bob);
    }
    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    QString gameMaster() {
        const Json* table = server.community().channels.find(tableId);
        return table ? belmiq::devserver::textMember(*table, "game_dm_user_id") : QString();
    }
    // The community's tile on the rail, then the table in the channel column; true once its
    // sidebar shows the characters tab.
    bool openTable(DriverProcess& client) {
        client.command(QStringLiteral("click server-tile-") +
                       belmiq::devserver::DemoState::seeded().communityServerId);
        client.command(QStringLiteral("click-row channel_list_rows ") + tableId);
        return client.waitForState([](const Json& state) {
            return state["game_sidebar"].is_object() && state["game_sidebar"]["tab"] == "characters";
        });
    }

    belmiq::devserver::DevServer server;
    QString tableId;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

} // namespace

TEST_F(TabletopE2eTest, APlayersNewCharacterReachesTheGameMastersPanel) {
    // The game master looks at who is in the community.
    EXPECT_TRUE(ada->state()["members"].is_null()) << "the characters tab stands in for the members list";
    ada->command("click game_sidebar_members");
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return state["game_sidebar"]["tab"] == "members" && !memberRowOf(state, bob->userId()).is_null() &&
               !memberRowOf(state, ada->userId()).is_null();
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_TRUE(listHolds(memberRowOf(ada->state(), bob->userId())["texts"], "Bob"))
        << memberRowOf(ada->state(), bob->userId()).dump();

    // The player makes a dwarf fighter in the wizard, reading the dwarf's trait on the way.
    bob->command("click game_panel_create");
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["wizard"].is_object(); }))
        << bob->state().dump() << errorsOf(*bob);
    bob->command("type wizard_name Tamsin");
    bob->command("click wizard_next");
    bob->command("click race_dwarf");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["wizard"]["traits"].value("darkvision", std::string()) == "You can see in dim light.";
    })) << bob->state().dump()
        << errorsOf(*bob);
    bob->command("click wizard_next");
    bob->command("click class_fighter");
    bob->command("click wizard_next"); // to the background, which may stay unpicked
    bob->command("click wizard_next");
    bob->command("click skill_athletics");
    bob->command("click skill_perception");
    bob->command("click wizard_next"); // to the abilities, as rolled
    bob->command("click wizard_next"); // to the equipment, which a fighter here has no choice of
    bob->command("click wizard_next");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["wizard"].is_null() && listHolds(state["game_sidebar"]["characters"], "Tamsin");
    })) << bob->state().dump()
        << errorsOf(*bob);

    ASSERT_EQ(server.community().tabletop.characters.size(), 1);
    const Json& made = server.community().tabletop.characters[0];
    EXPECT_EQ(made["owner_user_id"], bob->userId().toStdString());
    EXPECT_EQ(made["data"]["race"], "Dwarf");
    EXPECT_EQ(made["data"]["class_name"], "Fighter");
    EXPECT_TRUE(listHolds(made["data"]["skills"], "athletics")) << made.dump();

    // The game master goes back to the characters and finds the player's new one there.
    ada->command("click game_sidebar_characters");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["game_sidebar"]["tab"] == "characters" &&
               listHolds(state["game_sidebar"]["characters"], "Tamsin");
    })) << ada->state().dump()
        << errorsOf(*ada);
}
