#pragma once

#include "core/utils/json.h"
#include "tests/support/driver_process.h"
#include "tests/support/signed_in_client.h"
#include "tools/devserver/dev_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace belmiq::testing {

// The devserver's community, served on a loopback port of its own as the server every account
// finds on its rail, with the public text channel "general".
inline void openGeneralChannel(devserver::DevServer& server) {
    ASSERT_TRUE(server.openDemoCommunity());
    server.community().channels.channels.push_back({{"id", "general"},
                                                    {"name", "general"},
                                                    {"type", "text"},
                                                    {"visibility", "public"},
                                                    {"position", 0},
                                                    {"topic", ""}});
}

// The community's tile on the rail, then "general" in the channel column; true once its chat
// shows the channel loaded.
inline bool openGeneral(DriverProcess& client) {
    client.command(QStringLiteral("click server-tile-") + devserver::DemoState::seeded().communityServerId);
    client.command(QStringLiteral("click-row channel_list_rows general"));
    return client.waitForState([](const Json& state) {
        return state["chat"].is_object() &&
               (state["chat"]["empty"] == true || !state["chat"]["messages"].empty());
    });
}

// The message rows the client shows.
inline const Json& shownMessages(const Json& state) {
    static const Json none = Json::array();
    return state["chat"].is_object() ? state["chat"]["messages"] : none;
}

// The shown message that reads `text`, null for none.
inline Json messageReading(const Json& state, const std::string& text) {
    for (const Json& message : shownMessages(state))
        if (message["text"] == text)
            return message;
    return nullptr;
}

inline std::string errorsOf(const DriverProcess& client) {
    return client.errors().join(QStringLiteral("; ")).toStdString();
}

// Ada and Bob signed in, each with "general" open; neither may report an error.
class GeneralChannelTest : public ::testing::Test {
protected:
    // Fields of Ada's profile from the start (the devserver listens and serves the community).
    virtual Json adaProfile() { return Json::object(); }
    // What Bob's client starts with on top of this process's environment.
    virtual QStringList bobEnvironment() { return {}; }

    void SetUp() override {
        ASSERT_TRUE(server.listen());
        openGeneralChannel(server);
        ada = launchSignedIn(server, QStringLiteral("ada"), QStringLiteral("Ada"), {}, adaProfile());
        bob = launchSignedIn(server, QStringLiteral("bob"), QStringLiteral("Bob"), bobEnvironment());
        ASSERT_TRUE(ada->ready()) << ada->log().toStdString();
        ASSERT_TRUE(bob->ready()) << bob->log().toStdString();
        ASSERT_NE(ada->userId(), bob->userId());
        ASSERT_TRUE(openGeneral(*ada)) << ada->state().dump() << errorsOf(*ada);
        ASSERT_TRUE(openGeneral(*bob)) << bob->state().dump() << errorsOf(*bob);
    }

    void TearDown() override {
        EXPECT_EQ(errorsOf(*ada), "");
        EXPECT_EQ(errorsOf(*bob), "");
    }

    devserver::DevServer server;
    std::unique_ptr<DriverProcess> ada;
    std::unique_ptr<DriverProcess> bob;
};

} // namespace belmiq::testing
