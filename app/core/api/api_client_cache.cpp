/*
 * Clients live in a map, and a list of the same URLs records how recently each was used; every
 * change updates both.
 */
#include "core/api/api_client_cache.h"

#include "core/api/api_client.h"

namespace belmiq {

void ApiClientCache::touch(const QString& url) {
    _order.removeOne(url);
    _order.append(url);
}

std::shared_ptr<ApiClient> ApiClientCache::get(const QString& url, const Factory& make) {
    // A closed client counts as a miss and is replaced under its URL.
    if (const auto cached = _clients.value(url); cached && !cached->isClosed()) {
        touch(url);
        return cached;
    }
    auto client = make();
    _clients.insert(url, client);
    touch(url);
    // The new URL is last in the list, so a 13th client pushes out the first one, never itself.
    while (_order.size() > kCapacity) {
        const std::shared_ptr<ApiClient> evicted = _clients.take(_order.takeFirst());
        if (!evicted || evicted->isClosed())
            continue;
        if (evicted->requestsInFlight() > 0)
            evicted->setCloseWhenIdle(true);
        else
            evicted->close();
    }
    return client;
}

void ApiClientCache::disposeAll() {
    for (const auto& client : std::as_const(_clients))
        if (!client->isClosed())
            client->close();
    _clients.clear();
    _order.clear();
}

} // namespace belmiq
