/*
 * Fetches a JSON description of a link, from a site's oEmbed endpoint or from the API's "/unfurl",
 * and shares it among callers. The site methods choose a key and a query and go through
 * oEmbedOnce, fetchOgPreview goes through unfurl, and both paths meet in cached. There the cache
 * is asked first, then the fetch already under way for the key, and only then is a new fetch
 * started. The fetchers log their failures and turn them into "nothing"; a missing summary from
 * "/unfurl" is remembered, a missing oEmbed answer is asked for again.
 */
#include "core/services/link_preview_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/cache/cache_manager.h"
#include "core/config/env.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/plain_http.h"

#include <QRegularExpression>

namespace belmiq {

namespace {

LinkPreviewService* installedLinkPreviewService = nullptr;

constexpr OEmbedSite kYouTubeOEmbed{"YouTube", "YOUTUBE_OEMBED_URL", "https://www.youtube.com", "/oembed"};
constexpr OEmbedSite kTwitterOEmbed{"Twitter", "TWITTER_OEMBED_URL", "https://publish.twitter.com", "/oembed"};
constexpr OEmbedSite kFacebookOEmbed{"Facebook", "FACEBOOK_OEMBED_URL", "https://www.facebook.com",
                                     "/plugins/post/oembed.json/"};
constexpr OEmbedSite kInstagramOEmbed{"Instagram", "INSTAGRAM_OEMBED_URL", "https://api.instagram.com", "/oembed/"};

// The watch page whose link YouTube's oEmbed endpoint describes.
constexpr const char* kYouTubeWatchPage = "https://www.youtube.com/watch?v=";

QUrl oEmbedUrl(const OEmbedSite& site, const OEmbedQuery& query) {
    // The setting replaces only the origin; the path comes from the site in both cases.
    QString origin = env(QString::fromLatin1(site.setting));
    if (origin.isEmpty())
        origin = QString::fromLatin1(site.publicOrigin);
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    QStringList pairs;
    // Keys and values are encoded one by one, so a link's own "&", "=" and "#" stay inside its
    // value: "a=1&b=2" becomes "a%3D1%26b%3D2".
    for (const auto& [key, value] : query)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    QUrl url(origin + QLatin1String(site.path));
    url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// A description of the link, or nothing; a status other than 200 is no description and no failure.
QCoro::Task<std::optional<Json>> fetchOEmbed(OEmbedSite site, OEmbedQuery query) {
    try {
        const PlainHttpResponse response = co_await plainHttpGetWithin(
            oEmbedUrl(site, query), LinkPreviewService::kMaxOEmbedBytes, LinkPreviewService::kFetchTimeoutMs);
        if (response.status != 200)
            co_return std::nullopt;
        Json body = parseJson(response.body);
        // An array or a bare string parses well but is no description; the throw sends it to the
        // log line below, and the caller gets nothing.
        if (!body.is_object())
            throw JsonFormatError("the answer is not a JSON object");
        co_return body;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[LinkPreview] %1 oEmbed fetch failed: %2").arg(QLatin1String(site.name), errorText(error)));
    }
    co_return std::nullopt;
}

bool isWebLink(const QString& link) {
    // A relative link such as "example.com/a" has no scheme and "mailto:" has no host, so both are
    // refused. Trimming serves this test alone: the caller goes on with the link as it was given.
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QueryParams unfurlQuery(const QString& link) {
    return {{QStringLiteral("url"), link}};
}

// A title, description or image that is not blank; a wrong type fails.
bool hasSummary(const Json& answer) {
    const JsonReader reader(answer);
    // The first field that is not blank settles it, so a wrong type in a later field goes
    // unnoticed.
    for (const char* key : {"title", "description", "image"})
        if (!reader.text(key).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

LinkPreviewService& LinkPreviewService::instance() {
    if (installedLinkPreviewService)
        return *installedLinkPreviewService;
    // Built on the first call that finds no installed service, so installing one beforehand keeps
    // this one from being created.
    static LinkPreviewService process(clientsOf(ApiConfig::instance()));
    return process;
}

void LinkPreviewService::setInstance(LinkPreviewService* service) {
    installedLinkPreviewService = service;
}

LinkPreviewService::Clients LinkPreviewService::clientsOf(ApiConfig& endpoints) {
    // The clients are looked up at each fetch, not here, so a client set up later is still found.
    // `endpoints` is held by reference and must outlive the service.
    return {[&endpoints] { return endpoints.coreApi(); }, [&endpoints] { return endpoints.communityApi(); }};
}

LinkPreviewService::LinkPreviewService(Clients clients) : _clients(std::move(clients)) {}

QCoro::Task<std::optional<Json>> LinkPreviewService::cached(QString key, Fetch fetch, bool rememberMisses) {
    LruCache<QString, Json>& cache = CacheManager::instance().linkPreviews;
    if (std::optional<Json> hit = cache.get(key))
        co_return hit;
    // Later callers wait for the same fetch and leave storing the result to the caller that
    // started it. No co_await lies between this lookup and the insert below, so on one thread a
    // second caller cannot slip in between.
    if (const auto pending = _pendingRequests.value(key)) {
        std::optional<Json> shared = co_await Pending::wait(pending);
        co_return shared;
    }
    const auto pending = shareTask(fetch());
    _pendingRequests.insert(key, pending);
    // The fetches catch their own failures; whatever still escapes leaves nothing cached.
    std::optional<Json> result;
    // The exception is held back until the pending entry is gone; thrown at once, it would leave
    // the key tied to the finished fetch and later calls would join that one instead of trying
    // again.
    std::exception_ptr failure;
    try {
        result = co_await Pending::wait(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (_pendingRequests.value(key) == pending)
        _pendingRequests.remove(key);
    if (failure)
        std::rethrow_exception(failure);
    // After a remembered miss this call still yields nothing, but later ones get the empty object
    // from the cache, so callers have to treat both as no preview.
    if (result)
        cache.put(key, *result);
    else if (rememberMisses)
        cache.put(key, Json::object());
    co_return result;
}

QCoro::Task<std::optional<Json>> LinkPreviewService::oEmbedOnce(QString key, OEmbedSite site, OEmbedQuery query) {
    Fetch fetch = [site, query] { return fetchOEmbed(site, query); };
    QCoro::Task<std::optional<Json>> embed = cached(std::move(key), std::move(fetch), false);
    co_return co_await std::move(embed);
}

QCoro::Task<std::optional<Json>> LinkPreviewService::fetchOgPreview(QString link, bool useCore) {
    if (!isWebLink(link))
        co_return std::nullopt;
    Fetch fetch = [this, link, useCore] { return unfurl(link, useCore); };
    // The prefix keeps this entry apart from the oEmbed entries, which use the bare link as key.
    // `useCore` is not part of the key, so whichever server is asked first answers for both.
    QCoro::Task<std::optional<Json>> preview = cached(QStringLiteral("og:") + link, std::move(fetch), true);
    co_return co_await std::move(preview);
}

QCoro::Task<std::optional<Json>> LinkPreviewService::unfurl(QString link, bool useCore) {
    try {
        // The shared pointer keeps the client alive across the await. A null client throws into
        // the catch below and ends like a failed request.
        const std::shared_ptr<ApiClient> client = useCore ? _clients.core() : _clients.community();
        if (!client)
            throw NetworkException(QStringLiteral("the API is not set up"));
        QueryParams query = unfurlQuery(link);
        Json answer = co_await client->get(QStringLiteral("/unfurl"), std::move(query),
                                           std::chrono::milliseconds(kFetchTimeoutMs));
        if (hasSummary(answer))
            co_return answer;
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("[LinkPreview] OG unfurl fetch failed: ") + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> LinkPreviewService::fetchYouTubeEmbed(QString videoId) {
    // The key is the video id, so different links to one video share an entry.
    return oEmbedOnce(QStringLiteral("yt:") + videoId, kYouTubeOEmbed,
                      {{QStringLiteral("url"), QLatin1String(kYouTubeWatchPage) + videoId},
                       {QStringLiteral("format"), QStringLiteral("json")}});
}

QCoro::Task<std::optional<Json>> LinkPreviewService::fetchTwitterEmbed(QString link) {
    // The endpoint describes the post, not one photo or video of it.
    static const QRegularExpression mediaSuffix(QStringLiteral("/(?:photo|video)/\\d+\\z"));
    QString post = link;
    // "/status/12/photo/1" is asked for as "/status/12". The cache key stays the full link, so the
    // two forms have separate entries.
    post.remove(mediaSuffix);
    return oEmbedOnce(link, kTwitterOEmbed, {{QStringLiteral("url"), post}, {QStringLiteral("format"), QStringLiteral("json")}});
}

QCoro::Task<std::optional<Json>> LinkPreviewService::fetchFacebookEmbed(QString link) {
    return oEmbedOnce(link, kFacebookOEmbed, {{QStringLiteral("url"), link}});
}

QCoro::Task<std::optional<Json>> LinkPreviewService::fetchInstagramEmbed(QString link) {
    return oEmbedOnce(link, kInstagramOEmbed, {{QStringLiteral("url"), link}, {QStringLiteral("omitscript"), QStringLiteral("true")}});
}

} // namespace belmiq
