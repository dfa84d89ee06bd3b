/*
 * Has a member give Sparks to the community through the app and checks that the owner's app shows
 * the gift. One amount runs through it: 30 is placed in Bob's balance, must arrive in the
 * community's wallet on the server, and must appear in Ada's ledger as "+30". Ada opens her
 * settings only after the wallet holds it.
 */
#include "core/utils/json.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;

namespace {

const Json& settingsOf(const Json& state) {
    static const Json none;
    return state["servers"].is_object() ? state["servers"]["server_settings"] : none;
}

// Bob has Sparks of his own to give.
class ServerSparksE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    void SetUp() override {
        OwnedCommunityTest::SetUp();
        // Comes after the base's SetUp because the balance is keyed by the user id of the
        // signed-in Bob.
        server.sparks().balances[bob->userId().toStdString()] = 30;
    }
};

TEST_F(ServerSparksE2eTest, e2eAMembersGiftShowsInTheOwnersWalletWithTheGiversName) {
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["servers"].is_object() && state["servers"]["rail"].contains(communityId());
    })) << bob->state().dump();

    // Bob gives his 30 Sparks from the community's wallet, opened from the server menu.
    bob->command(QStringLiteral("click-right ") + tile());
    bob->command("click server_menu_sparks");
    bob->command("click sparks_give_from_mine");
    // No amount is entered, so the dialog's own proposal has to be the full 30.
    bob->command("click sparks_give_confirm");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            // A wallet that does not exist yet reads as an empty object with balance 0, which
            // keeps the wait going.
            const Json wallet = server.sparks().wallets.value(communityId(), Json::object());
            return wallet.value("balance", qint64(0)) == 30;
        },
        DriverProcess::kWaitMs))
        << server.sparks().wallets.dump() << errorsOf(*bob);

    // Ada's settings list the Sparks tab; its ledger names Bob and shows what came in.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_sparks");
    // The list must be non-empty before its first entry is read below.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json& settings = settingsOf(state);
        return settings.is_object() && settings["sparks_history"].is_array() &&
               !settings["sparks_history"].empty();
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_EQ(settingsOf(ada->state())["title"], "Sparks");
    EXPECT_EQ(settingsOf(ada->state())["sparks_history"][0], Json::array({"Bob", "+30"}));
}

} // namespace
