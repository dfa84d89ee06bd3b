/*
 * Holds one session's server data: the server list, roles, members by server, own member, bans and
 * invites, along with the selected server. Services supply the data through providers, while
 * permission questions are answered on demand from the selected server, its member list and the
 * roles. A change to any of these three emits permissionsChanged, the cue to ask again.
 * forgetSession drops the lot when the session ends.
 */
#include "features/servers/providers/server_providers.h"

#include "core/api/token_manager.h"
#include "core/models/permissions.h"
#include "core/services/moderation_service.h"
#include "core/services/role_service.h"
#include "core/services/server_service.h"

#include <algorithm>

namespace belmiq {

namespace {

ServerProviders* installedProviders = nullptr;

} // namespace

ServerProviders& ServerProviders::instance() {
    // An installed instance is returned as it is, without the session tracking below.
    if (installedProviders)
        return *installedProviders;
    static ServerProviders process(ServerService::instance(), RoleService::instance());
    // The session is the token manager's: a new manager or a sign-out starts from nothing.
    static QPointer<TokenManager> session;
    TokenManager& tokens = TokenManager::instance();
    // The QPointer turns null when its manager is destroyed, so a new manager counts as new even
    // at the same address. It is also null on the first call, which is when the sign-out handler
    // gets connected.
    if (session.data() != &tokens) {
        session = &tokens;
        process.forgetSession();
        connect(&tokens, &TokenManager::authStateChanged, &process, [](AuthStatus status) {
            if (status == AuthStatus::unauthenticated)
                process.forgetSession();
        });
    }
    return process;
}

// The pointer is not owned, so the object must outlive its installation. Null brings back the
// process-wide instance.
void ServerProviders::setInstance(ServerProviders* providers) {
    installedProviders = providers;
}

ServerProviders::ServerProviders(ServerService& servers, RoleService& roles, QObject* parent)
    : ServerProviders(servers, roles, ModerationService::instance(), parent) {}

ServerProviders::ServerProviders(ServerService& servers, RoleService& roles, ModerationService& moderation,
                                 QObject* parent)
    : QObject(parent)
    , _service(servers)
    , _roleService(roles)
    , _servers(QStringLiteral("loading servers"), [&servers] { return servers.loadServers(); })
    , _roles(QStringLiteral("loading roles"), [&roles] { return roles.listRoles(); })
    , _members(QStringLiteral("loading members"),
               [&servers](const QString& serverId) { return servers.fetchMembers(serverId); })
    , _myMember(QStringLiteral("loading own member"), [&servers] { return servers.getMemberMe(); })
    , _bans(moderation)
    , _invites(moderation) {
    // Roles start as an empty list rather than no value, so replaceRole and the permission checks
    // have a list to work on before the first load.
    _roles.set({});
    connect(&_roles, &ProviderBase::changed, this, &ServerProviders::permissionsChanged);
}

void ServerProviders::setSelectedServer(std::optional<Server> server) {
    const std::optional<QString> before = _selected ? std::optional(_selected->id) : std::nullopt;
    const std::optional<QString> after = server ? std::optional(server->id) : std::nullopt;
    // Only ids are compared: selecting the same server again emits nothing and keeps the Server
    // already held.
    if (before == after)
        return;
    if (_selectedMembers)
        _selectedMembers->disconnect(this);
    _selected = std::move(server);
    // This points into `_members`, so it has to move to the new entry, or to null, before the old
    // entry is removed below.
    _selectedMembers = after ? &_members.at(*after) : nullptr;
    if (_selectedMembers)
        connect(_selectedMembers, &ProviderBase::changed, this, &ServerProviders::permissionsChanged);
    // Dropped once the selection has moved: the readers it wakes as it dies may select again.
    if (before)
        _members.remove(*before);
    emit selectedServerChanged();
    emit permissionsChanged();
}

QCoro::Task<bool> ServerProviders::createRole(QString name) {
    QPointer<ServerProviders> self(this);
    RoleService& roles = _roleService;
    const std::optional<Role> created = co_await roles.createRole(std::move(name));
    // Unlike creating an invite, this reloads the list whether or not a role came back. `self`
    // guards against destruction during the await.
    if (self)
        _roles.refresh();
    co_return created.has_value();
}

// Swaps the role into the loaded list without asking the server. An id that is not in the list
// adds nothing.
void ServerProviders::replaceRole(const Role& role) {
    if (!_roles.value())
        return;
    QList<Role> list = *_roles.value();
    for (Role& held : list)
        if (held.id == role.id)
            held = role;
    _roles.set(std::move(list));
}

void ServerProviders::setClanTag(const QString& serverId, const QString& tag) {
    if (!_servers.value())
        return;
    QList<Server> list = *_servers.value();
    // An empty tag is passed on as no value rather than as empty text.
    for (Server& server : list)
        if (server.id == serverId)
            server = server.copyWith({.clanTag = tag.isEmpty() ? std::nullopt : std::optional(tag)});
    _servers.set(std::move(list));
}

void ServerProviders::forgetSession() {
    // Clearing the selection first sets `_selectedMembers` to null, so it does not point at an
    // entry the loop removes.
    setSelectedServer(std::nullopt);
    for (const QString& serverId : _members.keys())
        _members.remove(serverId);
    _servers.invalidate();
    _myMember.invalidate();
    _bans.list().invalidate();
    _invites.list().invalidate();
    _roles.set({});
}

bool ServerProviders::currentUserOwnsSelected() const {
    const std::optional<QString> userId = TokenManager::instance().currentUserId();
    return _selected && userId && _selected->ownerId == *userId;
}

// Null without a selection, a signed-in user, a loaded member list or a row for that user. The
// result points to an element of the list, so do not hold on to it across a reload.
const Member* ServerProviders::currentMember() const {
    const std::optional<QString> userId = TokenManager::instance().currentUserId();
    if (!_selected || !userId || !_selectedMembers || !_selectedMembers->value())
        return nullptr;
    for (const Member& member : *_selectedMembers->value())
        if (member.userId == *userId)
            return &member;
    return nullptr;
}

qint64 ServerProviders::currentUserPermissions() const {
    if (currentUserOwnsSelected())
        return permission::all;
    const Member* mine = currentMember();
    // Until the member list has loaded, a user who is not the owner has no permissions at all.
    if (!mine)
        return 0;
    // Default roles are added to a copy, so their bits count for the member while the loaded list
    // stays unchanged.
    Member withDefaults = *mine;
    for (const Role& role : _roles.value().value_or(QList<Role>()))
        if (role.isDefault)
            withDefaults.roles.append(role);
    return effectiveMemberPermissions(false, &withDefaults);
}

bool ServerProviders::currentUserOutranks(const Role& role) const {
    if (currentUserOwnsSelected())
        return true;
    const Member* mine = currentMember();
    if (!mine)
        return false;
    // One higher role is enough, and equal positions do not count: a member whose top role is at 5
    // outranks a role at 4 but not another at 5. Permission bits play no part.
    return std::any_of(mine->roles.begin(), mine->roles.end(),
                       [&role](const Role& held) { return held.position > role.position; });
}

// Reloads keep what is shown until the new lists arrive, so no view drops its rows meanwhile.
void ServerProviders::memberRowsChanged(const QString& serverId) {
    membershipChanged(serverId);
    if (_myMember.hasValue())
        _myMember.refresh();
}

void ServerProviders::membershipChanged(const QString& serverId) {
    _members.refresh(serverId);
    // Bans are fetched again only if they were loaded before and the viewer's bits still allow it,
    // so a list nobody opened causes no request.
    if (_bans.list().hasValue() &&
        (currentUserPermissions() & (permission::administrator | permission::manageMembers)))
        _bans.reload();
}

} // namespace belmiq
