/*
 * Runs the forge from end to end: client processes are driven by text commands such as "click
 * forge_buy" and report their state as JSON, while the development server runs inside the test.
 * The test can therefore set a balance directly on the server and read back what was bought and
 * worn. Clients act in their own time, so a step that depends on an earlier one first waits for
 * the state that shows it. One test follows a single buyer, the other adds a second member who
 * must see the result.
 */
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/member_rows.h"
#include "tests/support/driver_process.h"
#include "tests/support/gif_bytes.h"
#include "tests/support/signed_in_client.h"
#include "tests/support/signed_in_launch.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::listHolds;
using belmiq::testing::memberRowOf;

namespace {

// A field of the forge's state, null while the forge is not shown.
Json forge(const Json& state, const char* key) {
    // A missing forge or field gives null, which equals none of the texts waited for, so the waits
    // below simply go on until the forge is shown.
    const Json shown = state.is_object() ? state.value("forge", Json()) : Json();
    return shown.is_object() ? shown.value(key, Json()) : Json();
}

// Ada opens the forge from her home screen through the settings, buys a hat with her Sparks,
// and puts it on from the celebration.
TEST(ForgeE2eTest, AUserBuysAHatInTheForgeAndWearsIt) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    std::unique_ptr<DriverProcess> ada =
        belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    // signedInClient reports its trouble as test failures, so this stops the test before the
    // client is used.
    ASSERT_FALSE(HasFailure());
    const std::string id = ada->userId().toStdString();
    // Set before the forge is opened, so that the first balance shown is already 100. The client
    // shows it as text, hence "100" in quotes below.
    server.sparks().balances[id] = 100;

    ada->command(QStringLiteral("click account_settings_button"));
    ada->command(QStringLiteral("click settings_tab_forge"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return forge(state, "balance") == "100"; }))
        << ada->state().dump() << ada->errors().join(", ").toStdString();
    ada->command(QStringLiteral("click forge_item_hat:fedora"));
    // The buy button acts on the selected item, so the selection has to have arrived before it is
    // clicked.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return forge(state, "selected") == "Fedora" && forge(state, "action") == "buy";
    })) << ada->state().dump();
    ada->command(QStringLiteral("click forge_buy"));
    ada->command(QStringLiteral("click forge_confirm"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json celebration = forge(state, "celebration");
        // The object check comes first because the celebration is null until the purchase has gone
        // through, and null has no fields to read.
        return celebration.is_object() && celebration["name"] == "Fedora" && celebration["finished"] == true;
    })) << ada->state().dump()
        << ada->errors().join(", ").toStdString();
    // The hat costs 40, and 100 - 40 leaves 60.
    EXPECT_EQ(server.sparks().balances[id], 60);
    EXPECT_EQ(server.rewards().users[id]["owned"], Json::array({"hat:fedora"}));

    ada->command(QStringLiteral("click forge_celebration_wear"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json celebration = forge(state, "celebration");
        return celebration.is_object() && celebration["worn"] == true;
    })) << ada->state().dump();
    // The list of owned items holds "hat:fedora", with the kind in front, but the worn hat is
    // stored as "fedora" alone.
    EXPECT_EQ(server.rewards().users[id]["hat"], "fedora");
    ada->command(QStringLiteral("click forge_celebration_close"));
    // Closing must leave the fedora as the item being worn and the new balance on show, not just
    // remove the celebration.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return forge(state, "celebration").is_null() && forge(state, "action") == "wearing" &&
               forge(state, "balance") == "60";
    })) << ada->state().dump();
    // Checked last, so that an error reported at any step above fails the test, even if the state
    // came out right.
    EXPECT_EQ(ada->errors().join(", ").toStdString(), "");
}

// Ada, whose picture is a GIF that moves, buys a hat in the forge and puts it on: Bob, in the
// same community, sees it on her member row and in her profile. She then buys the animated
// avatar, and her account's avatar editor says that her GIF moves for everyone once uploaded again.
class ForgeTwoClientsTest : public belmiq::testing::GeneralChannelTest {
protected:
    // Puts the picture on the server first, then joins what put returns to the server's address,
    // so that the profile holds a complete URL a client can download.
    Json adaProfile() override {
        const QString picture =
            server.url().toString() +
            server.account().objects.put(QStringLiteral("avatar/ada.gif"),
                                         belmiq::testing::animatedGif(2, {Qt::red, Qt::blue}, 20), "image/gif");
        return {{"avatar_url", picture.toStdString()}};
    }
};

TEST_F(ForgeTwoClientsTest, e2eABoughtHatShowsToAnotherMemberAndThePerkLeavesTheNoteUnderTheAvatar) {
    const std::string id = ada->userId().toStdString();
    // Enough for both purchases: 300 - 40 for the hat leaves 260, and 150 for the animated avatar
    // leaves 110.
    server.sparks().balances[id] = 300;

    ada->command(QStringLiteral("click account_settings_button"));
    ada->command(QStringLiteral("click settings_tab_forge"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return forge(state, "balance") == "300"; }))
        << ada->state().dump() << errorsOf(*ada);
    ada->command(QStringLiteral("click forge_item_hat:fedora"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return forge(state, "action") == "buy"; }))
        << ada->state().dump();
    ada->command(QStringLiteral("click forge_buy"));
    ada->command(QStringLiteral("click forge_confirm"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json celebration = forge(state, "celebration");
        return celebration.is_object() && celebration["finished"] == true;
    })) << ada->state().dump()
        << errorsOf(*ada);
    ada->command(QStringLiteral("click forge_celebration_wear"));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json celebration = forge(state, "celebration");
        return celebration.is_object() && celebration["worn"] == true;
    })) << ada->state().dump();
    ada->command(QStringLiteral("click forge_celebration_close"));

    // Bob has done nothing so far. The hat has to reach his member list through the server while
    // his client is running.
    ASSERT_TRUE(bob->waitForState([&](const Json& state) {
        return listHolds(memberRowOf(state, ada->userId())["cosmetics"], "Fedora");
    })) << bob->state().dump()
        << errorsOf(*bob);
    // The row's key is read from Bob's latest state, after the wait has shown that the row exists.
    bob->command(QStringLiteral("click-row members_rows ") +
                 belmiq::jsonToQString(memberRowOf(bob->state(), ada->userId())["key"]));
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["profile"].is_object() && state["profile"]["name"] == "Ada" &&
               belmiq::jsonToQString(state["profile"]["hat"]).startsWith(u"Fedora");
    })) << bob->state().dump()
        << errorsOf(*bob);

    // The close command was sent before the steps with Bob; this makes sure that it has taken
    // effect before Ada buys again.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return forge(state, "celebration").is_null() && forge(state, "action") == "wearing";
    })) << ada->state().dump();
    // Remembers the text from before the purchase. The wait below asks only that it changes, so
    // the exact wording can be edited without breaking the test.
    const Json pitch = forge(ada->state(), "animate_status");
    ada->command(QStringLiteral("click forge_animate_buy"));
    ada->command(QStringLiteral("click forge_confirm"));
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        return forge(state, "animate_status") != pitch && forge(state, "balance") == "110";
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_TRUE(server.rewards().users[id]["avatar_animated_until"].is_string());

    ada->command(QStringLiteral("click settings_tab_account"));
    // The note is a string only while it is shown, so its presence is what is tested here and not
    // its words.
    ASSERT_TRUE(ada->waitForState([](const Json& state) { return state["avatar_note"].is_string(); }))
        << ada->state().dump() << errorsOf(*ada);
}

} // namespace
