/*
 * Answers the hosting calls from records whose status depends on the hosting clock. Reading a
 * status or moving the clock first settles the servers, which copies a finished build into the
 * demo state and tells the users who list that server. Status and export then look the server up
 * by id and owner.
 */
#include "tools/devserver/hosting_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// One hour, reported to the client as "expires_in"; the "/_exports" page does not check a link's
// age.
constexpr qint64 kExportLinkSeconds = 3600;

// The hosted server `serverId` of `userId`, or nullptr.
const Json* ownedHostedServer(const HostingState& hosting, const QString& serverId, const QString& userId) {
    // Someone else's server gives nullptr just like an unknown id, so both answer the same 404.
    // The pointer leads into the hosting state and holds only until that record is replaced or
    // removed.
    const auto found = hosting.servers.find(serverId.toStdString());
    if (found == hosting.servers.end() || textMember(*found, "owner_id") != userId)
        return nullptr;
    return &*found;
}

QHttpServerResponse notHosted() {
    return errorResponse(Status::NotFound, QStringLiteral("hosted server not found"));
}

} // namespace

// Nothing runs this on a timer, so a build that finishes shows up at the next call. Servers
// already online are skipped, so repeated calls do not announce them again, and this function
// never takes a server offline.
void settleHostedServers(HostingState& hosting, DemoState& demo, const RoleEvents& coreEvents) {
    for (const auto& [id, hosted] : hosting.servers.items()) {
        Json* server = demo.server(QString::fromStdString(id));
        if (!server || server->value("online", false) == true || !isOnline(hosting.statusOf(hosted)))
            continue;
        (*server)["online"] = true;
        for (const auto& [user, list] : demo.serverLists.items())
            for (const Json& entry : list)
                if (entry.value("server_id", Json()) == id)
                    coreEvents.pushToUser(QString::fromStdString(user), {{"type", "servers_changed"}});
    }
}

void addHostingRoutes(const AccountRouteContext& c) {
    c.http.route("/hosting/plans", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            return jsonResponse(c.account.hosting.catalog);
        });
    });
    c.http.route(
        "/hosting/status/<arg>", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&c, serverId = accountPathArg(id)](const Json& claims,
                                                                              const QHttpServerRequest&) {
                // Runs before the ownership check, for all hosted servers, so a status call for
                // one server can bring others online.
                settleHostedServers(c.account.hosting, c.demo, c.events);
                const Json* hosted = ownedHostedServer(c.account.hosting, serverId, accountUserOf(claims));
                if (!hosted)
                    return notHosted();
                // A copy, so adding "server_id" leaves the stored record as it was.
                Json status = c.account.hosting.statusOf(*hosted);
                status["server_id"] = serverId;
                return jsonResponse(status);
            });
        });
    c.http.route("/_test/hosting/clock", Method::Post, [c](const QHttpServerRequest& request) {
        const Json advance = jsonBody(request).value("advance", Json(0));
        // Refusing negative values keeps the clock from going back past steps already reached. A
        // missing "advance" counts as 0, which is accepted and pins the clock.
        if (!advance.is_number_integer() || advance.get<qint64>() < 0)
            return errorResponse(Status::BadRequest, QStringLiteral("advance is a number of seconds"));
        c.account.hosting.advance(advance.get<qint64>());
        // Needs the clock already moved; builds that finish within the jump then go online without
        // waiting for a status call.
        settleHostedServers(c.account.hosting, c.demo, c.events);
        return jsonResponse({{"now", c.account.hosting.now()}});
    });
    c.http.route("/hosting/export/<arg>", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = accountPathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Json* hosted = ownedHostedServer(c.account.hosting, serverId, accountUserOf(claims));
            if (!hosted)
                return notHosted();
            // Checked before the prepared export, so a record with its own "export" is still
            // refused during set-up.
            if (textMember(c.account.hosting.statusOf(*hosted), "status") == QLatin1String("provisioning"))
                return errorResponse(Status::Conflict, QStringLiteral("the server is still being set up"));
            // A ticket stored in the record is sent unchanged in place of the generated one.
            if (hosted->contains("export"))
                return jsonResponse((*hosted)["export"]);
            return jsonResponse(
                {{"download_url", addressOn(c.address(), {QStringLiteral("_exports"), serverId})},
                 {"size_bytes", 1048576},
                 {"expires_in", kExportLinkSeconds}});
        });
    });
    // Where the browser the app opens on an export link lands: this server keeps no archive.
    c.http.route("/_exports/<arg>", Method::Get, [](const QString& id) {
        return standInPage(QStringLiteral("the export archive of hosted server ") + accountPathArg(id));
    });
}

} // namespace belmiq::devserver
