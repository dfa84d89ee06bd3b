#include "tests/support/driver_process.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::DriverProcess;

namespace {

bool lists(const Json& state, const char* key, const std::string& name) {
    for (const Json& entry : state[key])
        if (entry == name)
            return true;
    return false;
}

} // namespace

TEST(TwoClientFriendsTest, AFriendRequestIsSentSeenAndAcceptedLive) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    const Json adaPair = server.auth().signIn(QStringLiteral("ada@example.com"));
    const Json bobPair = server.auth().signIn(QStringLiteral("bob@example.com"));
    const auto signInLine = [](const Json& pair) {
        return QStringLiteral("signin %1 %2")
            .arg(QString::fromStdString(pair["access_token"].get<std::string>()),
                 QString::fromStdString(pair["refresh_token"].get<std::string>()));
    };

    DriverProcess ada(QStringLiteral(BELMIQ_FRIENDS_E2E_DRIVER), server.url());
    DriverProcess bob(QStringLiteral(BELMIQ_FRIENDS_E2E_DRIVER), server.url());
    ada.command(signInLine(adaPair));
    bob.command(signInLine(bobPair));
    ASSERT_TRUE(ada.ready()) << ada.log().toStdString();
    ASSERT_TRUE(bob.ready()) << bob.log().toStdString();
    server.state().profiles[ada.userId().toStdString()] = {{"username", "ada"}, {"display_name", "Ada"}};
    server.state().profiles[bob.userId().toStdString()] = {{"username", "bob"}, {"display_name", "Bob"}};
    ASSERT_TRUE(bob.waitForState([](const Json& state) { return state["badge"] == 0; }))
        << bob.state().dump();

    ada.command(QStringLiteral("add bob"));
    ASSERT_TRUE(ada.waitForState([](const Json& state) { return lists(state, "outgoing", "Bob"); }))
        << ada.state().dump() << ada.errors().join(", ").toStdString();
    // Bob's view hears of it from the core socket, without any action of his.
    ASSERT_TRUE(bob.waitForState([](const Json& state) {
        return lists(state, "incoming", "Ada") && state["badge"] == 1;
    })) << bob.state().dump();

    bob.command(QStringLiteral("accept"));
    ASSERT_TRUE(bob.waitForState([](const Json& state) {
        return lists(state, "friends", "Ada") && state["incoming"].empty() && state["badge"] == 0;
    })) << bob.state().dump()
        << bob.errors().join(", ").toStdString();
    ASSERT_TRUE(ada.waitForState([](const Json& state) {
        return lists(state, "friends", "Bob") && state["outgoing"].empty();
    })) << ada.state().dump();
    EXPECT_TRUE(ada.errors().isEmpty()) << ada.errors().join(", ").toStdString();
    EXPECT_TRUE(bob.errors().isEmpty()) << bob.errors().join(", ").toStdString();
}
