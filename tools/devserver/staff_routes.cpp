/*
 * Registers the staff endpoints on the given server, each of them passing through one shared gate
 * before its own code runs. The gate has the request signed in, refuses callers outside the staff
 * set with 403, then gives the handler the caller's id, the id from the path and the parsed body.
 * Handlers read and change the user records and listing bans in place, so a later request sees
 * what an earlier one did. Routes about a user look the record up first and answer 404 without
 * one, while listing bans accept whatever id they are given.
 */
#include "tools/devserver/staff_routes.h"

#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {
using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;
} // namespace

// The helper lambdas below are locals, so each route copies them; the routes outlive this call.
// They also hold this object's address, so it has to live as long as the server answers requests.
void StaffRoutes::addRoutes(QHttpServer& http) {
    using StaffHandler = std::function<QHttpServerResponse(const QString& staffId, const QString& id, const Json& body)>;
    // The handler is held by reference only, so it has to run before this call returns.
    const auto staffOnly = [this](const QHttpServerRequest& request, const QString& id, const StaffHandler& handler) {
        return signedIn(request, [this, id, &handler](const QString& user, const QHttpServerRequest& r) {
            if (!staff.contains(user))
                return errorResponse(Status::Forbidden, QStringLiteral("staff only"));
            return handler(user, id, jsonBody(r));
        });
    };
    // Looks before indexing, because indexing a missing key would add an empty user. The pointer
    // leads into the stored record, so writing through it is what makes a change last.
    const auto userEntry = [this](const QString& id) -> Json* {
        if (!users.contains(id.toStdString()))
            return nullptr;
        return &users[id.toStdString()];
    };
    http.route("/admin/me", Method::Get, [staffOnly](const QHttpServerRequest& request) {
        return staffOnly(request, {}, [](const QString&, const QString&, const Json&) {
            return jsonResponse({{"staff", true}});
        });
    });
    http.route("/admin/users/<arg>", Method::Get, [staffOnly, userEntry](const QString& id, const QHttpServerRequest& request) {
        return staffOnly(request, id, [userEntry](const QString&, const QString& target, const Json&) {
            Json* user = userEntry(target);
            if (!user)
                return errorResponse(Status::NotFound, QStringLiteral("no such user"));
            // A copy, so that the id is added to the answer and not to the stored record.
            Json view = *user;
            view["id"] = target.toStdString();
            return jsonResponse(view);
        });
    });
    for (const char* action : {"reset-display-name", "reset-avatar"}) {
        // Compared as a QByteArray, since comparing two char pointers would compare addresses and
        // not text. The name is worked out here, once per route, and copied into the handler.
        const std::string field = QByteArray(action) == "reset-avatar" ? "avatar_url" : "display_name";
        http.route(QStringLiteral("/admin/users/<arg>/") + QLatin1String(action), Method::Post,
                   [staffOnly, userEntry, field](const QString& id, const QHttpServerRequest& request) {
                       return staffOnly(request, id, [userEntry, field](const QString&, const QString& target, const Json&) {
                           Json* user = userEntry(target);
                           if (!user)
                               return errorResponse(Status::NotFound, QStringLiteral("no such user"));
                           (*user)[field] = nullptr;
                           return jsonResponse({{"ok", true}});
                       });
                   });
    }
    http.route("/admin/users/<arg>/ban", Method::Patch,
               [this, staffOnly, userEntry](const QString& id, const QHttpServerRequest& request) {
                   return staffOnly(request, id, [this, userEntry](const QString& me, const QString& target, const Json& body) {
                       Json* user = userEntry(target);
                       if (!user)
                           return errorResponse(Status::NotFound, QStringLiteral("no such user"));
                       // Has to come before the staff check: the caller is staff by now, so the
                       // other order would answer a self-ban with "CANNOT_BAN_STAFF".
                       if (target == me)
                           return jsonResponse({{"code", "CANNOT_BAN_SELF"}, {"error", "cannot ban yourself"}},
                                               Status::Conflict);
                       if (staff.contains(target))
                           return jsonResponse({{"code", "CANNOT_BAN_STAFF"}, {"error", "cannot ban staff"}},
                                               Status::Conflict);
                       // A body without "banned" counts as false and so lifts the ban. Lifting
                       // sets both fields to null, even when a reason was sent along.
                       const bool banned = body.value("banned", false);
                       (*user)["banned_at"] = banned ? Json("2026-01-01T00:00:00Z") : Json();
                       (*user)["ban_reason"] = banned ? Json(textMember(body, "reason").toStdString()) : Json();
                       return jsonResponse({{"ok", true}});
                   });
               });
    for (const char* kind : {"bots", "servers"}) {
        http.route(QStringLiteral("/admin/%1/<arg>/public-listing-ban").arg(QLatin1String(kind)), Method::Patch,
                   [this, staffOnly](const QString& id, const QHttpServerRequest& request) {
                       return staffOnly(request, id, [this](const QString&, const QString& target, const Json& body) {
                           // Bots and servers share this map by bare id. Lifting a ban keeps the
                           // entry, with "banned" false.
                           listingBans[target.toStdString()] = {{"banned", body.value("banned", false)},
                                                                {"reason", textMember(body, "reason").toStdString()}};
                           return jsonResponse({{"ok", true}});
                       });
                   });
    }
}

} // namespace belmiq::devserver
