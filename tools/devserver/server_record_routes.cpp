/*
 * Manages the server records in demo.servers: creating them under a quota, changing and deleting
 * them, and searching the public directory. Handlers find a record by id, check the caller's
 * rights and only then touch it. A patch is tried on a copy and written back whole; patches and
 * deletions then go through demo.serverLists to tell the users whose lists hold the server. The
 * directory works on copies of the listed records, which it filters, sorts and cuts to a page. Its
 * fixed paths must be registered before the GET route that takes a server id.
 */
#include "tools/devserver/server_record_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/server_list_routes.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <map>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Counted after trimming, in UTF-16 units as QString::size gives them; creation and patch share
// the limit.
constexpr qsizetype kMaxServerNameLength = 100;

// The count must be a multiple of 4, because the buffer is filled in 32-bit words and any rest
// would stay uninitialized. Each byte becomes two digits: 4 bytes are one word and 8 digits, 16
// bytes are four words and 32 digits.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// With three servers stored the id is "s4-" and 8 hex digits. The number can come up again after a
// deletion, so the random part is what keeps ids apart.
QString newServerId(const DemoState& demo) {
    return QStringLiteral("s%1").arg(demo.servers.size() + 1) + QLatin1Char('-') + randomHex(4);
}

QHttpServerResponse serverNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("server not found"));
}

QHttpServerResponse notTheOwner() {
    return errorResponse(Status::Forbidden, QStringLiteral("only the owner can change this server"));
}

bool isOwner(const Json& server, const QString& userId) {
    return textMember(server, "owner_id") == userId;
}

// The owner may change the record; on the community it serves, so may the members who manage it
// (an Administrator holds every bit, Manage Server among them).
bool mayUpdate(const DemoState& demo, const Json& server, const QString& userId) {
    // hasPermission is asked about the user without naming a server, so its answer counts only for
    // the community's own record. Without the id test, a manager of the community could change
    // other servers too.
    return isOwner(server, userId) || (textMember(server, "id") == demo.communityServerId &&
                                       hasPermission(demo, userId, grant::manageServer));
}

// Counted afresh from the records each time, so deleting a free server gives its place back
// without any counter to keep in step.
int freeServersOwnedBy(const DemoState& demo, const QString& userId) {
    return int(std::count_if(demo.servers.begin(), demo.servers.end(), [&](const Json& server) {
        return isOwner(server, userId) && textMember(server, "tier") == QLatin1String("free");
    }));
}

// Two kinds of server are made here. Tier "free" is hosted: it counts against the quota, gets its
// address from communityAddress and is passed to hostedCreated. Any other tier is run by its
// owner, who supplies the api_url and receives a token.
void addCreation(const RouteContext& c, const std::function<QUrl()>& communityAddress,
                 const std::function<void(const Json&)>& hostedCreated) {
    c.http.route("/me/server-quota", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            const int used = freeServersOwnedBy(c.demo, userIdOf(claims));
            const int max = c.demo.freeServerLimit;
            // can_create uses the same limit as the creation route: with a maximum of 1 and one
            // server owned, 1 < 1 is false here and 1 >= 1 refuses there.
            return jsonResponse({{"free", {{"used", used}, {"max", max}, {"can_create", used < max}}}});
        });
    });
    c.http.route(
        "/servers", Method::Post, [c, communityAddress, hostedCreated](const QHttpServerRequest& request) {
            return c.api.guarded(request, [&c, &communityAddress, &hostedCreated](
                                              const Json& claims, const QHttpServerRequest& create) {
                const Json body = jsonBody(create);
                const QString name = textMember(body, "name").trimmed();
                if (name.isEmpty() || name.size() > kMaxServerNameLength)
                    return errorResponse(Status::BadRequest, QStringLiteral("a name is required"));
                const bool hosted = textMember(body, "tier") == QLatin1String("free");
                if (hosted && freeServersOwnedBy(c.demo, userIdOf(claims)) >= c.demo.freeServerLimit)
                    return errorResponse(Status::Forbidden, QStringLiteral("free server limit reached"));
                const QString id = newServerId(c.demo);
                // The owner is taken from the claims, not from the body, so a caller can only
                // create servers of their own. The slug starts empty and can be set later by a
                // patch.
                Json server = {
                    {"id", id},
                    {"owner_id", userIdOf(claims)},
                    {"name", name},
                    {"slug", ""},
                    {"api_url", hosted ? communityAddress().toString() : textMember(body, "api_url")},
                    {"is_public", body.value("is_public", false)},
                    {"tags", Json::array()},
                    {"category", nullptr},
                    {"member_count", 1},
                    // A hosted server comes online once its build has run.
                    {"online", false},
                    {"created_at", nextTimestamp()}};
                // Only hosted servers carry a tier, and freeServersOwnedBy counts by it; without
                // this line the quota would never fill.
                if (hosted)
                    server["tier"] = "free";
                c.demo.servers.push_back(server);
                // Called after the record is stored, so a callback that looks the server up by id
                // can find it. It receives the local copy, and changes to the stored record do not
                // reach that copy.
                if (hosted)
                    hostedCreated(server);
                // The token is put in this answer and not in the record, so later reads of the
                // server do not show it.
                Json answer = {{"server", server}};
                if (!hosted)
                    answer["token"] = "srv_" + randomHex(16).toStdString();
                return jsonResponse(answer, Status::Created);
            });
        });
}

// The changes of the record; a slug is unique, lower-case letters, digits and dashes.
std::optional<QHttpServerResponse> applyServerPatch(DemoState& demo, Json& server, const Json& body) {
    // The slug is 3 to 32 characters long: one at each end plus 1 to 30 between them. "a-b"
    // passes, while "ab" and "-ab" fail. The pattern ends in \z because $ would also accept a
    // newline at the end.
    static const QRegularExpression slugShape(QStringLiteral("^[a-z0-9][a-z0-9-]{1,30}[a-z0-9]\\z"));
    static const QRegularExpression clanTagShape(QStringLiteral("^[A-Z0-9]{3}\\z"));
    if (body.contains("slug")) {
        const QString slug = textMember(body, "slug");
        if (!slugShape.match(slug).hasMatch())
            return errorResponse(Status::BadRequest, QStringLiteral("invalid slug"));
        for (const Json& other : demo.servers)
            if (&other != &server && textMember(other, "slug").compare(slug, Qt::CaseInsensitive) == 0)
                return errorResponse(Status::Conflict, QStringLiteral("slug is already taken"));
        server["slug"] = slug;
    }
    // An empty tag clears the stored one to null. Lower-case letters are refused, not converted:
    // "AB1" passes and "ab1" does not.
    if (body.contains("clan_tag")) {
        const QString tag = textMember(body, "clan_tag");
        if (!tag.isEmpty() && !clanTagShape.match(tag).hasMatch())
            return errorResponse(Status::BadRequest, QStringLiteral("invalid clan tag"));
        server["clan_tag"] = tag.isEmpty() ? Json() : Json(tag);
    }
    if (body.contains("name")) {
        const QString name = textMember(body, "name").trimmed();
        if (name.isEmpty() || name.size() > kMaxServerNameLength)
            return errorResponse(Status::BadRequest, QStringLiteral("invalid name"));
        server["name"] = name;
    }
    // A key that is not sent leaves its field alone, while one sent with null or another value
    // that is not a string clears it to null.
    for (const char* key : {"description", "icon_url", "banner_url", "category"})
        if (body.contains(key))
            server[key] = body[key].is_string() ? body[key] : Json();
    // Anything but an array empties the tags, whereas a value of the wrong type for is_public
    // below is ignored and the old one stays.
    if (body.contains("tags"))
        server["tags"] = body["tags"].is_array() ? body["tags"] : Json::array();
    if (body.contains("is_public") && body["is_public"].is_boolean())
        server["is_public"] = body["is_public"];
    return std::nullopt;
}

void addRecordChanges(const RouteContext& c) {
    c.http.route("/servers/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json& claims, const QHttpServerRequest& patch) {
            Json* server = c.demo.server(serverId);
            if (!server)
                return serverNotFound();
            if (!mayUpdate(c.demo, *server, userIdOf(claims)))
                return errorResponse(Status::Forbidden, QStringLiteral("you may not change this server"));
            // The patch writes field by field and can refuse halfway, for example at a bad name
            // after a good slug. Working on a copy means a refused request leaves the stored
            // record as it was.
            Json changed = *server;
            if (std::optional<QHttpServerResponse> refusal = applyServerPatch(c.demo, changed, jsonBody(patch)))
                return std::move(*refusal);
            *server = changed;
            // Every member's list shows the record: their rails follow the change.
            for (auto& [user, list] : c.demo.serverLists.items())
                for (const Json& entry : list)
                    if (textMember(entry, "server_id") == serverId)
                        announceServerListChange(c, QString::fromStdString(user));
            return jsonResponse(*server);
        });
    });
    c.http.route("/servers/<arg>/moderation", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Json* server = c.demo.server(serverId);
            if (!server)
                return serverNotFound();
            // Stricter than a patch: members with the right to manage the community are refused
            // here, and so they are at the deletion below.
            if (!isOwner(*server, userIdOf(claims)))
                return notTheOwner();
            return jsonResponse({{"server_id", serverId},
                                 {"public_listing_banned", server->value("public_listing_banned", false)},
                                 {"reason", server->value("moderation_reason", Json())}});
        });
    });
    c.http.route("/servers/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Json* server = c.demo.server(serverId);
            if (!server)
                return serverNotFound();
            if (!isOwner(*server, userIdOf(claims)))
                return errorResponse(Status::Forbidden, QStringLiteral("only the owner can delete a server"));
            // The record that server points to is removed here, so the pointer must not be used
            // afterwards. The rest of the handler works with serverId, which the lambda holds by
            // value.
            c.demo.servers.erase(std::remove_if(c.demo.servers.begin(), c.demo.servers.end(),
                                                [&](const Json& s) { return textMember(s, "id") == serverId; }),
                                 c.demo.servers.end());
            for (auto& [user, list] : c.demo.serverLists.items()) {
                // Comparing sizes shows whether this list held the server, so only users whose
                // list became shorter are told.
                const auto before = list.size();
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const Json& e) { return textMember(e, "server_id") == serverId; }),
                           list.end());
                if (list.size() != before)
                    announceServerListChange(c, QString::fromStdString(user));
            }
            return jsonResponse({{"ok", true}});
        });
    });
}

// The ban wins over the owner's choice: is_public may be true and the server still stays out of
// the directory. A missing is_public counts as not public, a missing ban as none.
bool isListed(const Json& server) {
    return server.value("is_public", false) && !server.value("public_listing_banned", false);
}

// All filters must hold together, and an empty or absent one for text, category or tags lets
// everything through. The text may be in the name or the description in any letter case; category
// and tags must match exactly.
bool matchesDirectoryQuery(const Json& server, const QUrlQuery& query) {
    if (!isListed(server))
        return false;
    const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (!text.isEmpty() && !textMember(server, "name").contains(text, Qt::CaseInsensitive) &&
        !textMember(server, "description").contains(text, Qt::CaseInsensitive))
        return false;
    const QString category = query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded);
    if (!category.isEmpty() && textMember(server, "category") != category)
        return false;
    const QString tags = query.queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded);
    // Each tag asked for must be present, so "rpg,dice" needs both; empty parts, as in
    // "rpg,,dice", are skipped.
    for (const QString& tag : tags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Held in a variable because value returns a new object at each call, and begin and end
        // must come from the same one.
        const Json serverTags = server.value("tags", Json::array());
        if (std::find(serverTags.begin(), serverTags.end(), Json(tag.toStdString())) == serverTags.end())
            return false;
    }
    // Offline servers are hidden unless the query says online=false, which shows both kinds. A new
    // server starts with online false and so is missing from a plain search until that changes.
    if (query.queryItemValue(QStringLiteral("online")) != QLatin1String("false") && !server.value("online", false))
        return false;
    if (query.queryItemValue(QStringLiteral("official")) == QLatin1String("true") && !server.value("is_official", false))
        return false;
    return true;
}

// Any sort other than "newest", an empty one included, puts the largest member_count first.
// created_at is compared as text, so its format must sort in time order. Ties keep the order of
// the input, which stops equal servers from changing places between pages.
Json sortedForDirectory(Json servers, const QString& sort) {
    std::stable_sort(servers.begin(), servers.end(), [&](const Json& a, const Json& b) {
        if (sort == QLatin1String("newest"))
            return a.value("created_at", "") > b.value("created_at", "");
        return a.value("member_count", 0) > b.value("member_count", 0);
    });
    return servers;
}

// Counts over all listed servers, offline ones included, so total can be higher than that of a
// plain search. The maps return categories and tags sorted by name.
Json directoryFacets(const DemoState& demo) {
    std::map<std::string, int> categories;
    std::map<std::string, int> tags;
    int total = 0, online = 0, official = 0;
    for (const Json& server : demo.servers) {
        if (!isListed(server))
            continue;
        ++total;
        online += server.value("online", false) ? 1 : 0;
        official += server.value("is_official", false) ? 1 : 0;
        // New servers have a null category; the type test leaves them out of the categories while
        // they still count in the totals.
        if (server.value("category", Json()).is_string())
            ++categories[server["category"].get<std::string>()];
        for (const Json& tag : server.value("tags", Json::array()))
            if (tag.is_string())
                ++tags[tag.get<std::string>()];
    }
    Json categoryList = Json::array();
    for (const auto& [slug, count] : categories)
        categoryList.push_back({{"slug", slug}, {"count", count}});
    Json tagList = Json::array();
    for (const auto& [tag, count] : tags)
        tagList.push_back({{"tag", tag}, {"count", count}});
    return {{"online_total", online}, {"total", total}, {"official_total", official},
            {"categories", categoryList}, {"top_tags", tagList}};
}

// The fallback serves for a missing value, text that is no number and a negative number. Zero is
// accepted, so limit=0 gives an empty page and not the default.
int queryNumber(const QUrlQuery& query, const char* key, int fallback) {
    bool ok = false;
    const int value = query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

void addDirectory(const RouteContext& c) {
    c.http.route("/servers/discover", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            const QUrlQuery query(ask.url());
            Json matching = Json::array();
            for (const Json& server : c.demo.servers)
                if (matchesDirectoryQuery(server, query))
                    matching.push_back(server);
            matching = sortedForDirectory(std::move(matching), query.queryItemValue(QStringLiteral("sort")));
            const int offset = queryNumber(query, "offset", 0);
            // The limit is 24 by default and at most 100: limit=500 gives 100.
            const int limit = std::min(queryNumber(query, "limit", 24), 100);
            Json page = Json::array();
            // With 30 matches and offset=24 the page holds entries 24 to 29, while total still
            // says 30. An offset past the end gives an empty page; as the size is tested first,
            // offset + limit is not even added up then.
            for (int i = offset; i < int(matching.size()) && i < offset + limit; ++i)
                page.push_back(matching[i]);
            return jsonResponse({{"servers", page}, {"total", matching.size()}});
        });
    });
    c.http.route("/servers/discover/trending", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest& ask) {
            // Uses isListed alone and not the search filters, so offline servers can appear here.
            Json listed = Json::array();
            for (const Json& server : c.demo.servers)
                if (isListed(server))
                    listed.push_back(server);
            listed = sortedForDirectory(std::move(listed), QString());
            const int limit = queryNumber(QUrlQuery(ask.url()), "limit", 8);
            // The size test is needed because begin() + limit would lie beyond the end of a
            // shorter list.
            if (int(listed.size()) > limit)
                listed.erase(listed.begin() + limit, listed.end());
            return jsonResponse({{"servers", listed}});
        });
    });
    c.http.route("/servers/categories", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            return jsonResponse(directoryFacets(c.demo));
        });
    });
    // After the directory's own paths, which this one would swallow.
    c.http.route("/servers/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json&, const QHttpServerRequest&) {
            const Json* server = c.demo.server(serverId);
            return server ? jsonResponse(*server) : serverNotFound();
        });
    });
}

} // namespace

// Both callbacks are copied into the handler that creates servers and run at request time, so
// whatever they refer to must live as long as the routes. Neither may be empty: calling an empty
// std::function throws, which would happen at the first hosted server.
void addServerRecordRoutes(const RouteContext& context, std::function<QUrl()> communityAddress,
                           std::function<void(const Json& server)> hostedCreated) {
    addCreation(context, communityAddress, hostedCreated);
    addRecordChanges(context);
    addDirectory(context);
}

} // namespace belmiq::devserver
