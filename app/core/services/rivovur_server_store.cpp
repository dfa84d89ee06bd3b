/*
 * Keeps the bookmark list in memory and mirrors it to the preferences as a JSON array. The first
 * read fills the memory copy, and lookups then scan it in order. Changes follow one path: copy the
 * list, edit the copy and hand it to persist(), which renumbers it, replaces the memory copy and
 * writes it out. Bookmarks are matched by the canonical URL from normalizeUrl(), so differently
 * typed forms of one address meet in one entry.
 */
#include "core/services/rivovur_server_store.h"

#include "core/utils/preferences.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace belmiq {

namespace {

const QString kServersKey = QStringLiteral("rivovur_servers");
const QString kLastSelectedKey = QStringLiteral("rivovur_last_selected");

RivovurServerStore* g_storeOverride = nullptr;

// Entries that are not objects or have no URL are dropped singly, so one bad entry does not cost
// the rest. Exceptions pass through to list(), which handles them.
QList<RivovurBookmark> readStoredBookmarks() {
    const std::optional<QString> stored = Preferences::instance().getString(kServersKey);
    if (!stored || stored->isEmpty())
        return {};
    const Json array = parseJson(stored->toUtf8());
    if (!array.is_array())
        return {};
    QList<RivovurBookmark> bookmarks;
    for (const Json& element : array) {
        if (!element.is_object())
            continue;
        RivovurBookmark bookmark = RivovurBookmark::fromJson(element);
        if (!bookmark.url.isEmpty())
            bookmarks.append(std::move(bookmark));
    }
    // The sort is stable so that entries with equal positions keep their stored order.
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](const RivovurBookmark& a, const RivovurBookmark& b) { return a.position < b.position; });
    return bookmarks;
}

} // namespace

RivovurServerStore& RivovurServerStore::instance() {
    static RivovurServerStore store;
    return g_storeOverride ? *g_storeOverride : store;
}

void RivovurServerStore::setInstance(RivovurServerStore* store) {
    g_storeOverride = store;
}

QString RivovurServerStore::normalizeUrl(const QString& address) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(u"http://") && !text.startsWith(u"https://"))
        text.prepend(u"https://");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == u"https" ? 443 : 80;
    // QUrl::host() gives an IPv6 address without its brackets; they are put back so that "::1" and
    // a port stay separable, as in "[::1]:8443".
    const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
    // QUrl::port() is -1 when the address names none.
    const QString port = url.port() >= 0 && url.port() != defaultPort ? u':' + QString::number(url.port()) : QString();
    return scheme + QStringLiteral("://") + host + port;
}

// A value that cannot be parsed counts as an empty list, which is kept like any other, so the
// preference is not parsed again on each call. Callers get a copy; editing it changes nothing
// until persist().
QList<RivovurBookmark> RivovurServerStore::list() {
    if (!_bookmarks) {
        try {
            _bookmarks = readStoredBookmarks();
        } catch (const std::exception&) {
            _bookmarks = QList<RivovurBookmark>();
        }
    }
    return *_bookmarks;
}

QList<Server> RivovurServerStore::servers() {
    QList<Server> result;
    for (const RivovurBookmark& bookmark : list())
        result.append(bookmark.toServer());
    return result;
}

std::optional<RivovurBookmark> RivovurServerStore::byUrl(const QString& url) {
    const QString key = normalizeUrl(url);
    for (const RivovurBookmark& bookmark : list())
        if (bookmark.url == key)
            return bookmark;
    return std::nullopt;
}

std::optional<RivovurBookmark> RivovurServerStore::byServerId(const QString& serverId) {
    // Bookmarks may lack a server id, and an empty search text would match the first of those.
    if (serverId.isEmpty())
        return std::nullopt;
    for (const RivovurBookmark& bookmark : list())
        if (bookmark.serverId == serverId)
            return bookmark;
    return std::nullopt;
}

void RivovurServerStore::upsert(const RivovurBookmark& bookmark) {
    const QString url = normalizeUrl(bookmark.url);
    if (url.isEmpty())
        return;
    QList<RivovurBookmark> bookmarks = list();
    const auto found = std::find_if(bookmarks.begin(), bookmarks.end(),
                                    [&url](const RivovurBookmark& stored) { return stored.url == url; });
    if (found == bookmarks.end()) {
        RivovurBookmark added = bookmark;
        added.url = url;
        added.position = bookmarks.size();
        bookmarks.append(added);
    } else {
        // Turns empty text into none, which copyWith() takes as "keep the stored value".
        auto nonEmpty = [](const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
        *found = found->copyWith({.serverId = nonEmpty(bookmark.serverId),
                                  .name = nonEmpty(bookmark.name),
                                  .ownerId = nonEmpty(bookmark.ownerId),
                                  .iconUrl = bookmark.iconUrl,
                                  .userId = nonEmpty(bookmark.userId),
                                  .username = bookmark.username,
                                  .lastChannelId = bookmark.lastChannelId});
    }
    persist(std::move(bookmarks));
}

void RivovurServerStore::remove(const QString& url) {
    const QString key = normalizeUrl(url);
    QList<RivovurBookmark> bookmarks = list();
    bookmarks.removeIf([&key](const RivovurBookmark& bookmark) { return bookmark.url == key; });
    persist(std::move(bookmarks));
    // The list has already lost this URL, so lastSelectedUrl() falling back to the first bookmark
    // cannot match; a match means the stored selection itself points at the removed server.
    if (lastSelectedUrl() == key)
        Preferences::instance().remove(kLastSelectedKey);
}

void RivovurServerStore::clearAccountState(const QString& url) {
    const QString key = normalizeUrl(url);
    QList<RivovurBookmark> bookmarks = list();
    for (RivovurBookmark& bookmark : bookmarks) {
        if (bookmark.url != key)
            continue;
        bookmark.userId.clear();
        bookmark.username.reset();
        bookmark.lastChannelId.reset();
        // The list is moved away while the loop still refers to it, so the return must follow
        // directly.
        persist(std::move(bookmarks));
        return;
    }
}

// Falls back to the first bookmark when nothing is stored; none means there are no bookmarks
// either.
std::optional<QString> RivovurServerStore::lastSelectedUrl() {
    const std::optional<QString> stored = Preferences::instance().getString(kLastSelectedKey);
    if (stored && !stored->isEmpty())
        return stored;
    const QList<RivovurBookmark> bookmarks = list();
    if (bookmarks.isEmpty())
        return std::nullopt;
    return bookmarks.first().url;
}

void RivovurServerStore::setLastSelected(const QString& url) {
    Preferences::instance().setString(kLastSelectedKey, normalizeUrl(url));
}

// Takes its own copy, since it rewrites positions: after removing the middle of 0, 1, 2 the rest
// become 0 and 1. The JSON is built before the list is moved into memory.
void RivovurServerStore::persist(QList<RivovurBookmark> bookmarks) {
    Json array = Json::array();
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        bookmarks[i].position = i;
        array.push_back(bookmarks[i].toJson());
    }
    _bookmarks = std::move(bookmarks);
    Preferences::instance().setString(kServersKey, QString::fromUtf8(serializeJson(array)));
}

} // namespace belmiq
