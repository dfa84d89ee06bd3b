#pragma once

#include "core/models/member.h"
#include "core/models/role.h"
#include "core/models/server.h"
#include "core/utils/provider.h"
#include "features/servers/providers/bans_notifier.h"
#include "features/servers/providers/invites_notifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

namespace belmiq {

class ModerationService;
class RoleService;
class ServerService;

// What the community views share about the user's servers: the server list, the selected
// server, its roles, each server's members, the user's own member record on the community the
// API points at, its bans and invites, and the permission bits derived from them. A key is loaded once for
// every view that reads it, and loads again after it was invalidated.
class ServerProviders : public QObject {
    Q_OBJECT
public:
    // Over the process's services, for one session: what it held is forgotten when the session
    // ends. setInstance replaces it (not owning; nullptr restores it).
    static ServerProviders& instance();
    static void setInstance(ServerProviders* providers);

    ServerProviders(ServerService& servers, RoleService& roles, ModerationService& moderation,
                    QObject* parent = nullptr);
    // Over the process's moderation service.
    ServerProviders(ServerService& servers, RoleService& roles, QObject* parent = nullptr);

    Provider<QList<Server>>& servers() { return _servers; }
    // Empty, asking nothing, until refreshed.
    Provider<QList<Role>>& roles() { return _roles; }
    // By server id; every load asks the server again.
    ProviderFamily<QList<Member>>& members() { return _members; }
    Provider<std::optional<Member>>& myMember() { return _myMember; }
    // Of the community the API points at, as the member record.
    BansNotifier& bans() { return _bans; }
    InvitesNotifier& invites() { return _invites; }

    const std::optional<Server>& selectedServer() const { return _selected; }
    // A record with the id of the one held leaves that one in place. The members of a server
    // that is no longer selected are dropped: nothing shows them, and they load again on use.
    void setSelectedServer(std::optional<Server> server);

    // Creates the role, then reloads the list whatever the outcome; true when it was created.
    QCoro::Task<bool> createRole(QString name);
    // The listed role with the same id takes the new record's place.
    void replaceRole(const Role& role);
    // The listed servers with that id wear the tag (none when empty).
    void setClanTag(const QString& serverId, const QString& tag);

    // The signed-in user's bits on the selected server: all for the owner, else the default
    // roles' and the member's own roles' bits (all with Administrator); 0 without a member.
    qint64 currentUserPermissions() const;
    // Whether the signed-in user may edit and give the role: the owner every role, anyone else
    // only those below their own highest role, as the server allows.
    bool currentUserOutranks(const Role& role) const;

    // What the community socket's member events made stale: a role or member change (the
    // server's members and the own member record), a removal of another member or an unban
    // (the members, and the bans for a viewer who may see them).
    void memberRowsChanged(const QString& serverId);
    void membershipChanged(const QString& serverId);

    // Back to knowing nothing.
    void forgetSession();

signals:
    void selectedServerChanged();
    // The bits may differ: the selection, its members or the roles changed.
    void permissionsChanged();

private:
    // The signed-in user's row in the selected server's loaded members; none otherwise.
    const Member* currentMember() const;
    bool currentUserOwnsSelected() const;

    ServerService& _service;
    RoleService& _roleService;
    Provider<QList<Server>> _servers;
    Provider<QList<Role>> _roles;
    ProviderFamily<QList<Member>> _members;
    Provider<std::optional<Member>> _myMember;
    BansNotifier _bans;
    InvitesNotifier _invites;
    std::optional<Server> _selected;
    QPointer<Provider<QList<Member>>> _selectedMembers;
};

} // namespace belmiq
