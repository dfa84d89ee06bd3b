#include "core/l10n/translations.h"
#include "core/utils/json.h"
#include "tests/features/chat/e2e/general_channel.h"
#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;

namespace {

class ModeratingClient : public belmiq::testing::DriverProcess {
public:
    explicit ModeratingClient(const QUrl& server)
        : DriverProcess(QStringLiteral(BELMIQ_CHAT_E2E_DRIVER), server) {}
};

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
    belmiq::testing::addGeneralChannel(server);

    // The clients' server record, which names its owner for their member lists.
    server.state().servers.push_back({{"id", "e2e"}, {"name", "e2e"}, {"owner_id", "u-founder"}});

    ModeratingClient ada(server.url());
    ModeratingClient bob(server.url());
    ASSERT_TRUE(ada.ready()) << ada.log().toStdString();
    ASSERT_TRUE(bob.ready()) << bob.log().toStdString();
    // Ada may time members out and ranks above Bob, who ranks above the rest.
    server.state().members[ada.userId().toStdString()] = rankedMember(ada.userId(), 0x40000, 5, "Ada");
    server.state().members[bob.userId().toStdString()] = rankedMember(bob.userId(), 0, 2, "Bob Stone");
    ada.command("open general");
    bob.command("open general");
    const auto composing = [](const Json& state) {
        return state["messages"].empty() && state["timed_out"] == false;
    };
    ASSERT_TRUE(ada.waitForState(composing)) << ada.state().dump();
    ASSERT_TRUE(bob.waitForState(composing)) << bob.state().dump();

    // Bob cannot turn it round: he holds no right, and nothing reaches the server.
    bob.command("type /timeout Ada 10m");
    bob.command("send");
    const std::string refused = belmiq::l10n::tr(QStringLiteral("timeout_failed")).toStdString();
    ASSERT_TRUE(bob.waitForState([&](const Json& state) { return state["notice"] == refused; }))
        << bob.state().dump();
    EXPECT_EQ(server.api().requestCount("POST /members/" + ada.userId() + "/timeout"), 0);

    ada.command("type /timeout @Bob Stone 10m flooding");
    ada.command("send");
    const std::string done = belmiq::l10n::trArgs(QStringLiteral("cmd_timed_out"),
                                                  {{QStringLiteral("name"), QStringLiteral("Bob Stone")}})
                                 .toStdString();
    ASSERT_TRUE(ada.waitForState([&](const Json& state) { return state["notice"] == done; }))
        << ada.state().dump() << ada.log().toStdString();
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["timed_out"] == true; }))
        << bob.state().dump() << bob.log().toStdString();

    ada.command("type /untimeout bob stone");
    ada.command("send");
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["timed_out"] == false; }))
        << bob.state().dump();
    EXPECT_TRUE(ada.state()["messages"].empty()) << "the commands went out as no message";
}

} // namespace
