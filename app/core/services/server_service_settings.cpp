// ServerService: creating servers, their public record and settings, invites and the directory.
#include "core/services/server_service.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/token_manager.h"
#include "core/services/guarded_request.h"
#include "core/services/request_path.h"

namespace belmiq {

namespace {

// Serves more than PATCH: the moderation request appends to this path, and
// getServerInfoFromHostname reads the record from it.
QString serverPatchPath(const QString& serverId) {
    return QStringLiteral("/servers/") + pathSegment(serverId);
}

// None becomes null, but a given empty text stays an empty text, so the two remain distinct in the
// request.
Json optionalText(const std::optional<QString>& text) {
    return text ? Json(*text) : Json();
}

// None gives null while a given empty list gives an empty array. Two tags "a" and "b" give an
// array of those two texts in the same order.
Json textListOrNull(const std::optional<QStringList>& texts) {
    if (!texts)
        return nullptr;
    Json list = Json::array();
    for (const QString& text : *texts)
        list.push_back(text);
    return list;
}

// The status 500 is made here, not received: the request itself succeeded but its answer cannot be
// used. Callers can so handle a malformed answer like any other ApiException.
ApiException invalidServerResponse() {
    return ApiException(500, QStringLiteral("invalid server response"));
}

QList<Server> serversOfAnswer(const Json& answer) {
    return JsonReader(answer).list<Server>("servers", &Server::fromJson);
}

} // namespace

// Shared by both ways of creating a server. Errors are not caught, so a refused request, an
// unusable answer or a failed list entry all reach the caller as exceptions.
QCoro::Task<Json> ServerService::registerServer(Json body, bool needsToken) {
    auto creating = core()->post(QStringLiteral("/servers"), std::move(body));
    const Json answer = co_await creating;
    // The lookup is made only in an object; any other kind of answer takes the end iterator and
    // fails the check below.
    const auto server = answer.is_object() ? answer.find("server") : answer.end();
    // This check must come before the list entry and before callers index the answer. Reading a
    // missing key of a const Json with [] is not allowed, so "id" is proven here for the next
    // step, and "server" and "token" for createServer.
    if (server == answer.end() || !server->is_object() || !server->contains("id") ||
        (needsToken && !JsonReader(answer).optText("token")))
        throw invalidServerResponse();
    auto listing = addToServerList(jsonToQString((*server)["id"]));
    co_await listing;
    co_return answer;
}

QCoro::Task<Json> ServerService::createServer(QString name, bool isPublic) {
    // Read before anything is sent, so a signed-out user creates nothing. The id is also kept
    // across the waits, so the returned owner is the user who began the call, even if the sign-in
    // changes meanwhile.
    const std::optional<QString> ownerId = TokenManager::instance().currentUserId();
    if (!ownerId)
        throw ApiException(401, QStringLiteral("not authenticated"));
    auto registering = registerServer({{"name", name}, {"api_url", ""}, {"is_public", isPublic}}, true);
    const Json answer = co_await registering;
    // A server that will run as the configured community gets its first channels right away.
    if (_clients.configuredCommunityUrl().isEmpty()) {
        const std::shared_ptr<ApiClient> community = _clients.selected();
        auto general = community->post(QStringLiteral("/channels"), Json{{"name", "general"}, {"type", "text"}});
        co_await general;
        auto voice = community->post(QStringLiteral("/channels"), Json{{"name", "Voice"}, {"type", "voice"}});
        co_await voice;
    }
    co_return Json{{"server", answer["server"]}, {"token", answer["token"]}, {"owner_user_id", *ownerId}, {"api_url", ""}};
}

// No token is demanded, since the result does not carry one; an answer with a server object and
// its id is enough.
QCoro::Task<Json> ServerService::createFreeTierServer(QString name, bool isPublic) {
    auto registering = registerServer({{"name", name}, {"tier", "free"}, {"is_public", isPublic}}, false);
    const Json answer = co_await registering;
    const Json& server = answer["server"];
    const auto apiUrl = server.find("api_url");
    // A missing or null address becomes empty text, so "api_url" is present in the result in each
    // case.
    co_return Json{{"server", server},
                   {"api_url", apiUrl == server.end() || apiUrl->is_null() ? QString() : jsonTextForm(*apiUrl)}};
}

QCoro::Task<std::optional<FreeTierQuota>> ServerService::loadFreeTierQuota() {
    try {
        auto asking = core()->get(QStringLiteral("/me/server-quota"));
        const Json answer = co_await asking;
        // An answer that is not an object, or has no "free" object, ends in none just like a
        // failed request, but without a log entry.
        const Json free = answer.is_object() ? answer.value("free", Json()) : Json();
        if (!free.is_object())
            co_return std::nullopt;
        const JsonReader reader(free);
        FreeTierQuota quota;
        quota.used = reader.optInteger("used").value_or(0);
        quota.max = reader.optInteger("max").value_or(0);
        // Only a JSON true counts; a number, a text or a missing value gives false. The flag is
        // not worked out from the counts: used 1 and max 3 without "can_create" still gives
        // canCreate false.
        const Json canCreate = free.value("can_create", Json());
        quota.canCreate = canCreate.is_boolean() && canCreate.get<bool>();
        co_return quota;
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("loadFreeTierQuota"), std::current_exception(), false);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Server>> ServerService::updateServer(QString serverId, ServerUpdate update) {
    // An update with only the name "A" sends that name, null for description, tags and category,
    // and no key at all for icon, banner and visibility. A new field must be put in one of these
    // two groups, since null and a missing key are different requests.
    Json body = {{"name", optionalText(update.name)}, {"description", optionalText(update.description)}};
    if (update.iconUrl)
        body["icon_url"] = *update.iconUrl;
    if (update.bannerUrl)
        body["banner_url"] = *update.bannerUrl;
    if (update.isPublic)
        body["is_public"] = *update.isPublic;
    body["tags"] = textListOrNull(update.tags);
    body["category"] = optionalText(update.category);
    try {
        auto updating = core()->patch(serverPatchPath(serverId), std::move(body));
        const Json answer = co_await updating;
        co_return Server::fromJson(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("updateServer"), std::current_exception(), false);
    }
    co_return std::nullopt;
}

// Nothing is caught here, which is what lets updateSlugStrict and setClanTag pass the reason of a
// refusal on to their caller.
QCoro::Task<Server> ServerService::patchServerStrict(QString serverId, Json body) {
    auto patching = core()->patch(serverPatchPath(serverId), std::move(body));
    const Json answer = co_await patching;
    // Accepts both forms of answer: the record wrapped in "server", or the bare record when that
    // key is missing or holds no object.
    const auto server = answer.find("server");
    co_return Server::fromJson(server != answer.end() && server->is_object() ? *server : answer);
}

// Not a coroutine itself: it hands back the task of patchServerStrict, which takes its arguments
// by value and so does not depend on this call's parameters.
QCoro::Task<Server> ServerService::updateSlugStrict(QString serverId, QString slug) {
    return patchServerStrict(std::move(serverId), Json{{"slug", slug}});
}

QCoro::Task<Server> ServerService::setClanTag(QString serverId, QString clanTag) {
    return patchServerStrict(std::move(serverId), Json{{"clan_tag", clanTag}});
}

QCoro::Task<std::optional<Json>> ServerService::fetchServerModeration(QString serverId) {
    try {
        auto fetching = core()->get(serverPatchPath(serverId) + QStringLiteral("/moderation"));
        const Json answer = co_await fetching;
        // Any answer that arrives fills the optional, even a JSON null; none is left for failures.
        co_return std::optional<Json>(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("fetchServerModeration"), std::current_exception(), false);
    }
    co_return std::nullopt;
}

// Failures are swallowed without a log entry, unlike in fetchServerModeration, so none is the only
// sign of them.
QCoro::Task<std::optional<Json>> ServerService::getServerSettings() {
    try {
        auto fetching = _clients.selected()->get(QStringLiteral("/settings"));
        const Json answer = co_await fetching;
        co_return std::optional<Json>(answer);
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ServerService::updateServerSettings(ServerSettingsChanges changes) {
    Json body = changes.toBody();
    // No changes count as success without a request, so true does not prove that the community was
    // reached.
    if (body.empty())
        co_return true;
    try {
        auto updating = _clients.selected()->patch(QStringLiteral("/settings"), std::move(body));
        co_await updating;
        co_return true;
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<std::optional<Json>> ServerService::createInvite(std::optional<QString> apiUrl,
                                                              std::optional<QString> expiresAt) {
    // Starts as an empty object because a default Json is null; without an expiry the request then
    // still carries an object.
    Json body = Json::object();
    if (expiresAt && !expiresAt->isEmpty())
        body["expires_at"] = *expiresAt;
    // An empty address is treated like a missing one and falls back to the selected community.
    const std::shared_ptr<ApiClient> client =
        apiUrl && !apiUrl->isEmpty() ? _clients.community(*apiUrl) : _clients.selected();
    auto creating = guardedRequest(QStringLiteral("createInvite"), std::optional<Json>(),
                                   client->post(QStringLiteral("/invites"), std::move(body)),
                                   [](const Json& answer) { return std::optional<Json>(answer); });
    co_return co_await creating;
}

QList<std::pair<QString, QString>> ServerService::discoverQueryParams(const DiscoverQuery& query) {
    // Paging is always sent; the other parameters appear only when they differ from the defaults
    // of DiscoverQuery. A default query gives just limit=24 and offset=0; with tags "a" and "b"
    // and officialOnly set, tags=a,b and official=true follow.
    QList<std::pair<QString, QString>> params{{QStringLiteral("limit"), QString::number(query.limit)},
                                              {QStringLiteral("offset"), QString::number(query.offset)}};
    if (query.query && !query.query->isEmpty())
        params.append({QStringLiteral("q"), *query.query});
    if (query.category && !query.category->isEmpty())
        params.append({QStringLiteral("category"), *query.category});
    if (query.tags && !query.tags->isEmpty())
        params.append({QStringLiteral("tags"), query.tags->join(QLatin1Char(','))});
    if (!query.sort.isEmpty() && query.sort != QLatin1String("relevant"))
        params.append({QStringLiteral("sort"), query.sort});
    // The flag is on by default, so only switching it off is sent.
    if (!query.onlineOnly)
        params.append({QStringLiteral("online"), QStringLiteral("false")});
    if (query.officialOnly)
        params.append({QStringLiteral("official"), QStringLiteral("true")});
    return params;
}

QCoro::Task<DirectoryPage> ServerService::discoverServers(DiscoverQuery query) {
    try {
        auto fetching = core()->get(QStringLiteral("/servers/discover"), discoverQueryParams(query));
        const Json answer = co_await fetching;
        DirectoryPage page;
        page.servers = serversOfAnswer(answer);
        // Without a total the size of this page stands in: 24 servers received give a total of 24,
        // whatever the offset was. The servers must therefore be parsed first.
        page.total = JsonReader(answer).optInteger("total").value_or(page.servers.size());
        co_return page;
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("discoverServers"), std::current_exception(), false);
    }
    // A failure looks like a search without matches: no servers and a total of 0.
    co_return DirectoryPage{};
}

QCoro::Task<QList<Server>> ServerService::fetchTrendingServers() {
    try {
        // The limit is fixed at 8 and written as text, because query parameters are pairs of
        // strings.
        auto fetching = core()->get(QStringLiteral("/servers/discover/trending"), {{QStringLiteral("limit"), QStringLiteral("8")}});
        const Json answer = co_await fetching;
        co_return serversOfAnswer(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("fetchTrendingServers"), std::current_exception(), false);
    }
    co_return QList<Server>();
}

QCoro::Task<DiscoveryFacets> ServerService::fetchDiscoveryFacets() {
    try {
        auto fetching = core()->get(QStringLiteral("/servers/categories"));
        const Json answer = co_await fetching;
        co_return DiscoveryFacets::fromJson(answer);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("fetchDiscoveryFacets"), std::current_exception(), false);
    }
    co_return DiscoveryFacets::empty();
}

// Two requests in sequence: the community only tells its id, and the record itself comes from the
// core server. A failure of either is logged and gives none.
QCoro::Task<std::optional<Server>> ServerService::getServerInfoFromHostname(QString baseUrl) {
    try {
        auto infoRequest = _clients.community(baseUrl)->get(QStringLiteral("/info"));
        const Json info = co_await infoRequest;
        const QString serverId = JsonReader(info).text("server_id");
        // Without an id there is nothing to look up, so the core server is not asked and nothing
        // is logged.
        if (serverId.isEmpty())
            co_return std::nullopt;
        auto serverRequest = core()->get(serverPatchPath(serverId));
        const Json record = co_await serverRequest;
        co_return Server::fromJson(record);
    } catch (...) {
        detail::logApiCallFailure(QStringLiteral("getServerInfoFromHostname"), std::current_exception(), false);
    }
    co_return std::nullopt;
}

} // namespace belmiq
