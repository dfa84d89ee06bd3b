/*
 * Serves the profile routes from the shared demo state: lookups read demo.profiles through
 * knownProfileOf, while the "/profiles/me" routes change the caller's entry, found from the
 * token's claims. Handlers validate first and write afterwards, so a refused change leaves the
 * profile as it was. Clan changes are also pushed to the community's sockets, after the profile is
 * written. The batch route keeps a log of its call sizes and can be told to fail.
 */
#include "tools/devserver/profile_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_routes.h"

#include <QRegularExpression>

namespace belmiq::devserver {

namespace {

// The tag a member wears shows on their member row: the community's members reload it.
void tellClanChanged(const AccountRouteContext& c, const QString& userId) {
    // Users who are not members are skipped. The contains() check also keeps the indexing below
    // from creating an empty member row.
    const std::string id = userId.toStdString();
    if (c.demo.members.contains(id))
        c.communityEvents.push({{"type", "member_updated"},
                                {"server_id", c.demo.communityServerId},
                                {"member", listedMember(id, c.demo.members[id])}});
}

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// Inclusive: a batch of 500 ids is answered, one of 501 is refused.
constexpr int kMaxBatchIds = 500;

// Gives the client a fixed code to branch on next to the readable text.
QHttpServerResponse codedError(Status status, const char* code, const char* error) {
    return jsonResponse({{"code", code}, {"error", error}}, status);
}

// Checks the list, logs its size, applies the forced failures and only then looks up profiles.
// That order matters because failCall is compared with the length of the log.
QHttpServerResponse answerBatch(const AccountRouteContext& c, const QHttpServerRequest& request) {
    ProfileBatchControls& batch = c.account.batch;
    const Json body = jsonBody(request);
    const auto ids = body.find("user_ids");
    // find() returns end() when the body is not an object, so such a body is refused here as well.
    if (ids == body.end() || !ids->is_array() || ids->size() > kMaxBatchIds)
        return errorResponse(Status::BadRequest, QStringLiteral("user_ids must be a list of at most 500 ids"));
    // Logged before the forced failures, so refused calls count too, while malformed ones do not.
    batch.sizes.append(int(ids->size()));
    if (batch.status)
        return errorResponse(Status(*batch.status), QStringLiteral("batch refused"));
    // Counts from 1, as the current call is already in the log: with failCall at 2, the first
    // well-formed call succeeds, the second fails and the third succeeds again.
    if (batch.failCall == batch.sizes.size())
        return errorResponse(Status::InternalServerError, QStringLiteral("batch failed"));
    // Ids that are not strings or have no known profile are left out, so the answer can be shorter
    // than the request. An id sent twice is answered twice.
    Json profiles = Json::array();
    for (const Json& id : *ids)
        if (id.is_string())
            if (Json profile = knownProfileOf(c.demo, QString::fromStdString(id.get<std::string>())); !profile.is_null())
                profiles.push_back(std::move(profile));
    return jsonResponse({{"profiles", profiles}});
}

// Scans all profiles and ignores case, so "Anna" blocks "anna". The caller's own id is passed as
// the exception, which lets them send their current name again.
bool usernameTaken(const DemoState& demo, const QString& username, const QString& except) {
    for (auto it = demo.profiles.begin(); it != demo.profiles.end(); ++it)
        if (QString::fromStdString(it.key()) != except && textMember(*it, "username").compare(username, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void addOwnProfileRoutes(const AccountRouteContext& c) {
    c.http.route("/profiles/me/username", Method::Patch, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& change) {
            const QString me = accountUserOf(claims);
            const QString username = textMember(jsonBody(change), "username");
            // Lower-case letters, digits, underscore and dot, 3 to 32 of them: "a.b" passes, "ab"
            // and "Anna" do not. Static, so the pattern is compiled once.
            static const QRegularExpression valid(QStringLiteral("^[a-z0-9_.]{3,32}$"));
            if (!valid.match(username).hasMatch())
                return codedError(Status::BadRequest, "USERNAME_INVALID", "username is not valid");
            // Runs before the write below, so a conflict leaves the old name in place.
            if (usernameTaken(c.demo, username, me))
                return codedError(Status::Conflict, "USERNAME_TAKEN", "username is taken");
            c.demo.profiles[me.toStdString()]["username"] = username.toStdString();
            return jsonResponse(knownProfileOf(c.demo, me));
        });
    });
    c.http.route("/profiles/me/push-token", Method::Put, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& registration) {
            const Json body = jsonBody(registration);
            if (textMember(body, "fcm_token").isEmpty() || textMember(body, "device_id").isEmpty())
                return codedError(Status::BadRequest, "INVALID_BODY", "fcm_token and device_id are required");
            // The whole body is kept under the user's id, including members that were not checked
            // above.
            c.account.pushRegistrations.insert(accountUserOf(claims), body);
            return jsonResponse({{"ok", true}});
        });
    });
    c.http.route("/profiles/me", Method::Delete, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest&) {
            const QString me = accountUserOf(claims);
            // Deleting twice is not an error: the second call answers success with "already" and
            // does not add the id to the list again.
            if (c.account.deletedAccounts.contains(me))
                return jsonResponse({{"deleted", true}, {"already", true}});
            c.account.deletedAccounts.append(me);
            // Only the profile goes here; the member row in demo.members stays.
            c.demo.profiles.erase(me.toStdString());
            return jsonResponse({{"deleted", true}});
        });
    });
    // The core server lets a user wear the tag of a server that has one.
    c.http.route("/profiles/me/clan", Method::Put, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& wear) {
            const std::string serverId = textMember(jsonBody(wear), "server_id").toStdString();
            for (const Json& server : c.demo.servers) {
                // A server without a tag is passed over like one with another id, so both cases
                // end in the same 403 below.
                if (server.value("id", "") != serverId || !server.contains("clan_tag"))
                    continue;
                // A reference into the shared state, so the three assignments change the stored
                // profile.
                Json& profile = c.demo.profiles[accountUserOf(claims).toStdString()];
                profile["clan_server_id"] = serverId;
                profile["clan_server_name"] = server.value("name", Json());
                profile["clan_tag"] = server["clan_tag"];
                // Comes after the writes, so the member row is built when the profile already has
                // the new tag.
                tellClanChanged(c, accountUserOf(claims));
                return jsonResponse(profile);
            }
            return codedError(Status::Forbidden, "CLAN_NOT_REQUESTABLE", "this server's tag cannot be worn");
        });
    });
    c.http.route("/profiles/me/clan", Method::Delete, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest&) {
            const QString me = accountUserOf(claims);
            Json& profile = c.demo.profiles[me.toStdString()];
            // Sent as null, as the profile of someone who wears none: readers forget the old tag.
            for (const char* key : {"clan_server_id", "clan_server_name", "clan_tag"})
                profile[key] = nullptr;
            tellClanChanged(c, me);
            return jsonResponse(knownProfileOf(c.demo, me));
        });
    });
    // As a community server: the member agrees to wear the community's tag.
    c.http.route("/members/me/clan", Method::Put, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json&, const QHttpServerRequest&) {
            // An empty community server id means there is no community to answer for. Otherwise
            // the agreement is just acknowledged and nothing is stored.
            if (c.demo.communityServerId.isEmpty())
                return errorResponse(Status::NotFound, QStringLiteral("this community has no clan tag"));
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace

void addProfileRoutes(const AccountRouteContext& c) {
    addOwnProfileRoutes(c);
    c.http.route("/profiles/batch", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json&, const QHttpServerRequest& batch) { return answerBatch(c, batch); });
    });
    c.http.route("/profiles", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json&, const QHttpServerRequest& search) {
            const QString username = search.query().queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
            // Like a search box: every name that begins with the text, in the order people joined.
            Json found = Json::array();
            // Every name starts with an empty string, so a blank search would list everyone; it
            // answers an empty list instead. The text itself is compared untrimmed.
            if (!username.trimmed().isEmpty())
                for (auto it = c.demo.profiles.begin(); it != c.demo.profiles.end(); ++it)
                    if (textMember(*it, "username").startsWith(username, Qt::CaseInsensitive))
                        found.push_back(knownProfileOf(c.demo, QString::fromStdString(it.key())));
            return jsonResponse({{"data", found}});
        });
    });
    c.http.route("/profiles/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [c, id](const Json&, const QHttpServerRequest&) {
            // knownProfileOf gives null for an unknown id, which becomes the 404.
            const Json profile = knownProfileOf(c.demo, accountPathArg(id));
            if (profile.is_null())
                return errorResponse(Status::NotFound, QStringLiteral("profile not found"));
            return jsonResponse(profile);
        });
    });
}

} // namespace belmiq::devserver
