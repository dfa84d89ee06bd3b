#pragma once

#include "tools/devserver/demo_state.h"

#include <QHash>
#include <QString>

#include <optional>

namespace belmiq::devserver {

// Who may join the community and how: its invites, its bans, its limit and the settings the
// community keeps itself. The members themselves are DemoState::members.
struct MembershipState {
    QHash<QString, Json> invites; // by code: {id, code, created_by, max_uses, uses, expires_at, created_at}
    QHash<QString, Json> bans;    // by user id: {id, user_id, reason, banned_by, created_at}
    std::optional<int> memberLimit;
    Json settings = {{"server_name", "Demo Community"}, {"allow_guest_join", true}, {"welcome_enabled", false}};

    int nextId = 1;

    bool allowsGuests() const { return settings.value("allow_guest_join", true); }
    QString newId(const char* prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(nextId++); }
};

} // namespace belmiq::devserver
