#include "core/services/server_service.h"

#include "core/analytics/analytics.h"
#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/services/bot_service.h"
#include "core/services/guarded_request.h"
#include "core/services/profile_service.h"
#include "core/services/request_path.h"
#include "core/services/rivovur_server_store.h"
#include "core/services/rivovur_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"

#include <QUrl>

namespace belmiq {

namespace {

ServerService* installedService = nullptr;

// Nothing in the host may add a port, a path or a query to the lookup's address.
bool isBareHost(const QString& host) {
    QUrl url;
    url.setHost(host, QUrl::StrictMode);
    return !host.isEmpty() && url.isValid() && url.host() == host;
}

ServerService& processService() {
    static ServerService service(ServerService::clientsOf(ApiConfig::instance()));
    return service;
}

QString serverRecordPath(const QString& serverId) {
    return QStringLiteral("/servers/") + pathSegment(serverId);
}

QString serverListEntryPath(const QString& serverId) {
    return QStringLiteral("/me/servers/") + pathSegment(serverId);
}

void reportServerJoined(const QString& serverId, const QString& source) {
    spawn(Analytics::serverJoined(serverId, source), nullptr, QStringLiteral("reporting a server join"));
}

bool isConflict(const ApiException& error) {
    return error.status == 409;
}

} // namespace

ServerService& ServerService::instance() {
    return installedService ? *installedService : processService();
}

void ServerService::setInstance(ServerService* service) {
    installedService = service;
}

ServerService::Clients ServerService::clientsOf(ApiConfig& endpoints) {
    return {
        [&endpoints](const QString& baseUrl) { return endpoints.apiClientFor(baseUrl); },
        [&endpoints] { return endpoints.coreApi(); },
        [&endpoints] { return endpoints.communityApi(); },
        [&endpoints] { return endpoints.communityServerUrl(); },
        [&endpoints] { return endpoints.currentCommunityBaseUrl(); },
    };
}

ServerService::ServerService(Clients clients) : _clients(std::move(clients)) {}

std::shared_ptr<ApiClient> ServerService::core() const {
    std::shared_ptr<ApiClient> client = _clients.core();
    if (!client)
        throw NetworkException(QStringLiteral("the core API is not set up"));
    return client;
}

QList<Server> ServerService::parseServerList(const Json& answer) {
    QList<Server> servers;
    for (const Json& element : JsonReader(answer).array("servers")) {
        const auto server = element.is_object() ? element.find("server") : element.end();
        if (!element.is_object() || server == element.end() || !server->is_object())
            throw JsonFormatError("a server list element has no server object");
        Json record = *server;
        for (const char* key : {"position", "last_channel_id", "joined_at"})
            record[key] = element.value(key, Json());
        servers.append(Server::fromJson(record));
    }
    return servers;
}

QCoro::Task<QList<Server>> ServerService::loadServers() {
    if (AppModeController::isRivovur())
        co_return RivovurServerStore::instance().servers();
    try {
        auto loading = core()->get(QStringLiteral("/me/servers"));
        const Json answer = co_await loading;
        co_return parseServerList(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("loadServers"), std::current_exception(), false);
    }
    co_return QList<Server>();
}

QCoro::Task<std::optional<QList<Server>>> ServerService::reorderServers(QStringList serverIds) {
    if (serverIds.isEmpty())
        co_return QList<Server>();
    try {
        Json ids = Json::array();
        for (const QString& id : serverIds)
            ids.push_back(id);
        auto reordering = core()->put(QStringLiteral("/me/servers/reorder"), Json{{"server_ids", std::move(ids)}});
        const Json answer = co_await reordering;
        co_return parseServerList(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("reorderServers"), std::current_exception(), false);
    }
    co_return std::nullopt;
}

QCoro::Task<ServerFetch> ServerService::getServerResult(QString serverId) {
    if (AppModeController::isRivovur()) {
        const std::optional<RivovurBookmark> bookmark = RivovurServerStore::instance().byServerId(serverId);
        if (bookmark)
            co_return ServerFetch{bookmark->toServer()};
        co_return ServerFetch{std::nullopt, false, true};
    }
    try {
        auto fetching = core()->get(serverRecordPath(serverId));
        const Json answer = co_await fetching;
        co_return ServerFetch{Server::fromJson(answer)};
    } catch (const ApiException& error) {
        if (error.status == 404)
            co_return ServerFetch{std::nullopt, true, false};
        debugPrint(QStringLiteral("API error in getServer: %1 %2").arg(error.status).arg(error.error));
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in getServer: ") + errorText(error));
    }
    co_return ServerFetch{std::nullopt, false, true};
}

QCoro::Task<std::optional<Server>> ServerService::getServer(QString serverId) {
    auto fetching = getServerResult(std::move(serverId));
    const ServerFetch fetch = co_await fetching;
    co_return fetch.server;
}

QCoro::Task<> ServerService::addToServerList(QString serverId) {
    try {
        auto adding = core()->post(serverListEntryPath(serverId));
        co_await adding;
    } catch (const ApiException& error) {
        if (!isConflict(error))
            throw;
    }
}

QCoro::Task<JoinResult> ServerService::joinServer(QString code) {
    std::optional<QString> serverId;
    std::optional<QString> apiUrl;
    std::optional<QString> name;
    try {
        auto lookup = core()->get(QStringLiteral("/invites/") + pathSegment(code));
        const Json invite = co_await lookup;
        const JsonReader reader(invite);
        serverId = reader.optText("server_id");
        apiUrl = reader.optText("api_url");
        name = reader.optText("name");
    } catch (const ApiException& error) {
        if (error.status == 404)
            co_return JoinInviteInvalid{};
        co_return joinResultFromApiException(error);
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in joinServer: ") + error.toString());
        co_return JoinFailed{};
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in joinServer: ") + errorText(error));
        co_return JoinFailed{};
    }
    if (!serverId || !apiUrl)
        co_return JoinInviteInvalid{};
    auto joining = joinServerWithParams(*apiUrl, code, *serverId, QStringLiteral("invite_code"));
    const JoinResult result = co_await joining;
    if (std::holds_alternative<JoinOk>(result))
        co_return JoinOk{serverId, name};
    co_return result;
}

QCoro::Task<> ServerService::joinCommunityAndList(QString apiUrl, QString code, QString serverId, QString source) {
    try {
        auto joining = _clients.community(apiUrl)->post(QStringLiteral("/members/join"), Json{{"code", code}});
        co_await joining;
    } catch (const ApiException& error) {
        // A member already: the join ends here, as a success.
        if (isConflict(error))
            co_return;
        throw;
    }
    auto listing = addToServerList(serverId);
    co_await listing;
    reportServerJoined(serverId, source);
}

QCoro::Task<JoinResult> ServerService::joinServerWithParams(QString apiUrl, QString code, QString serverId,
                                                            QString source) {
    try {
        auto joining = joinCommunityAndList(apiUrl, code, serverId, source);
        co_await joining;
        co_return JoinOk{serverId, std::nullopt};
    } catch (const ApiException& error) {
        co_return joinResultFromApiException(error);
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in joinServerWithParams: ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error in joinServerWithParams: ") + errorText(error));
    }
    co_return JoinFailed{};
}

QCoro::Task<JoinResult> ServerService::joinPublicServer(QString apiUrl, QString serverId) {
    try {
        auto joining = joinCommunityAndList(apiUrl, QString(), serverId, QStringLiteral("discovery"));
        co_await joining;
        co_return JoinOk{};
    } catch (const ApiException& error) {
        const JoinResult result = joinResultFromApiException(error);
        if (std::holds_alternative<JoinFailed>(result))
            debugPrint(QStringLiteral("Error joining public server: ") + error.toString());
        co_return result;
    } catch (const NetworkException& error) {
        debugPrint(QStringLiteral("Network error in joinPublicServer: ") + error.toString());
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error joining public server: ") + errorText(error));
    }
    co_return JoinFailed{};
}

QCoro::Task<std::optional<QString>> ServerService::joinBySlug(QString slug) {
    auto previewing = fetchSlugPreview(slug);
    const std::optional<Json> preview = co_await previewing;
    if (!preview)
        co_return std::nullopt;
    const JsonReader reader(*preview);
    const QString serverId = reader.optText("server_id").value_or(QString());
    const QString apiUrl = reader.optText("api_url").value_or(QString());
    if (serverId.isEmpty())
        co_return std::nullopt;
    if (!apiUrl.isEmpty() && !isPendingServerPlaceholder(apiUrl)) {
        try {
            auto joining = _clients.community(apiUrl)->post(QStringLiteral("/members/join"), Json{{"code", ""}});
            co_await joining;
        } catch (const ApiException& error) {
            // A member of the community already: the list entry may still be missing.
            if (!isConflict(error))
                throw;
        }
    }
    auto listing = addToServerList(serverId);
    co_await listing;
    reportServerJoined(serverId, QStringLiteral("link"));
    co_return serverId;
}

QCoro::Task<std::optional<Json>> ServerService::fetchSlugPreview(QString slug) {
    std::optional<Json> preview;
    try {
        auto fetching = core()->get(QStringLiteral("/j/") + pathSegment(slug));
        const Json answer = co_await fetching;
        if (answer.is_object())
            preview = answer;
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("fetchSlugPreview"), std::current_exception(), false);
    }
    if (preview)
        _superchargedSlugs.insert(slug.toLower(), isZorizezererdPreview(preview));
    co_return preview;
}

bool ServerService::isZorizezererdPreview(const std::optional<Json>& preview) {
    if (!preview || !preview->is_object())
        return false;
    return preview->value("supercharged", Json()) == Json(true) || preview->value("indexable", Json()) == Json(true);
}

std::optional<bool> ServerService::knownZorizezererd(const QString& slug) const {
    const auto it = _superchargedSlugs.constFind(slug.toLower());
    if (it == _superchargedSlugs.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<bool> ServerService::leaveServer(QString serverId) {
    if (AppModeController::isRivovur()) {
        auto forgetting = forgetRivovurServer(serverId);
        co_await forgetting;
        co_return true;
    }
    auto dropping = deleteCommunityMembership(serverId);
    const bool dropped = co_await dropping;
    try {
        auto removing = core()->remove(serverListEntryPath(serverId));
        co_await removing;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error removing server from core: ") + errorText(error));
        co_return false;
    }
    co_return dropped;
}

// The record goes first: a deletion the core server refuses leaves the user a member.
QCoro::Task<bool> ServerService::deleteServer(QString serverId) {
    if (AppModeController::isRivovur()) {
        auto forgetting = forgetRivovurServer(serverId);
        co_await forgetting;
        co_return true;
    }
    auto fetching = getServer(serverId);
    const std::optional<Server> server = co_await fetching;
    try {
        auto removing = core()->remove(serverRecordPath(serverId));
        co_await removing;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error deleting server: ") + errorText(error));
        co_return false;
    }
    auto leaving = leaveCommunity(server ? server->apiUrl : QString());
    co_return co_await leaving;
}

QCoro::Task<bool> ServerService::deleteCommunityMembership(QString serverId) {
    auto fetching = getServer(serverId);
    const std::optional<Server> server = co_await fetching;
    auto leaving = leaveCommunity(server ? server->apiUrl : QString());
    co_return co_await leaving;
}

QCoro::Task<bool> ServerService::leaveCommunity(QString apiUrl) {
    try {
        if (!apiUrl.isEmpty() && !isPendingServerPlaceholder(apiUrl)) {
            auto leaving = _clients.community(apiUrl)->remove(QStringLiteral("/members/me"));
            co_await leaving;
        }
        co_return true;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("Error leaving community server: ") + errorText(error));
    }
    co_return false;
}

QCoro::Task<> ServerService::forgetRivovurServer(QString serverId) {
    const std::optional<RivovurBookmark> bookmark = RivovurServerStore::instance().byServerId(serverId);
    if (!bookmark)
        co_return;
    auto forgetting = forgetRivovurServerByUrl(bookmark->url);
    co_await forgetting;
}

QCoro::Task<> ServerService::forgetRivovurServerByUrl(QString serverUrl) {
    RivovurServerStore::instance().remove(serverUrl);
    auto purging = RivovurService::purgeRivovurServerState(serverUrl);
    co_await purging;
}

QCoro::Task<std::optional<QString>> ServerService::resolveSubdomainSlug(QString host) {
    const QString key = host.toLower();
    std::shared_ptr<SlugLookup> lookup = _slugLookups.value(key);
    if (!lookup) {
        lookup = shareTask(lookUpSlug(key));
        _slugLookups.insert(key, lookup);
    }
    auto waiting = SlugLookup::wait(lookup);
    const std::optional<QString> slug = co_await waiting;
    // A host that gave no slug is asked again next time: the server may be set up by then.
    if (!slug && _slugLookups.value(key) == lookup)
        _slugLookups.remove(key);
    co_return slug;
}

QCoro::Task<std::optional<QString>> ServerService::lookUpSlug(QString host) {
    if (!isBareHost(host))
        co_return std::nullopt;
    auto lookup = getServerInfoFromHostname(QStringLiteral("https://") + host);
    const std::optional<Server> server = co_await lookup;
    if (!server || server->slug.isEmpty() || QUrl(server->apiUrl).host().toLower() != host)
        co_return std::nullopt;
    co_return server->slug;
}

} // namespace belmiq
