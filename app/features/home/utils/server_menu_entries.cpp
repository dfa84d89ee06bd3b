/*
 * Decides which rows the server menu has and what its last row says. The server, user and
 * permission bits are first boiled down to a ServerMenuFacts, and the two key functions read
 * nothing else. They return keys, not translated text.
 */
#include "features/home/utils/server_menu_entries.h"

#include "core/api/api_config.h"

namespace belmiq {

ServerMenuFacts serverMenuFactsOf(const Server& server, const std::optional<QString>& userId,
                                  qint64 permissions, bool selfHosted) {
    ServerMenuFacts facts;
    facts.owner = userId && !userId->isEmpty() && server.ownerId == *userId;
    // The owner passes whatever the bits say; for others one matching bit is enough. With
    // permissions 0x1000, mayInvite holds, while 0x1000 & 0x840 is 0 and mayManage does not.
    facts.mayManage =
        facts.owner || (permissions & (server_bits::administrator | server_bits::manageServer)) != 0;
    facts.mayInvite =
        facts.owner || (permissions & (server_bits::administrator | server_bits::createInvite)) != 0;
    facts.apiUrl = server.apiUrl;
    facts.pending = isPendingServerPlaceholder(server.apiUrl);
    facts.selfHosted = selfHosted;
    return facts;
}

QStringList serverMenuEntryKeys(const ServerMenuFacts& facts) {
    QStringList keys;
    if (facts.owner && facts.pending)
        keys << QStringLiteral("server_menu_pending_warning");
    keys << QStringLiteral("server_menu_profile") << QStringLiteral("server_menu_members");
    if (facts.mayInvite)
        keys << QStringLiteral("server_menu_invite");
    if (!facts.selfHosted && !facts.pending)
        keys << QStringLiteral("server_menu_sparks");
    if (facts.mayManage)
        keys << QStringLiteral("server_menu_settings");
    if (!facts.pending)
        keys << QStringLiteral("server_menu_mark_read");
    keys << QStringLiteral("server_menu_notifications") << QStringLiteral("server_menu_leave");
    return keys;
}

// Self-hosted is tested first, so even an owner gets the forget text there.
QString serverMenuLeaveKey(const ServerMenuFacts& facts) {
    if (facts.selfHosted)
        return QStringLiteral("rivovur_forget_server");
    return facts.owner ? QStringLiteral("delete_server_on_leave_title") : QStringLiteral("leave_server");
}

} // namespace belmiq
