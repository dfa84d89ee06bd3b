#pragma once

#include "core/models/role.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace belmiq {

class ApiClient;
class ApiConfig;

// The fields of a role to change; those left out stay as the server has them.
struct RoleChanges {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<qint64> permissions;
    std::optional<QString> hatId; // an empty text takes the hat off
    std::optional<qint64> position;

    bool isEmpty() const { return !name && !color && !permissions && !hatId && !position; }
    bool operator==(const RoleChanges&) const = default;
};

// The selected community's roles, who holds them, their icons, and the channels' permission
// overrides. Every operation but setRoleIcon answers its fallback on any failure.
class RoleService {
public:
    static RoleService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(RoleService* service);
    explicit RoleService(ApiConfig& endpoints);
    explicit RoleService(std::function<std::shared_ptr<ApiClient>()> community);

    QCoro::Task<QList<Role>> listRoles();
    QCoro::Task<std::optional<Role>> createRole(QString name);
    // `hatId`: given by the role editor always, an empty text for no hat.
    QCoro::Task<std::optional<Role>> updateRole(QString roleId, QString name, QString color,
                                                qint64 permissions,
                                                std::optional<QString> hatId = std::nullopt);
    // Sends only the given fields.
    QCoro::Task<std::optional<Role>> changeRole(QString roleId, RoleChanges changes);
    QCoro::Task<bool> deleteRole(QString roleId);
    QCoro::Task<bool> assignRole(QString roleId, QString userId);
    QCoro::Task<bool> removeRole(QString roleId, QString userId);
    QCoro::Task<QList<PermissionOverride>> listChannelOverrides(QString channelId);
    // The same, but none when the list could not be read (members without the right to
    // manage roles are refused it), so callers can tell a failure from no overrides.
    QCoro::Task<std::optional<QList<PermissionOverride>>> tryListChannelOverrides(QString channelId);
    // `targetType`: "role" or "member".
    QCoro::Task<std::optional<PermissionOverride>>
    setChannelOverride(QString channelId, qint64 allow, qint64 deny, QString targetId, QString targetType);
    QCoro::Task<bool> deleteChannelOverride(QString channelId, QString targetId);
    // The refusal's text (or the failure's) and no role, or no text and the changed role.
    QCoro::Task<std::pair<std::optional<QString>, std::optional<Role>>> setRoleIcon(QString roleId,
                                                                                    QString iconUrl);

private:
    QCoro::Task<bool> accepted(QString label, QCoro::Task<Json> request);

    std::function<std::shared_ptr<ApiClient>()> _community;
};

} // namespace belmiq
