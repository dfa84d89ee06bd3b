/*
 * Fills the shared member tables from the server's member list and picks the mention suggestions
 * for a channel. The suggestions are read from those tables, so they are only as current as the
 * last loadRoleColors.
 */
#include "features/chat/services/chat_member_loader.h"

#include "core/models/record_context.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"
#include "features/chat/services/member_tables.h"

namespace belmiq {

QCoro::Task<bool> ChatMemberLoader::loadRoleColors(ServerService& servers, QString serverId) {
    // The address is read before the await, so the members go into the table of the community they
    // were asked for, even if the viewer switches meanwhile.
    const QString baseUrl = RecordContext::instance().communityBaseUrl();
    QCoro::Task<QList<Member>> loading = servers.loadMembers(serverId, kMembersMaxAge);
    const QList<Member> members = co_await std::move(loading);
    ChatMemberTables& tables = ChatMemberTables::of(baseUrl);
    if (members.isEmpty()) {
        tables.forgetMembers();
        co_return false;
    }
    const bool iconsChanged = ChatMemberTables::refreshRoleIcons(members);
    tables.update(members);
    co_return iconsChanged;
}

QCoro::Task<QList<MentionSuggestion>> ChatMemberLoader::suggestionsForChannel(RoleService& roles, Json channel) {
    const ChatMemberTables& tables = ChatMemberTables::current();
    const auto visibility = channel.find("visibility");
    // A channel whose visibility is missing or not a string counts as public and needs no request.
    const bool isPublic = visibility == channel.end() || !visibility->is_string() || *visibility == "public";
    if (isPublic)
        co_return tables.allSuggestions();
    const auto id = channel.find("id");
    const QString channelId = id != channel.end() && id->is_string() ? jsonToQString(*id) : QString();
    QCoro::Task<std::optional<QList<PermissionOverride>>> listing = roles.tryListChannelOverrides(channelId);
    // No value means the overrides could not be read; an empty list is a real answer and still
    // goes through visibleWith.
    const std::optional<QList<PermissionOverride>> overrides = co_await std::move(listing);
    // Most members may not read the overrides: then nobody is left out.
    if (!overrides)
        co_return tables.allSuggestions();
    co_return tables.visibleWith(*overrides);
}

} // namespace belmiq
