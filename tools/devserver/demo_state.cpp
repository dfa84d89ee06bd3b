/*
 * Seeds the demo world with two users and one community, finds server records by id and picks the
 * name to show for a user. communityServerId has to match the id of a record in servers, since the
 * community is looked up through server().
 */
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

std::string displayNameOf(const DemoState& demo, const std::string& userId) {
    const Json profile = demo.profiles.value(userId, Json::object());
    // value() yields null for a missing key, so profile[key] is read only once the key is known to
    // exist. An empty display name beside the username "ada" gives "ada".
    for (const char* key : {"display_name", "username"})
        if (profile.value(key, Json()).is_string() && !profile[key].get<std::string>().empty())
            return profile[key].get<std::string>();
    return userId;
}

} // namespace belmiq::devserver
