#pragma once

#include "core/api/shared_result.h"
#include "core/utils/json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace belmiq {

class ApiClient;
class ApiConfig;

// Where a site answers oEmbed requests: the environment's setting, else the site's public
// address; the path is the site's own.
struct OEmbedSite {
    const char* name; // in log lines
    const char* setting;
    const char* publicOrigin;
    const char* path;
};
using OEmbedQuery = QList<std::pair<QString, QString>>;

// The preview cards under links in messages: oEmbed descriptions of four outside sites
// (YouTube, Twitter/X, Facebook, Instagram), an Open Graph summary of any other link through
// the server's "/unfurl", and the recognisers the message view picks a card with. Every fetch
// goes through the link-preview cache of CacheManager and runs at most once at a time per key.
class LinkPreviewService {
public:
    struct Clients {
        // Null before the API clients exist.
        std::function<std::shared_ptr<ApiClient>()> core;
        std::function<std::shared_ptr<ApiClient>()> community;
    };

    // oEmbed answers are a few kilobytes; anything far larger is not one.
    static constexpr qint64 kMaxOEmbedBytes = 512 * 1024;
    static constexpr qint64 kFetchTimeoutMs = 10000;

    static LinkPreviewService& instance();
    // Not owning; nullptr restores the process's service.
    static void setInstance(LinkPreviewService* service);
    static Clients clientsOf(ApiConfig& endpoints);
    explicit LinkPreviewService(Clients clients);

    // Each yields the JSON object of the answer or nothing, and never throws. `useCore` asks the
    // core server, else the selected community. A link that is not http or https gets nothing
    // without a request.
    QCoro::Task<std::optional<Json>> fetchOgPreview(QString link, bool useCore);
    QCoro::Task<std::optional<Json>> fetchYouTubeEmbed(QString videoId);
    QCoro::Task<std::optional<Json>> fetchTwitterEmbed(QString link);
    QCoro::Task<std::optional<Json>> fetchFacebookEmbed(QString link);
    QCoro::Task<std::optional<Json>> fetchInstagramEmbed(QString link);

    // The recognisers search anywhere in `text`, ignoring ASCII case.
    static bool isYouTubeUrl(const QString& text);
    static std::optional<QString> extractYouTubeId(const QString& text);
    static bool isYouTubeShorts(const QString& text);
    static bool isTwitterUrl(const QString& text);
    static bool isFacebookUrl(const QString& text);
    static bool isInstagramUrl(const QString& text);
    // From the query's "t" or "start", else from the fragment read as a query.
    static std::optional<qint64> extractYouTubeStartSeconds(const QString& link);
    // "1h2m3s", "2m", "90"; none when malformed or not above 0.
    static std::optional<qint64> parseYouTubeTime(const QString& text);
    // "Video", "Photo", "Event", "Group" or "Post".
    static QString extractFacebookType(const QString& link);
    // "Reel", "IGTV", "Post", or none.
    static std::optional<QString> extractInstagramType(const QString& link);
    static QString stripHtmlTags(const QString& html);

private:
    using Fetch = std::function<QCoro::Task<std::optional<Json>>()>;
    using Pending = SharedResult<std::optional<Json>>;

    // The cached entry of `key`, else the fetch in progress, else a new fetch whose result is
    // stored (a missing one as an empty object when `rememberMisses`).
    QCoro::Task<std::optional<Json>> cached(QString key, Fetch fetch, bool rememberMisses);
    QCoro::Task<std::optional<Json>> unfurl(QString link, bool useCore);
    QCoro::Task<std::optional<Json>> oEmbedOnce(QString key, OEmbedSite site, OEmbedQuery query);

    Clients _clients;
    QHash<QString, std::shared_ptr<Pending>> _pendingRequests;
};

} // namespace belmiq
