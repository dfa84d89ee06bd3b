/*
 * Follows a hosted server from its order to its first message. Ada creates it and watches the
 * build in her settings while the test moves the hosting clock by hand, so no real waiting for a
 * build is involved. Bob is then added to the server's members by writing to the server state and
 * pushing an event, and both clients open the new server's general channel. The steps build on one
 * another: the id found after creation names the tile that is clicked later, and the channel is
 * opened only after billing shows the server as running.
 */
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::devserver::HostingState;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::signedInClient;

namespace {

// The static null gives the returned reference something to point at when the client reports no
// servers object.
const Json& serversShown(const Json& state) {
    static const Json none;
    return state["servers"].is_object() ? state["servers"] : none;
}

// A part of the open server settings, null while they are closed.
Json settingsPart(const Json& state, const char* key) {
    // Returned by value, because the fallback is a temporary. A part that is missing reads as
    // null, like closed settings do, so conditions test for an object before they look inside.
    const Json& settings = serversShown(state)["server_settings"];
    return settings.is_object() && settings.contains(key) ? settings[key] : Json();
}

// Ada makes a hosted server from the add-server menu; the devserver builds it on its hosting
// clock, which the test moves on, and serves it on its own loopback community once it runs.
class HostedServerE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen());
        belmiq::testing::openGeneralChannel(server);
        server.advanceHostingClock(0);
        ada = signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
        bob = signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob"));
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    // The free server Ada made, once the devserver has it: its id and name.
    std::pair<QString, std::string> adasFreeServer() {
        std::pair<QString, std::string> found;
        // The result of the wait is dropped on purpose: after a timeout found is still empty, and
        // the caller has to check the id. The loop does not stop at a match, so with several free
        // servers owned by Ada the last one would be returned.
        belmiq::testing::waitUntil(
            [&] {
                for (const Json& record : server.state().servers)
                    if (record.value("tier", "") == "free" &&
                        record.value("owner_id", "") == ada->userId().toStdString())
                        found = {QString::fromStdString(record.value("id", "")), record.value("name", "")};
                return !found.first.isEmpty();
            },
            DriverProcess::kWaitMs);
        return found;
    }
    // Moves the hosting clock on by exactly one build step.
    void buildStep() { server.advanceHostingClock(HostingState::kStepSeconds); }

    // Declared first and so destroyed last, after both clients that talk to it.
    belmiq::devserver::DevServer server;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

TEST_F(HostedServerE2eTest, e2eTheOwnerWatchesTheHostedServerComeUpAndAnInvitedMemberFindsItOnlineAndChats) {
    ada->command("click rail_add_server");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        // The menu entry must be on screen before it is clicked; its text is compared in full, so
        // a change of wording shows up here.
        return serversShown(state)["add_menu"].is_object() &&
               serversShown(state)["add_menu"]["hosted"] == "Ready instantly, hosted by Belmiq";
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command("click server_add_hosted");
    // The form offers a name of its own; Ada takes it.
    ada->command("click create_server_ok");
    // The premiere is awaited twice, first as shown and then as over. The second wait also asks
    // for the new id on the rail, because the tile is right-clicked next.
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return serversShown(state)["premiere"] == true; }))
        << ada->state().dump() << errorsOf(*ada);
    const auto [id, name] = adasFreeServer();
    ASSERT_FALSE(id.isEmpty());
    // The same id as a std::string, the form used for comparing with JSON values.
    const std::string key = id.toStdString();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return serversShown(state)["premiere"] == false && serversShown(state)["rail"].contains(key);
    })) << ada->state().dump();

    // The Subscription tab of the owner's settings shows the hosted server being set up.
    ada->command("click-right server-tile-" + id);
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_subscription");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json billing = settingsPart(state, "billing");
        return billing.is_object() && billing["chip"] == "Setting up";
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_EQ(settingsPart(ada->state(), "billing")["plan"], "Small");
    // The watch flag is set while the server is being built and must be cleared once it runs, as
    // checked after the build.
    EXPECT_EQ(settingsPart(ada->state(), "billing")["watch"], true);

    // Its provisioning screen follows the build to the end.
    ada->command("click hosted_watch_setup");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        // The building text has to be seen before the clock moves; otherwise the screen could go
        // straight to its end and the change would go untested.
        return settingsPart(state, "provisioning") == "Building your server…";
    })) << ada->state().dump();
    // Four steps take the build from this point to its end. Nothing is checked between them, only
    // the final text.
    for (int step = 0; step < 4; ++step)
        buildStep();
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return settingsPart(state, "provisioning") == "Your server is ready.";
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command("click hosted_open_server");
    // Billing is refreshed after the build, and the chip must then have gone from "Setting up" to
    // "Running".
    ada->command("click billing_refresh");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json billing = settingsPart(state, "billing");
        return billing.is_object() && billing["chip"] == "Running" && billing["watch"] == false;
    })) << ada->state().dump();
    ada->command("key Escape");

    // Bob, invited, finds it on his rail and, now that it runs, its channels.
    server.state().serverLists[bob->userId().toStdString()].push_back(
        {{"server_id", key}, {"position", 1}, {"joined_at", "2026-01-01T00:00:00Z"}});
    // The membership was written straight into the server's state, so Bob's client is told of it
    // by an event. The push is repeated until it returns more than 0, as one attempt may come too
    // early.
    const Json listChanged{{"type", "servers_changed"}};
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            return server.events().pushToUser(belmiq::devserver::SocketRole::core, bob->userId(),
                                              listChanged) > 0;
        },
        DriverProcess::kWaitMs));
    bob->command("click server-tile-" + id);
    // The title is compared with the name taken from the server's record, since the form chose
    // that name and the test does not know it beforehand.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) { return serversShown(state)["server"] == name; }))
        << bob->state().dump() << errorsOf(*bob);

    // The server it came up as is reachable: both open its "general".
    for (DriverProcess* client : {ada.get(), bob.get()}) {
        client->command("click server-tile-" + id);
        client->command("click-row channel_list_rows general");
        ASSERT_TRUE(client->waitForState([&](const Json& state) {
            // A channel counts as loaded when it either says it is empty or has messages.
            // Accepting both keeps the test free of assumptions about what a new server's channel
            // holds, while still waiting for loading to end.
            return serversShown(state)["server"] == name && state["chat"].is_object() &&
                   state["chat"]["channel"] == "general" &&
                   (state["chat"]["empty"] == true || !state["chat"]["messages"].empty());
        })) << client->state().dump()
            << errorsOf(*client);
    }
    bob->command("type composer_field hello from the new server");
    bob->command("key Return");
    // The message must cross from Bob's client to Ada's through the new server. If it does not,
    // the output shows both clients' states, since it could have been lost on either side.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return !belmiq::testing::messageReading(state, "hello from the new server").is_null();
    })) << ada->state().dump()
        << errorsOf(*ada) << "\nBob: " << bob->state().dump() << errorsOf(*bob);
}

} // namespace
