/*
 * Keeps custom emojis from the core server and from communities in one cache, next to three owned
 * sets that decide what the composer offers. Listings and uploads fill the owned sets and the
 * cache; unknown ids go through resolveThrough(), which gathers them per server into a batch that
 * flush() fetches in chunks. An id is cached, known missing or unresolved, and only unresolved ids
 * are requested. Coroutines change this shared state between their awaits, so checks made before a
 * suspension may have to be repeated after it.
 */
#include "core/services/custom_emoji_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/api_exception.h"
#include "core/config/app_mode_controller.h"
#include "core/services/request_path.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"

#include <QRegularExpression>

#include <stdexcept>

namespace belmiq {

namespace {

CustomEmojiService* installedEmojiService = nullptr;

QList<CustomEmoji> emojisOfAnswer(const Json& answer) {
    return JsonReader(answer).list<CustomEmoji>("emojis", &CustomEmoji::fromJson);
}

// Stamps the server's id on each emoji; without an id the list passes through unchanged.
QList<CustomEmoji> ownedBy(QList<CustomEmoji> emojis, const std::optional<QString>& serverId) {
    if (serverId)
        for (CustomEmoji& emoji : emojis)
            emoji = emoji.copyWith({.sourceServerId = *serverId});
    return emojis;
}

QString withoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// An image URL of a community made absolute against its API base URL.
QString absoluteEmojiUrl(const QString& url, const QString& baseUrl) {
    const QString trimmed = url.trimmed();
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    // Exactly one slash joins the two parts: base "B//" with "img/a.png" gives "B/img/a.png", and
    // so does "/img/a.png".
    return withoutTrailingSlashes(baseUrl) + (trimmed.startsWith(QLatin1Char('/')) ? trimmed : QLatin1Char('/') + trimmed);
}

std::optional<QString> trimmedServerId(const Json& info) {
    const QString id = JsonReader(info).text("server_id").trimmed();
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

} // namespace

std::optional<CustomEmoji> CustomEmojiService::OrderedEmojis::value(const QString& id) const {
    const auto it = _byId.constFind(id);
    return it == _byId.cend() ? std::nullopt : std::optional(*it);
}

void CustomEmojiService::OrderedEmojis::insert(const CustomEmoji& emoji) {
    // _order and _byId must hold the same ids. A second insert replaces the emoji but adds no
    // second entry to _order, which would make values() list it twice.
    if (!_byId.contains(emoji.id))
        _order.append(emoji.id);
    _byId.insert(emoji.id, emoji);
}

void CustomEmojiService::OrderedEmojis::remove(const QString& id) {
    // The hash tells whether the id was there, which spares the linear search through _order for
    // unknown ids.
    if (_byId.remove(id))
        _order.removeOne(id);
}

void CustomEmojiService::OrderedEmojis::clear() {
    _order.clear();
    _byId.clear();
}

QList<CustomEmoji> CustomEmojiService::OrderedEmojis::values() const {
    QList<CustomEmoji> list;
    for (const QString& id : _order)
        list.append(_byId.value(id));
    return list;
}

CustomEmojiService& CustomEmojiService::instance() {
    if (installedEmojiService)
        return *installedEmojiService;
    static CustomEmojiService process(clientsOf(ApiConfig::instance()));
    return process;
}

void CustomEmojiService::setInstance(CustomEmojiService* service) {
    installedEmojiService = service;
}

CustomEmojiService::Clients CustomEmojiService::clientsOf(ApiConfig& endpoints) {
    // The functions ask the endpoints on each call, so a change of the selected community takes
    // effect without rebuilding the service. They hold a reference, so the endpoints must outlive
    // it.
    return {[&endpoints](const QString& baseUrl) { return endpoints.apiClientFor(baseUrl); },
            [&endpoints] { return endpoints.coreApi(); },
            [&endpoints] { return endpoints.communityApi(); },
            [&endpoints] { return endpoints.currentCommunityBaseUrl(); }};
}

CustomEmojiService::CustomEmojiService(Clients clients, QObject* parent) : QObject(parent), _clients(std::move(clients)) {}

std::shared_ptr<ApiClient> CustomEmojiService::core() const {
    std::shared_ptr<ApiClient> client = _clients.core();
    if (!client)
        throw NetworkException(QStringLiteral("the core API is not set up"));
    return client;
}

void CustomEmojiService::announceCacheChange() {
    // Queued, so listeners run after the current code has finished changing the owned sets and the
    // cache.
    QMetaObject::invokeMethod(this, &CustomEmojiService::cacheChanged, Qt::QueuedConnection);
}

void CustomEmojiService::insertIntoCache(const CustomEmoji& emoji) {
    _cache.insert(emoji);
    // The set and its order list change together; a stale entry in the list would later unmark an
    // id that had been marked missing again.
    if (_missing.remove(emoji.id))
        _missingOrder.removeOne(emoji.id);
    if (_cache.size() > kCacheLimit) {
        // Owned emojis are what the picker shows: they stay, even past the bound.
        QStringList evicted;
        // Walks from the oldest entry and collects first, because removing would change the list
        // being walked. With 803 cached emojis the three oldest that are not owned go. If all the
        // others are owned, the emoji just inserted is itself evicted.
        for (const QString& id : _cache.ids()) {
            if (_cache.size() - evicted.size() <= kCacheLimit)
                break;
            if (!_ownedPersonal.contains(id) && !_ownedServer.contains(id) && !_ownedAllServers.contains(id))
                evicted.append(id);
        }
        for (const QString& id : evicted)
            _cache.remove(id);
    }
    // The oldest misses are forgotten first, and those ids can then be requested again.
    while (_missingOrder.size() > kMissingLimit)
        _missing.remove(_missingOrder.takeFirst());
}

void CustomEmojiService::markMissing(const QString& emojiId) {
    if (!_missing.contains(emojiId)) {
        _missing.insert(emojiId);
        _missingOrder.append(emojiId);
    }
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::listPersonal() {
    if (AppModeController::isRivovur())
        co_return QList<CustomEmoji>();
    auto listing = core()->get(QStringLiteral("/emojis"));
    const Json answer = co_await listing;
    const QList<CustomEmoji> emojis = emojisOfAnswer(answer);
    // Replaced only after the answer has been read, so a failed request keeps the previous list.
    // The owned set is filled before primeCache(), whose eviction spares only ids already in an
    // owned set.
    _ownedPersonal.clear();
    for (const CustomEmoji& emoji : emojis)
        _ownedPersonal.insert(emoji);
    primeCache(emojis);
    co_return emojis;
}

QCoro::Task<std::optional<QString>> CustomEmojiService::selectedServerId() {
    const QString baseUrl = _clients.currentCommunityUrl();
    // The remembered id counts only for the base URL it was asked from; after a switch to another
    // community it is asked anew.
    if (_selectedServer && _selectedServer->first == baseUrl)
        co_return QString(_selectedServer->second); // a copy: co_return of a non-const lvalue moves from it
    try {
        auto asking = _clients.selected()->get(QStringLiteral("/info"));
        const Json info = co_await asking;
        const std::optional<QString> id = trimmedServerId(info);
        // Stored under the URL read before the await, so the pair stays right if the selection
        // changes meanwhile. A blank id or a failure is not remembered, and the next call asks
        // again.
        if (id)
            _selectedServer = std::pair{baseUrl, *id};
        co_return id;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::listServer() {
    // Held across the awaits, so the settings and the emoji list come from the same server even if
    // another is selected meanwhile.
    const std::shared_ptr<ApiClient> community = _clients.selected();
    try {
        auto settings = community->get(QStringLiteral("/settings"));
        const Json answer = co_await settings;
        const JsonReader reader(answer);
        // A field absent from the answer means allowed, whereas a failed request leaves both flags
        // untouched.
        allowPersonalEmojis = reader.optBool("allow_personal_emojis").value_or(true);
        allowExternalEmojis = reader.optBool("allow_external_emojis").value_or(true);
    } catch (...) {
        // The policy keeps what it was.
    }
    auto listing = community->get(QStringLiteral("/emojis"));
    const Json answer = co_await listing;
    const JsonReader reader(answer);
    serverEmojiLimit = reader.optInteger("limit").value_or(0);
    canManageServerEmojis = reader.optBool("can_manage").value_or(false);
    auto asking = selectedServerId();
    const std::optional<QString> serverId = co_await asking;
    const QList<CustomEmoji> emojis = ownedBy(emojisOfAnswer(answer), serverId);
    // This set is rebuilt for the selected server, while _ownedAllServers only gains entries here
    // and keeps those of servers listed earlier.
    _ownedServer.clear();
    for (const CustomEmoji& emoji : emojis) {
        _ownedServer.insert(emoji);
        _ownedAllServers.insert(emoji);
    }
    primeCache(emojis);
    co_return emojis;
}

QCoro::Task<> CustomEmojiService::loadAllServers(QStringList apiUrls) {
    for (const QString& url : apiUrls) {
        try {
            const std::shared_ptr<ApiClient> community = _clients.community(url);
            auto asking = community->get(QStringLiteral("/info"));
            const Json info = co_await asking;
            auto listing = community->get(QStringLiteral("/emojis"));
            const Json answer = co_await listing;
            // Reached only when both requests succeeded, so a community that fails halfway adds
            // nothing. Each emoji becomes owned before it is cached, which protects it from
            // eviction.
            for (const CustomEmoji& emoji : ownedBy(emojisOfAnswer(answer), trimmedServerId(info))) {
                _ownedAllServers.insert(emoji);
                insertIntoCache(emoji);
            }
            announceCacheChange();
        } catch (...) {
            // One unreachable community leaves the others.
        }
    }
}

QCoro::Task<CustomEmoji> CustomEmojiService::upload(std::shared_ptr<ApiClient> client, EmojiUpload upload) {
    auto sending = client->uploadFile(QStringLiteral("/emojis"), upload.bytes, {{QStringLiteral("name"), upload.name}},
                                      upload.fileName, upload.mimeType);
    const Json answer = co_await sending;
    co_return CustomEmoji::fromJson(answer);
}

QCoro::Task<CustomEmoji> CustomEmojiService::uploadPersonal(EmojiUpload emoji) {
    if (AppModeController::isRivovur())
        throw std::logic_error("Personal emoji requires a Belmiq account");
    auto sending = upload(core(), std::move(emoji));
    const CustomEmoji uploaded = co_await sending;
    _ownedPersonal.insert(uploaded);
    // Goes into the cache directly, without eviction or a cacheChanged signal, so the missing mark
    // has to be cleared here too.
    _cache.insert(uploaded);
    if (_missing.remove(uploaded.id))
        _missingOrder.removeOne(uploaded.id);
    co_return uploaded;
}

QCoro::Task<CustomEmoji> CustomEmojiService::uploadServer(EmojiUpload emoji) {
    auto sending = upload(_clients.selected(), std::move(emoji));
    CustomEmoji uploaded = co_await sending;
    // The server id is added only if it is already known for the current URL; no request is made
    // to learn it.
    if (_selectedServer && _selectedServer->first == _clients.currentCommunityUrl())
        uploaded = uploaded.copyWith({.sourceServerId = _selectedServer->second});
    _ownedServer.insert(uploaded);
    _cache.insert(uploaded);
    if (_missing.remove(uploaded.id))
        _missingOrder.removeOne(uploaded.id);
    co_return uploaded;
}

QCoro::Task<> CustomEmojiService::deletePersonal(QString emojiId) {
    if (AppModeController::isRivovur())
        co_return;
    auto deleting = core()->remove(QStringLiteral("/emojis/") + pathSegment(emojiId));
    co_await deleting;
    // Reached only once the server has accepted the deletion; a failure throws above and leaves
    // the local sets as they were.
    _ownedPersonal.remove(emojiId);
    _cache.remove(emojiId);
}

QCoro::Task<> CustomEmojiService::deleteServer(QString emojiId) {
    auto deleting = _clients.selected()->remove(QStringLiteral("/emojis/") + pathSegment(emojiId));
    co_await deleting;
    _ownedServer.remove(emojiId);
    _cache.remove(emojiId);
}

void CustomEmojiService::addToOwned(const QList<CustomEmoji>& emojis) {
    for (const CustomEmoji& emoji : emojis) {
        _ownedAllServers.insert(emoji);
        insertIntoCache(emoji);
    }
    announceCacheChange();
}

void CustomEmojiService::primeCache(const QList<CustomEmoji>& emojis) {
    for (const CustomEmoji& emoji : emojis)
        insertIntoCache(emoji);
    if (!emojis.isEmpty())
        announceCacheChange();
}

QList<CustomEmoji> CustomEmojiService::cachedEmojis(bool includeAllServers) const {
    // The order of the sources matters: an emoji found in several keeps its first place but takes
    // the data of the last. Server emojis a, b followed by all-server emojis b, c come out as a,
    // b, c.
    OrderedEmojis offered;
    const auto add = [&offered](const OrderedEmojis& source) {
        for (const CustomEmoji& emoji : source.values())
            offered.insert(emoji);
    };
    if (includeAllServers) {
        add(_ownedPersonal);
        add(_ownedAllServers);
    } else {
        add(_ownedServer);
        if (allowPersonalEmojis)
            add(_ownedPersonal);
        if (allowExternalEmojis)
            add(_ownedAllServers);
    }
    return offered.values();
}

QString CustomEmojiService::resolveShortcodes(const QString& text, bool includeAllServers) const {
    if (!text.contains(QLatin1Char(':')))
        return text;
    static const QRegularExpression token(QStringLiteral("<a?:[a-z0-9_]{2,32}:[a-f0-9-]{8,}(?:@[a-f0-9-]{8,})?>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shortcode(QStringLiteral(":([a-z0-9_]{2,32}):"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression placeholder(QStringLiteral("\\x{0}(\\d+)\\x{0}"));

    QStringList kept;
    QString protectedText;
    qsizetype last = 0;
    // First pass: each finished token is swapped for its index between two null characters. A
    // token itself contains ":name:", which the shortcode pass would otherwise replace inside it.
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        protectedText += text.mid(last, match.capturedStart() - last);
        protectedText += QChar(0) + QString::number(kept.size()) + QChar(0);
        kept.append(match.captured());
        last = match.capturedEnd();
    }
    protectedText += text.mid(last);

    const QList<CustomEmoji> offered = cachedEmojis(includeAllServers);
    QString replaced;
    last = 0;
    // Second pass: matches do not overlap, so in ":ab:cd:" only "ab" is looked up, because its
    // closing colon is already used up.
    for (auto it = shortcode.globalMatch(protectedText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        replaced += protectedText.mid(last, match.capturedStart() - last);
        // The pattern ignores case, so ":Smile:" looks up "smile". Where names repeat, the first
        // offered emoji wins, so the selected server's comes before a personal one unless all
        // servers are included.
        const QString name = match.captured(1).toLower();
        const auto emoji = std::find_if(offered.cbegin(), offered.cend(), [&](const CustomEmoji& e) { return e.name == name; });
        // An unknown name stays as typed, colons and case included.
        replaced += emoji != offered.cend() ? emoji->toToken() : match.captured();
        last = match.capturedEnd();
    }
    replaced += protectedText.mid(last);

    QString restored;
    last = 0;
    // Third pass: the number between the null characters is the index into kept, so the first
    // token found returns at placeholder 0.
    for (auto it = placeholder.globalMatch(replaced); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        restored += replaced.mid(last, match.capturedStart() - last) + kept.value(match.captured(1).toInt());
        last = match.capturedEnd();
    }
    return restored + replaced.mid(last);
}

std::optional<CustomEmoji> CustomEmojiService::fromCache(const QString& emojiId) const {
    return _cache.value(emojiId);
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::resolve(QStringList emojiIds) {
    return resolveThrough(QString(), std::move(emojiIds));
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::resolveFromServer(QString serverId, QStringList emojiIds) {
    return resolveThrough(std::move(serverId), std::move(emojiIds));
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::resolveThrough(QString serverKey, QStringList emojiIds) {
    // Ids already cached or known missing are dropped here and do not appear in the result;
    // callers get the cached ones from fromCache().
    QSet<QString> wanted;
    for (const QString& id : emojiIds)
        if (isUnresolved(id))
            wanted.insert(id);
    if (wanted.isEmpty())
        co_return QList<CustomEmoji>();
    // Joins the batch still open for this server. If one caller asks for a, b and another for b, c
    // in the same turn, a single batch carries a, b, c.
    std::shared_ptr<ResolveBatch> batch = _batches.value(serverKey);
    if (!batch) {
        batch = std::make_shared<ResolveBatch>();
        _batches.insert(serverKey, batch);
        // Every id asked for during this turn of the event loop goes out together.
        Clock::instance().singleShot(0, this, [this, serverKey, batch] {
            spawn(flush(serverKey, batch), this, QStringLiteral("resolving custom emojis"));
        });
    }
    for (const QString& id : emojiIds)
        if (wanted.contains(id) && !batch->asked.contains(id)) {
            batch->asked.insert(id);
            batch->ids.append(id);
        }
    auto waiting = SharedResult<QList<CustomEmoji>>::wait(batch->result);
    const QList<CustomEmoji> resolved = co_await waiting;
    // The batch result also holds what other callers asked for, so it is cut down to this caller's
    // ids.
    QList<CustomEmoji> asked;
    for (const CustomEmoji& emoji : resolved)
        if (wanted.contains(emoji.id))
            asked.append(emoji);
    co_return asked;
}

QCoro::Task<> CustomEmojiService::flush(QString serverKey, std::shared_ptr<ResolveBatch> batch) {
    // Closes the batch before the first suspension, so later ids open a new one instead of joining
    // a list already being sent. The comparison keeps a newer batch under the same key from being
    // removed.
    if (_batches.value(serverKey) == batch)
        _batches.remove(serverKey);
    // Checked again, because a listing may have cached some ids since they were asked for.
    QStringList pending;
    for (const QString& id : batch->ids)
        if (isUnresolved(id))
            pending.append(id);
    QList<CustomEmoji> result;
    // 250 pending ids make three requests, of 100, 100 and 50, sent one after another.
    for (qsizetype start = 0; start < pending.size(); start += kResolveChunk) {
        const QStringList chunk = pending.mid(start, kResolveChunk);
        QList<CustomEmoji> found;
        try {
            auto fetching = fetchChunk(serverKey, chunk);
            found = co_await fetching;
        } catch (...) {
            // Only this chunk is lost: its ids are not marked missing, and the remaining chunks
            // still go out.
            continue; // asked again later
        }
        QSet<QString> returned;
        for (const CustomEmoji& emoji : found) {
            returned.insert(emoji.id);
            insertIntoCache(emoji);
        }
        // An id the answer leaves out is remembered as missing and not requested again while the
        // mark lasts. This covers a server without a known API URL too, since fetchChunk() then
        // returns an empty list instead of throwing.
        for (const QString& id : chunk)
            if (!returned.contains(id))
                markMissing(id);
        if (!found.isEmpty())
            announceCacheChange();
        result.append(found);
    }
    // Waiters resume only after the last chunk, and failed chunks merely shorten the list they
    // get.
    batch->result->complete(result);
}

QCoro::Task<QList<CustomEmoji>> CustomEmojiService::fetchChunk(QString serverKey, QStringList emojiIds) {
    const QList<std::pair<QString, QString>> query{{QStringLiteral("ids"), emojiIds.join(QLatin1Char(','))}};
    if (serverKey.isEmpty()) {
        auto fetching = core()->get(QStringLiteral("/emojis/resolve"), query);
        const Json answer = co_await fetching;
        co_return emojisOfAnswer(answer);
    }
    auto finding = apiUrlOf(serverKey);
    const std::optional<QString> baseUrl = co_await finding;
    if (!baseUrl)
        co_return QList<CustomEmoji>();
    auto fetching = _clients.community(*baseUrl)->get(QStringLiteral("/emojis/resolve"), query);
    const Json answer = co_await fetching;
    QList<CustomEmoji> emojis = emojisOfAnswer(answer);
    // Image URLs from a community may be relative to its own API; those in core answers are passed
    // on unchanged.
    for (CustomEmoji& emoji : emojis)
        emoji = emoji.copyWith({.url = absoluteEmojiUrl(emoji.url, *baseUrl)});
    co_return emojis;
}

QCoro::Task<std::optional<QString>> CustomEmojiService::apiUrlOf(QString serverId) {
    if (const auto known = _serverApiUrls.constFind(serverId); known != _serverApiUrls.cend())
        co_return *known;
    std::shared_ptr<SharedResult<std::optional<QString>>> lookup = _apiUrlLookups.value(serverId);
    // Concurrent calls for the same server share one running lookup instead of each sending a
    // request.
    if (!lookup) {
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine frame, while captures would die with the temporary lambda at
        // the first suspension.
        lookup = shareTask([](CustomEmojiService* self, QString id) -> QCoro::Task<std::optional<QString>> {
            auto fetching = self->core()->get(QStringLiteral("/servers/") + pathSegment(id));
            const Json record = co_await fetching;
            const QString url = JsonReader(record).text("api_url").trimmed();
            // An empty URL is not stored, so a later call asks the core server again.
            if (url.isEmpty())
                co_return std::nullopt;
            self->_serverApiUrls.insert(id, url);
            co_return url;
        }(this, serverId));
        _apiUrlLookups.insert(serverId, lookup);
    }
    std::optional<QString> url;
    try {
        auto waiting = SharedResult<std::optional<QString>>::wait(lookup);
        url = co_await waiting;
    } catch (...) {
        // The first waiter to resume removes the failed lookup, so the next call can retry. The
        // comparison protects a newer lookup that has taken its place.
        if (_apiUrlLookups.value(serverId) == lookup)
            _apiUrlLookups.remove(serverId);
        throw;
    }
    if (_apiUrlLookups.value(serverId) == lookup)
        _apiUrlLookups.remove(serverId);
    co_return url;
}

} // namespace belmiq
