#include "tools/devserver/demo_state.h"

#include <utility>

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
    state.communityServerId = QStringLiteral("s1");
    return state;
}

Json* DemoState::server(const QString& id) {
    return const_cast<Json*>(std::as_const(*this).server(id));
}

const Json* DemoState::server(const QString& id) const {
    for (const Json& record : servers)
        if (record.is_object() && record.value("id", "") == id.toStdString())
            return &record;
    return nullptr;
}

} // namespace belmiq::devserver
