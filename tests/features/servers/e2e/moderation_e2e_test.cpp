/*
 * Plays one long moderation story on two client processes and a dev server living in the test
 * itself: time-out, ban, unban, one-use invite and return. Each command acts as user input on a
 * client, and its effect is then awaited in a client's reported state or in the server's own
 * records. The steps lean on each other: the ban needs a message to delete, the return needs the
 * ban lifted, and the closing refusal needs the invite used up by Bob.
 */
#include "core/utils/json.h"
#include "tests/devserver/dev_server_user.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/features/servers/e2e/owned_community_test.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>

using belmiq::Json;
using belmiq::testing::DriverProcess;
using belmiq::testing::errorsOf;

namespace moderation_e2e {

// Ada owns the community; Bob is a member there. Both have "general" open.
class ModerationE2eTest : public belmiq::testing::OwnedCommunityTest {
protected:
    void SetUp() override {
        OwnedCommunityTest::SetUp();
        // A fatal assertion in the base's SetUp leaves only that function, so this check is what
        // keeps the lines below from dereferencing clients that were never started.
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
        ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);
    }

    belmiq::devserver::CommunityState& moderated() { return server.community(); }
    // For conditions on the server's records, which a client's waitForState cannot see.
    bool waitFor(const std::function<bool()>& done) {
        return belmiq::testing::waitUntil(done, DriverProcess::kWaitMs);
    }
    // Bob's row in Ada's members panel, then an entry of its menu.
    void fromBobsRow(const QString& entry) {
        // The row's key is written out with its "on_" prefix instead of being looked up, so the
        // click depends on Bob's row carrying that prefix.
        ada->command(QStringLiteral("click-right-row members_rows on_") + bob->userId());
        ada->command(QStringLiteral("click-menu member_menu ") + entry);
    }
};

TEST_F(ModerationE2eTest, e2eTheOwnerTimesOutBansUnbansAndInvitesWithAUseLimit) {
    bob->command("type composer_field before the ban");
    bob->command("key Return");
    // Ada has to see the message first; otherwise the later wait for its absence would succeed
    // without any deletion.
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return !belmiq::testing::messageReading(state, "before the ban").is_null();
    })) << ada->state().dump()
        << errorsOf(*ada);

    // A time-out from Bob's row: Bob's composer gives way to the banner.
    fromBobsRow(QStringLiteral("Timeout"));
    ada->command("click timeout_submit");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["chat"].is_object() && state["chat"]["timed_out"] == true;
    })) << bob->state().dump()
        << errorsOf(*bob) << " / " << ada->state().dump() << errorsOf(*ada);
    // Read once without waiting, since Bob's client has already shown a time-out that reached it
    // through the server.
    EXPECT_TRUE(moderated().messages.timeouts.contains(bob->userId().toStdString()));

    // A ban that deletes everything Bob posted: Bob is told and the message is gone.
    fromBobsRow(QStringLiteral("Ban"));
    ada->command("type ban_reason spam");
    ada->command("click ban_delete_all");
    ada->command("click ban_submit");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["servers"].is_object() && state["servers"]["removal"].is_object() &&
               state["servers"]["removal"]["banned"] == true;
    })) << bob->state().dump()
        << errorsOf(*bob);
    // The typed "spam" comes back behind the label, as "Reason: spam".
    EXPECT_EQ(bob->state()["servers"]["removal"]["reason"], "Reason: spam");
    ASSERT_TRUE(waitFor([&] { return moderated().membership.bans.contains(bob->userId()); }));
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return belmiq::testing::messageReading(state, "before the ban").is_null();
    })) << ada->state().dump();
    // Bob takes the server off the rail.
    bob->command("click kicked_banned_ok");
    bob->command("click sidebar_kicked_banned_remove");
    ASSERT_TRUE(bob->waitForState([](const Json& state) {
        return state["servers"].is_object() && !state["servers"]["rail"].contains("s1");
    })) << bob->state().dump()
        << errorsOf(*bob);

    // The Bans tab lifts it.
    ada->command(QStringLiteral("click-right ") + tile());
    ada->command("click server_menu_settings");
    ada->command("click server_settings_tab_bans");
    ada->command(QStringLiteral("click-hotspot bans_rows ") + bob->userId() + QStringLiteral(" unban"));
    ada->command("click unban_confirm");
    // Bob's is the one ban made here, so an empty collection means that his was lifted.
    ASSERT_TRUE(waitFor([&] { return moderated().membership.bans.isEmpty(); })) << errorsOf(*ada);

    // An invite for one use from the Invites tab.
    ada->command("click server_settings_tab_invites");
    ada->command("click create_invite");
    ada->command("click create_invite_max_uses");
    // One step down from the initial choice should be the single use; the search for max_uses 1
    // below fails if it is not.
    ada->command("key Down");
    ada->command("key Return");
    ada->command("click create_invite_confirm");
    QString code;
    // The condition also stores its find: a non-empty code ends the wait and then goes into Bob's
    // link. An invite without max_uses compares as null, not 1, and is passed over.
    ASSERT_TRUE(waitFor([&] {
        for (const Json& invite : moderated().membership.invites)
            if (invite.value("max_uses", Json()) == 1)
                code = QString::fromStdString(invite.value("code", ""));
        return !code.isEmpty();
    })) << ada->state().dump()
        << errorsOf(*ada);

    // Bob comes back with it; nobody else can use it after him.
    bob->command(QStringLiteral("launch belmiq://j/demo?code=") + code);
    bob->command("click join_main_button");
    // Cass must come after Bob's use is counted: with uses at 1 and max_uses at 1, the invite is
    // spent.
    ASSERT_TRUE(waitFor([&] { return moderated().membership.invites.value(code).value("uses", 0) == 1; }))
        << bob->state().dump() << errorsOf(*bob);
    // Cass has no client app and posts the join directly, so the 400 is the server's own answer
    // and not a client's.
    belmiq::devserver::testing::DevServerUser cass(server, QStringLiteral("cass@example.com"));
    const auto [refused, why] =
        cass.request("POST", server.communityUrl().toString() + QStringLiteral("/members/join"),
                     {{"code", code.toStdString()}});
    EXPECT_EQ(refused, 400) << why.dump();
}

} // namespace moderation_e2e
