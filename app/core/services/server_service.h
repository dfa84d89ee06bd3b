#pragma once

#include "core/api/shared_result.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class ApiClient;

// What the app asks about community servers beyond the selected one.
class ServerService {
public:
    // The REST clients the service talks through.
    struct Clients {
        // The client of the community server at a base URL.
        std::function<std::shared_ptr<ApiClient>(const QString& baseUrl)> community;
        // The core server's client; null before the API clients exist.
        std::function<std::shared_ptr<ApiClient>()> core;
    };

    // Over the process's endpoints (ApiConfig) unless a test installed another one.
    static ServerService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(ServerService* service);

    explicit ServerService(Clients clients);

    // The join slug of the community server at `host`: the server names its id at "/info", and
    // the core server's record of that id must place the server's API on the same host. One
    // lookup per host at a time; a found slug is kept, none is asked for again next time.
    // Every failure gives none.
    QCoro::Task<std::optional<QString>> resolveSubdomainSlug(QString host);

private:
    using SlugLookup = SharedResult<std::optional<QString>>;

    QCoro::Task<std::optional<QString>> lookUpSlug(QString host);

    Clients _clients;
    QHash<QString, std::shared_ptr<SlugLookup>> _slugLookups; // by lower-case host
};

} // namespace belmiq
