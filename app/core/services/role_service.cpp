#include "core/services/role_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"
#include "core/utils/debug_print.h"

namespace belmiq {

namespace {

RoleService* installedRoleService = nullptr;

QString rolePath(const QString& roleId) {
    return QStringLiteral("/roles/") + pathSegment(roleId);
}

QString memberRolePath(const QString& userId, const QString& roleId) {
    return QStringLiteral("/members/") + pathSegment(userId) + QStringLiteral("/roles/") +
           pathSegment(roleId);
}

QString overridesPath(const QString& channelId) {
    return QStringLiteral("/channels/") + pathSegment(channelId) + QStringLiteral("/overrides");
}

std::optional<Role> roleOfAnswer(const Json& answer) {
    return Role::fromJson(answer);
}

} // namespace

RoleService& RoleService::instance() {
    if (installedRoleService)
        return *installedRoleService;
    static RoleService process(ApiConfig::instance());
    return process;
}

void RoleService::setInstance(RoleService* service) {
    installedRoleService = service;
}

RoleService::RoleService(ApiConfig& endpoints)
    : RoleService([&endpoints] { return endpoints.communityApi(); }) {}

RoleService::RoleService(std::function<std::shared_ptr<ApiClient>()> community)
    : _community(std::move(community)) {}

QCoro::Task<bool> RoleService::accepted(QString label, QCoro::Task<Json> request) {
    auto waiting = guardedRequest(std::move(label), false, std::move(request), &acceptedAnswer);
    co_return co_await waiting;
}

QCoro::Task<QList<Role>> RoleService::listRoles() {
    auto listing = guardedRequest(
        QStringLiteral("listRoles"), QList<Role>(), _community()->get(QStringLiteral("/roles")),
        [](const Json& answer) { return JsonReader(answer).list<Role>("roles", &Role::fromJson); });
    co_return co_await listing;
}

QCoro::Task<std::optional<Role>> RoleService::createRole(QString name) {
    auto creating = guardedRequest(
        QStringLiteral("createRole"), std::optional<Role>(),
        _community()->post(QStringLiteral("/roles"), Json{{"name", name}, {"color", ""}}), &roleOfAnswer);
    co_return co_await creating;
}

QCoro::Task<std::optional<Role>> RoleService::updateRole(QString roleId, QString name, QString color,
                                                         qint64 permissions, std::optional<QString> hatId) {
    RoleChanges changes;
    changes.name = std::move(name);
    changes.color = std::move(color);
    changes.permissions = permissions;
    changes.hatId = std::move(hatId);
    return changeRole(std::move(roleId), std::move(changes));
}

QCoro::Task<std::optional<Role>> RoleService::changeRole(QString roleId, RoleChanges changes) {
    Json body = Json::object();
    if (changes.name)
        body["name"] = *changes.name;
    if (changes.color)
        body["color"] = *changes.color;
    if (changes.permissions)
        body["permissions"] = *changes.permissions;
    if (changes.hatId)
        body["hat_id"] = *changes.hatId;
    if (changes.position)
        body["position"] = *changes.position;
    auto updating = guardedRequest(QStringLiteral("updateRole"), std::optional<Role>(),
                                   _community()->patch(rolePath(roleId), std::move(body)), &roleOfAnswer);
    co_return co_await updating;
}

QCoro::Task<bool> RoleService::deleteRole(QString roleId) {
    return accepted(QStringLiteral("deleteRole"), _community()->remove(rolePath(roleId)));
}

QCoro::Task<bool> RoleService::assignRole(QString roleId, QString userId) {
    return accepted(QStringLiteral("assignRole"), _community()->put(memberRolePath(userId, roleId)));
}

QCoro::Task<bool> RoleService::removeRole(QString roleId, QString userId) {
    return accepted(QStringLiteral("removeRole"), _community()->remove(memberRolePath(userId, roleId)));
}

QCoro::Task<QList<PermissionOverride>> RoleService::listChannelOverrides(QString channelId) {
    auto listing = tryListChannelOverrides(std::move(channelId));
    const std::optional<QList<PermissionOverride>> overrides = co_await listing;
    co_return overrides.value_or(QList<PermissionOverride>());
}

QCoro::Task<std::optional<QList<PermissionOverride>>>
RoleService::tryListChannelOverrides(QString channelId) {
    auto listing =
        guardedRequest(QStringLiteral("listChannelOverrides"), std::optional<QList<PermissionOverride>>(),
                       _community()->get(overridesPath(channelId)), [](const Json& answer) {
                           return std::optional(JsonReader(answer).list<PermissionOverride>(
                               "overrides", &PermissionOverride::fromJson));
                       });
    co_return co_await listing;
}

QCoro::Task<std::optional<PermissionOverride>> RoleService::setChannelOverride(QString channelId,
                                                                               qint64 allow, qint64 deny,
                                                                               QString targetId,
                                                                               QString targetType) {
    auto setting = guardedRequest(
        QStringLiteral("setChannelOverride"), std::optional<PermissionOverride>(),
        _community()->put(
            overridesPath(channelId),
            Json{{"target_type", targetType}, {"target_id", targetId}, {"allow", allow}, {"deny", deny}}),
        [](const Json& answer) { return std::optional(PermissionOverride::fromJson(answer)); });
    co_return co_await setting;
}

QCoro::Task<bool> RoleService::deleteChannelOverride(QString channelId, QString targetId) {
    return accepted(
        QStringLiteral("deleteChannelOverride"),
        _community()->remove(overridesPath(channelId) + QLatin1Char('/') + pathSegment(targetId)));
}

QCoro::Task<std::pair<std::optional<QString>, std::optional<Role>>>
RoleService::setRoleIcon(QString roleId, QString iconUrl) {
    try {
        auto changing = _community()->patch(rolePath(roleId), Json{{"icon_url", iconUrl}});
        const Json answer = co_await changing;
        co_return std::pair{std::optional<QString>(), std::optional(Role::fromJson(answer))};
    } catch (const ApiException& error) {
        const QString text = error.error.isEmpty() ? QStringLiteral("Request failed") : error.error;
        co_return std::pair{std::optional(text), std::optional<Role>()};
    } catch (const NetworkException& error) {
        co_return std::pair{std::optional(error.toString()), std::optional<Role>()};
    } catch (const std::exception& error) {
        co_return std::pair{std::optional(errorText(error)), std::optional<Role>()};
    }
}

} // namespace belmiq
