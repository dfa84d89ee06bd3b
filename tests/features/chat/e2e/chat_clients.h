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

} // namespace belmiq::testing
