/*
 * Adds a public text channel to a devserver's community, for tests that need one to open.
 */
#pragma once

#include "tools/devserver/dev_server.h"

namespace belmiq::testing {

// The public text channel "general" the two-client tests open.
inline void addGeneralChannel(devserver::DevServer& server) {
    // The entry is appended without a look at what is there, so a second call leaves two channels
    // with the same id.
    server.community().channels.channels.push_back({{"id", "general"},
                                                    {"name", "general"},
                                                    {"type", "text"},
                                                    {"visibility", "public"},
                                                    {"position", 0},
                                                    {"topic", ""}});
}

} // namespace belmiq::testing
