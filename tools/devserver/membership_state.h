#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace belmiq::devserver {

// Who may join the community and how: its invites, its bans, its limit and the settings the
// community keeps itself. The members themselves are DemoState::members.
struct MembershipState {
    QHash<QString, Json> invites; // by code: {code, created_by, expires_at, uses}
    QSet<QString> banned;         // user ids
    std::optional<int> memberLimit;
    Json settings = {{"server_name", "Demo Community"}, {"allow_guest_join", true}, {"welcome_enabled", false}};

    bool allowsGuests() const { return settings.value("allow_guest_join", true); }
};

} // namespace belmiq::devserver
