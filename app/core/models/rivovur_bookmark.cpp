/*
 * Reads and writes a bookmark as JSON, makes changed copies of it and presents it as a Server
 * record. fromJson and toJson share their keys, so a new member has to be added to both to survive
 * storing. The name a user sees comes from displayHost, which falls back on hostOfUrl, and
 * toServer uses the same path.
 */
#include "core/models/rivovur_bookmark.h"

#include <QUrl>

namespace belmiq {

namespace {

// None becomes JSON null and an empty text stays "", so the two remain distinct when written.
Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

RivovurBookmark RivovurBookmark::fromJson(const Json& json) {
    const JsonReader r(json);
    RivovurBookmark bookmark;
    bookmark.url = r.text("url");
    bookmark.serverId = r.text("server_id");
    bookmark.name = r.text("name");
    bookmark.ownerId = r.text("owner_id");
    bookmark.iconUrl = r.optText("icon_url");
    bookmark.userId = r.text("user_id");
    bookmark.username = r.optText("username");
    bookmark.position = r.integer("position");
    bookmark.lastChannelId = r.optText("last_channel_id");
    return bookmark;
}

Json RivovurBookmark::toJson() const {
    return Json{{"url", url.toStdString()},
                {"server_id", serverId.toStdString()},
                {"name", name.toStdString()},
                {"owner_id", ownerId.toStdString()},
                {"icon_url", textOrNull(iconUrl)},
                {"user_id", userId.toStdString()},
                {"username", textOrNull(username)},
                {"position", position},
                {"last_channel_id", textOrNull(lastChannelId)}};
}

// The URL cannot be changed here, because it identifies the bookmark. For the optional members
// too, none means keep, so a copy can replace an icon, username or last channel but not remove it.
// A position of 0 counts as given and is set.
RivovurBookmark RivovurBookmark::copyWith(const Changes& changes) const {
    RivovurBookmark copy = *this;
    keepOrSet(copy.serverId, changes.serverId);
    keepOrSet(copy.name, changes.name);
    keepOrSet(copy.ownerId, changes.ownerId);
    if (changes.iconUrl)
        copy.iconUrl = changes.iconUrl;
    keepOrSet(copy.userId, changes.userId);
    if (changes.username)
        copy.username = changes.username;
    keepOrSet(copy.position, changes.position);
    if (changes.lastChannelId)
        copy.lastChannelId = changes.lastChannelId;
    return copy;
}

// Strict mode rejects malformed text instead of repairing it. A bare "myhost" without a scheme
// parses as a path with no host, so it comes back whole.
QString hostOfUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : url;
}

QString RivovurBookmark::displayHost() const {
    return name.isEmpty() ? hostOfUrl(url) : name;
}

Server RivovurBookmark::toServer() const {
    Server server;
    server.id = serverId;
    server.ownerId = ownerId;
    server.name = displayHost();
    server.iconUrl = iconUrl;
    server.apiUrl = url;
    // From here the fixed values stand in for facts a bookmark does not hold: `online` and
    // `memberCount` are not measured. Server members not set here keep their initial values.
    server.isPublic = true;
    server.publicListingBanned = false;
    server.memberCount = 0;
    server.online = true;
    server.isOfficial = false;
    server.supercharged = false;
    server.position = position;
    server.lastChannelId = lastChannelId;
    return server;
}

} // namespace belmiq
