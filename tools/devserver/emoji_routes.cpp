/*
 * Registers the HTTP handlers for custom emojis, which all work on the in-memory state in
 * `c.community.emojis`. One flag, fixed at registration, decides whether listing, uploading and
 * deleting use the shared community list or the caller's own list, and whether a change needs a
 * permission and is pushed as an event. An uploaded emoji lives in two places, a JSON entry in its
 * list and its bytes in `images` under the same id, so an upload fills both and a delete clears
 * both.
 */
#include "tools/devserver/emoji_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/multipart_body.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

constexpr int kMaxResolveIds = 100;
// This is 512 * 1024 bytes. An image of exactly this size is accepted, and one byte more is
// refused.
constexpr qsizetype kMaxEmojiBytes = 524288;

bool isEmojiImageType(const QString& contentType) {
    static const QStringList kinds = {QStringLiteral("image/gif"), QStringLiteral("image/png"),
                                      QStringLiteral("image/webp")};
    return kinds.contains(contentType);
}

// The emojis a request works on: the community's, or the user's personal ones.
Json& emojiListOf(const RouteContext& c, bool asCommunity, const QString& userId) {
    if (asCommunity)
        return c.community.emojis.serverEmojis;
    // The first access for a user adds a null entry under their id, which becomes an empty array
    // below. Without that, a user with no emojis would be listed as null instead of [].
    Json& list = c.community.emojis.personal[userId.toStdString()];
    if (!list.is_array())
        list = Json::array();
    return list;
}

bool mayChangeEmojis(const RouteContext& c, bool asCommunity, const QString& userId) {
    return !asCommunity || hasPermission(c.demo, userId, grant::manageEmojis);
}

// Every check runs before the first write, so a refused upload leaves both the list and the images
// as they were.
QHttpServerResponse uploadEmoji(const RouteContext& c, bool asCommunity, const QString& userId, const QHttpServerRequest& upload) {
    // `\z` matches only at the very end of the name, whereas `$` would also let a name with a
    // trailing newline through.
    static const QRegularExpression nameShape(QStringLiteral("^[a-z0-9_]{2,32}\\z"));
    if (!mayChangeEmojis(c, asCommunity, userId))
        return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
    const std::optional<MultipartBody> form =
        MultipartBody::parse(headerValue(upload, "Content-Type").value_or(QByteArray()), upload.body());
    if (!form || !form->file || !isEmojiImageType(form->file->contentType))
        return errorResponse(Status::BadRequest, QStringLiteral("a gif, png or webp image is required"));
    if (form->file->bytes.size() > kMaxEmojiBytes)
        return errorResponse(Status::BadRequest, QStringLiteral("the image is over 512 KiB"));
    // If the field is repeated, the last one wins. If it is missing, the name stays empty and
    // fails the two-character minimum.
    QString name;
    for (const auto& [field, value] : form->fields)
        if (field == QLatin1String("name"))
            name = value;
    if (!nameShape.match(name).hasMatch())
        return errorResponse(Status::BadRequest, QStringLiteral("invalid emoji name"));
    Json& list = emojiListOf(c, asCommunity, userId);
    // With a limit of 50, an upload passes while the list holds 49 and is refused once it holds
    // 50. Personal lists are not capped here.
    if (asCommunity && int(list.size()) >= c.community.emojis.limit)
        return errorResponse(Status::Forbidden, QStringLiteral("emoji limit reached"));
    // Id128 gives 32 hex digits without braces or hyphens, so the 16 that are kept fit into a URL
    // path unescaped.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(16);
    Json emoji = {{"id", id},
                  {"name", name},
                  {"url", "/emojis/" + id.toStdString() + "/image"},
                  {"animated", form->file->contentType == QLatin1String("image/gif")},
                  {"file_size", form->file->bytes.size()},
                  {"mime_type", form->file->contentType},
                  {"created_at", nextTimestamp()}};
    list.push_back(emoji);
    c.community.emojis.images.insert(id, {form->file->contentType.toUtf8(), form->file->bytes});
    if (asCommunity)
        c.events.push({{"type", "emoji_added"}, {"emoji", emoji}});
    return jsonResponse(emoji, Status::Created);
}

} // namespace

// The handlers run after this function has returned, so each one captures its own copy of the
// context, and the inner callbacks refer to that copy.
void addEmojiRoutes(const RouteContext& c, bool asCommunity) {
    c.http.route("/emojis/<arg>/image", Method::Get,
                 [c](const QString& id, const QHttpServerRequest& request) {
                     // This callback receives no claims, so the answer depends on the id alone and
                     // not on who asks.
                     return c.api.open(request, [&c, emojiId = pathArg(id)] {
                         const auto image = c.community.emojis.images.constFind(emojiId);
                         if (image == c.community.emojis.images.constEnd())
                             return errorResponse(Status::NotFound, QStringLiteral("no such emoji"));
                         return QHttpServerResponse(image->first, image->second);
                     });
                 });
    c.http.route("/emojis/resolve", Method::Get, [c, asCommunity](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, asCommunity](const Json&, const QHttpServerRequest& ask) {
            // The value is decoded before the split, so commas sent as %2C separate ids too. Empty
            // parts are dropped: "a,,b" gives two ids, and a missing parameter gives none and
            // resolves to an empty list.
            const QStringList ids = QUrlQuery(ask.url()).queryItemValue(QStringLiteral("ids"), QUrl::FullyDecoded)
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (ids.size() > kMaxResolveIds)
                return errorResponse(Status::BadRequest, QStringLiteral("at most 100 ids"));
            // Repeated ids count here, and a request refused above is not recorded.
            c.community.emojis.resolveSizes.append(int(ids.size()));
            Json found = Json::array();
            // Walks the stored emojis rather than the requested ids, so "a,a" yields one emoji,
            // the result follows list order, and unknown ids are simply left out.
            const auto collect = [&](const Json& list) {
                for (const Json& emoji : list)
                    if (ids.contains(textMember(emoji, "id")))
                        found.push_back(emoji);
            };
            if (asCommunity)
                collect(c.community.emojis.serverEmojis);
            else
                for (const Json& list : c.community.emojis.personal)
                    collect(list);
            return jsonResponse({{"emojis", found}});
        });
    });
    c.http.route("/emojis", Method::Get, [c, asCommunity](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, asCommunity](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            Json answer = {{"emojis", emojiListOf(c, asCommunity, userId)}};
            if (asCommunity) {
                answer["limit"] = c.community.emojis.limit;
                answer["can_manage"] = mayChangeEmojis(c, asCommunity, userId);
            }
            return jsonResponse(answer);
        });
    });
    c.http.route("/emojis", Method::Post, [c, asCommunity](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, asCommunity](const Json& claims, const QHttpServerRequest& upload) {
            return uploadEmoji(c, asCommunity, userIdOf(claims), upload);
        });
    });
    c.http.route("/emojis/<arg>", Method::Delete, [c, asCommunity](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, asCommunity, emojiId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            if (!mayChangeEmojis(c, asCommunity, userId))
                return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
            // As the core server this is the caller's own list, so another user's emoji id ends in
            // the 404 below, before its image could be removed.
            Json& list = emojiListOf(c, asCommunity, userId);
            const auto before = list.size();
            list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& e) { return textMember(e, "id") == emojiId; }),
                       list.end());
            if (list.size() == before)
                return errorResponse(Status::NotFound, QStringLiteral("emoji not found"));
            c.community.emojis.images.remove(emojiId);
            if (asCommunity)
                c.events.push({{"type", "emoji_removed"}, {"emoji", {{"id", emojiId}}}});
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace belmiq::devserver
