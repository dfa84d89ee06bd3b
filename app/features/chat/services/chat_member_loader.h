#pragma once

#include "core/utils/json.h"
#include "features/chat/models/mention_suggestion.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace belmiq {

class RoleService;
class ServerService;

// The member-derived data of a chat view, loaded through the services: the shared member
// tables (role colours, icons, overlays, mention names) and the mention suggestions that fit
// a channel.
class ChatMemberLoader {
public:
    // A member list this young is reused rather than asked for again.
    static constexpr std::chrono::seconds kMembersMaxAge{10};

    // Loads the server's members and brings ChatMemberTables up to date; a failed or empty
    // load leaves the tables as they are. True when a member's role icon changed.
    static QCoro::Task<bool> loadRoleColors(ServerService& servers, QString serverId);
    // Every suggestion in a public channel; in any other only the roles and the members whose
    // permission overrides let them view it, or every suggestion when the overrides cannot be
    // read.
    static QCoro::Task<QList<MentionSuggestion>> suggestionsForChannel(RoleService& roles, Json channel);
};

} // namespace belmiq
