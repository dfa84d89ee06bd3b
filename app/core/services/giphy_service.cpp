#include "core/services/giphy_service.h"

#include "core/api/api_client.h"
#include "core/services/core_client.h"
#include "core/utils/json.h"

namespace belmiq {

namespace {

// Entries without a GIF are dropped; an element that is neither an object nor null fails
// the whole answer.
GifResults parseProxyData(const Json& answer) {
    const JsonReader reader(answer);
    GifResults results;
    static const Json noFields = Json::object();
    for (const Json& element : reader.array("data")) {
        if (!element.is_null() && !element.is_object())
            throw JsonFormatError("a GIF entry is not an object");
        const JsonReader item(element.is_null() ? noFields : element);
        const QString url = item.tolerantText("url");
        if (!url.isEmpty())
            results.gifs.append({url, item.tolerantText("previewUrl", url)});
    }
    results.provider = reader.tolerantText("provider", QStringLiteral("giphy"));
    return results;
}

QCoro::Task<GifResults> askProxy(QString path, QueryParams query) {
    try {
        const Json answer = co_await requireCoreApi()->get(std::move(path), std::move(query));
        co_return parseProxyData(answer);
    } catch (const std::exception&) {
        // The picker shows an empty grid; there is nothing more to tell.
    }
    co_return GifResults{};
}

} // namespace

QCoro::Task<GifResults> GiphyService::getTrendingGifs() {
    return askProxy(QStringLiteral("/giphy/trending"), {});
}

QCoro::Task<GifResults> GiphyService::searchGifs(QString query) {
    return askProxy(QStringLiteral("/giphy/search"), {{QStringLiteral("q"), query.trimmed()}});
}

} // namespace belmiq
