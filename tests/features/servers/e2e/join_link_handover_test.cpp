#include "core/utils/json.h"
#include "tests/features/chat/e2e/chat_clients.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <algorithm>
#include <gtest/gtest.h>

using belmiq::Json;
using belmiq::testing::errorsOf;

namespace {

// A user runs the app and opens a join link in the browser, which launches the app again: that
// later launch hands the link to the running app and ends; the running app shows the server's
// preview, and its join button joins and opens the server.
TEST(JoinLinkHandoverTest, e2eALinkOpenedByASecondInstanceIsShownAndJoinedByTheFirst) {
    belmiq::devserver::DevServer server;
    ASSERT_TRUE(server.listen());
    server.state().servers.push_back({{"id", "cave-1"},
                                      {"name", "The Cave"},
                                      {"slug", "cave"},
                                      {"api_url", server.url().toString().toStdString()},
                                      {"is_public", true},
                                      {"member_count", 4},
                                      {"online", true}});
    auto ada = belmiq::testing::signedInClient(server, QStringLiteral("ada"), QStringLiteral("Ada"));
    ASSERT_FALSE(HasFailure());

    ada->command("launch belmiq://j/cave");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        const Json join = state["servers"].is_object() ? state["servers"]["join"] : Json();
        return join.is_object() && join["loading"] == false && join["enabled"] == true;
    })) << ada->state().dump()
        << errorsOf(*ada);
    const Json& texts = ada->state()["servers"]["join"]["texts"];
    EXPECT_NE(std::find(texts.begin(), texts.end(), Json("The Cave")), texts.end()) << texts.dump();

    ada->command("click join_main_button");
    ASSERT_TRUE(ada->waitForState([](const Json& state) {
        return state["servers"].is_object() && state["servers"]["join"].is_null() &&
               state["servers"]["server"] == "The Cave";
    })) << ada->state().dump()
        << errorsOf(*ada);
    bool listed = false;
    for (const Json& entry : server.state().serverLists[ada->userId().toStdString()])
        listed = listed || entry.value("server_id", "") == "cave-1";
    EXPECT_TRUE(listed);
    EXPECT_EQ(errorsOf(*ada), "") << "the later launch handed the link over and ended";
}

} // namespace
