#include "tools/devserver/demo_state.h"

namespace belmiq::devserver {

DemoState DemoState::seeded() {
    DemoState state;
    state.users = Json::array({
        {{"id", "u1"}, {"username", "ada"}, {"display_name", "Ada"}},
        {{"id", "u2"}, {"username", "brook"}, {"display_name", "Brook"}},
    });
    state.servers = Json::array({
        {{"id", "s1"}, {"name", "Demo Community"}, {"slug", "demo"}, {"owner_id", "u1"}},
    });
    state.channels = Json::array({
        {{"id", "c1"}, {"server_id", "s1"}, {"name", "general"}, {"type", "text"}, {"position", 0}},
        {{"id", "c2"}, {"server_id", "s1"}, {"name", "lounge"}, {"type", "voice"}, {"position", 1}},
    });
    state.communityServerId = QStringLiteral("s1");
    return state;
}

} // namespace belmiq::devserver
