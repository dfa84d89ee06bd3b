#include "core/services/server_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/models/server.h"
#include "core/utils/json.h"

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
    static ServerService service({
        [](const QString& baseUrl) { return ApiConfig::instance().apiClientFor(baseUrl); },
        [] { return ApiConfig::instance().coreApi(); },
    });
    return service;
}

} // namespace

ServerService& ServerService::instance() {
    return installedService ? *installedService : processService();
}

void ServerService::setInstance(ServerService* service) {
    installedService = service;
}

ServerService::ServerService(Clients clients) : _clients(std::move(clients)) {}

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
    try {
        const std::shared_ptr<ApiClient> community = _clients.community(QStringLiteral("https://") + host);
        auto infoRequest = community->get(QStringLiteral("/info"));
        const Json info = co_await infoRequest;
        const QString serverId = JsonReader(info).text("server_id");
        const std::shared_ptr<ApiClient> core = _clients.core();
        if (serverId.isEmpty() || !core)
            co_return std::nullopt;
        const QString path = QStringLiteral("/servers/") + QString::fromLatin1(QUrl::toPercentEncoding(serverId));
        auto serverRequest = core->get(path);
        const Json record = co_await serverRequest;
        const Server server = Server::fromJson(record);
        if (server.slug.isEmpty() || QUrl(server.apiUrl).host().toLower() != host)
            co_return std::nullopt;
        co_return server.slug;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace belmiq
