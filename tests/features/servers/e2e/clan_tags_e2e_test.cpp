/*
 * Follows a clan tag and its banner from the owner's settings to the places where another user
 * sees them. Ada sets the tag, Bob chooses to wear it and Ada claims a free colour; after each
 * change the test waits for the server's stored state to hold it before going on. Only then does
 * Bob write a message, and the result is read from Ada's client: the message's author line, the
 * member row and the profile. The steps depend on each other, since Bob can only wear a tag the
 * community already has.
 */
#include "core/utils/json.h"
#include "tests/features/servers/e2e/member_rows.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;
using belmiq::testing::messageReading;

using belmiq::testing::listHolds;
using belmiq::testing::memberRowOf;

namespace {

// Both of them chat in the community's general channel.
class ClanTagsE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    void SetUp() override {
        // The base class sets up the server and both clients, so it has to run first. A fatal
        // failure in there returns only from the base SetUp, which is why HasFailure is asked
        // before the clients are used.
        OwnedCommunityTest::SetUp();
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
        ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);
    }
    // Looks the profile up by the client's user id in the server's live state, so each poll sees
    // the current value.
    Json& profileOf(const DriverProcess& client) {
        return server.state().profiles[client.userId().toStdString()];
    }
};

TEST_F(ClanTagsE2eTest, e2eBobWearsAdasTagAndItsBannerAndBothShowWhereverAdaSeesHim) {
    // Ada gives her server the tag OWL in its settings.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_general");
    ada->command("click clan_tag_field"); // the dialog's window takes the focus first
    ada->command("type clan_tag_field owl");
    // Typed as "owl" but stored as "OWL". No save button is pressed, so the test waits for the
    // server to hold the tag before it closes the settings. Until then value() answers null, which
    // does not match.
    ASSERT_TRUE(belmiq::testing::waitUntil([&] { return community().value("clan_tag", Json()) == "OWL"; },
                                           DriverProcess::kWaitMs))
        << community().dump() << errorsOf(*ada);
    ada->command("key Escape");

    // Bob wears it, chosen in his account settings.
    bob->command("click account_settings_button");
    bob->command(QStringLiteral("click clan_option_") + QString::fromStdString(communityId()));
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] { return profileOf(*bob).value("clan_server_id", Json()) == communityId(); },
        DriverProcess::kWaitMs))
        << profileOf(*bob).dump() << errorsOf(*bob);
    bob->command("key Escape");

    // Ada takes the clan's free colour in the same settings; it flies at once.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_general");
    ada->command("click clan_free_blue");
    ada->command("click clan_banner_claim");
    ASSERT_TRUE(belmiq::testing::waitUntil(
        [&] {
            // Both lookups have a default: a community without an entry gives an empty object and
            // then an empty string, so the wait goes on instead of failing.
            return server.rewards().servers.value(communityId(), Json::object()).value("active", "") ==
                   "blue";
        },
        DriverProcess::kWaitMs))
        << server.rewards().servers.dump() << errorsOf(*ada);
    ada->command("key Escape");

    // Bob's message and member row carry the tag in Ada's view.
    bob->command("type composer_field hoot from bob");
    bob->command("key Return");
    ASSERT_TRUE(ada->waitForState([&](const Json& state) {
        // Message and member row are tested on the same reported state, so both must show the tag
        // at once.
        const Json message = messageReading(state, "hoot from bob");
        const Json row = memberRowOf(state, bob->userId());
        return message.is_object() && listHolds(message["author_line"], "OWL") && row.is_object() &&
               listHolds(row["texts"], "OWL");
    })) << ada->state().dump()
        << errorsOf(*ada);

    // His profile shows the tag and the clan's banner.
    const Json row = memberRowOf(ada->state(), bob->userId());
    // The row is clicked by the key Ada's client reported for it, so the test need not know how
    // member keys are built.
    ada->command(QStringLiteral("click-row members_rows ") + belmiq::jsonToQString(row["key"]));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["profile"].is_object() && state["profile"]["banner"] == true &&
               !state["profile"]["clan"].get<std::string>().empty();
    })) << ada->state().dump()
        << errorsOf(*ada);
    EXPECT_EQ(ada->state()["profile"]["name"], "Bob");
}

} // namespace
