#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace belmiq {

class ApiClient;

// The REST clients of community servers, by base URL, least recently used evicted beyond 12.
// An evicted client closes at once, or when its last request ends.
class ApiClientCache {
public:
    static constexpr int kCapacity = 12;
    using Factory = std::function<std::shared_ptr<ApiClient>()>;

    // The open client for `url` (now the most recently used), or a new one from `make`.
    std::shared_ptr<ApiClient> get(const QString& url, const Factory& make);
    // Closes every client and empties the cache.
    void disposeAll();

private:
    void touch(const QString& url);

    QHash<QString, std::shared_ptr<ApiClient>> _clients;
    QStringList _order; // least recently used first
};

} // namespace belmiq
