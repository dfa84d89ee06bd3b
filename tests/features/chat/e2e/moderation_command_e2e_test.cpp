/*
 * Runs two ranked members against one devserver and checks the time-out commands typed into the
 * composer, first refused, then carried out, then undone. Each command is judged by the notice its
 * sender gets or by the timed_out flag in the target's own client. The member records need the
 * user ids, so they are written after sign-in, and before the channel is opened.
 */
#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;

namespace {

// Gives the member a single role that holds both the permissions and the rank. Its id comes from
// the position, so position 5 makes role r5, and members at different positions get different
// roles.
Json rankedMember(const QString& userId, qint64 permissions, qint64 position, const char* nickname) {
    return {{"user_id", userId},
            {"nickname", nickname},
            {"roles", Json::array({{{"id", "r" + std::to_string(position)},
                                    {"permissions", permissions},
                                    {"position", position}}})}};
}

// A moderator times a member out from the composer; the member's own window swaps its
// composer for the time-out banner without reloading, and gets it back when it is lifted.
TEST(e2eModerationCommandTest, ATimeOutFromTheComposerShowsOnTheMembersClientLive) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    belmiq::testing::openGeneralChannel(server);
    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    auto bob = belmiq::testing::signedInClient(server, QStringLiteral("bob"), QStringLiteral("Bob Stone"));
    ASSERT_FALSE(HasFailure());
    // Ada may time members out and ranks above Bob, who ranks above the rest.
    server.state().members[ada->userId().toStdString()] = rankedMember(ada->userId(), 0x40000, 5, "Ada");
    server.state().members[bob->userId().toStdString()] = rankedMember(bob->userId(), 0, 2, "Bob Stone");
    ASSERT_TRUE(belmiq::testing::openGeneral(*ada)) << ada->state().dump();
    ASSERT_TRUE(belmiq::testing::openGeneral(*bob)) << bob->state().dump();
    // Both clients must show an empty channel with a usable composer first, so that the later
    // changes of timed_out and the final empty check mean something.
    const auto composing = [](const Json& state) {
        return state["chat"]["empty"] == true && state["chat"]["timed_out"] == false;
    };
    ASSERT_TRUE(ada->waitForState(composing)) << ada->state().dump();
    ASSERT_TRUE(bob->waitForState(composing)) << bob->state().dump();

    // Bob cannot turn it round: he holds no right, and nothing reaches the server.
    bob->command("type composer_field /timeout Ada 10m");
    bob->command("key Return");
    const std::string refused = belmiq::l10n::tr(QStringLiteral("timeout_failed")).toStdString();
    ASSERT_TRUE(bob->waitForState([&](const Json& state) { return state["chat"]["notice"] == refused; }))
        << bob->state().dump();
    // Counted only after the refusal is on screen, when the command has been dealt with; zero
    // requests show that Bob's client turned it down by itself.
    EXPECT_EQ(server.api().requestCount("POST /members/" + ada->userId() + "/timeout"), 0);

    // The name has a space in it, so the command has to tell where the name ends: Bob Stone, then
    // 10m, then the reason.
    ada->command("type composer_field /timeout @Bob Stone 10m flooding");
    ada->command("key Return");
    // The expected notice holds the full name, so a command that took only Bob as the name would
    // not match.
    const std::string done = belmiq::l10n::trArgs(QStringLiteral("cmd_timed_out"),
                                                  {{QStringLiteral("name"), QStringLiteral("Bob Stone")}})
                                 .toStdString();
    ASSERT_TRUE(ada->waitForState([&](const Json& state) { return state["chat"]["notice"] == done; }))
        << ada->state().dump() << ada->log().toStdString();
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["chat"]["timed_out"] == true; }))
        << bob->state().dump() << bob->log().toStdString();

    // Written in lower case and without the @, so the name must be found in this form too.
    ada->command("type composer_field /untimeout bob stone");
    ada->command("key Return");
    // The flag was true in the step before, so false here can only come from the lifting.
    ASSERT_TRUE(bob->waitForState([](const Json& state) { return state["chat"]["timed_out"] == false; }))
        << bob->state().dump() << ada->state().dump() << belmiq::testing::errorsOf(*ada);
    EXPECT_TRUE(ada->state()["chat"]["empty"] == true) << "the commands went out as no message";
    EXPECT_EQ(belmiq::testing::errorsOf(*ada), "");
    EXPECT_EQ(belmiq::testing::errorsOf(*bob), "");
}

} // namespace
