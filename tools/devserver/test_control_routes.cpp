/*
 * Lets a test steer a running devserver over HTTP. The handlers parse small JSON bodies and pass
 * them on to the auth module, the API routes and the event hub, whose later behaviour then
 * changes; the stats and echo routes only report. The three objects are captured by reference and
 * must outlive the server's routes.
 */
#include "tools/devserver/test_control_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/auth_module.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;

// A missing key and a value of the wrong type, such as "3" or 3.5, both give nullopt, so each
// caller decides whether that means keep, clear or zero.
std::optional<int> optionalInt(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

Json echoOf(const QHttpServerRequest& request) {
    Json headers = Json::object();
    // Names are lowercased so that a test can look them up without caring about the client's
    // spelling. If a header is repeated, the last value wins.
    for (const auto& [name, value] : request.headers())
        headers[name.toLower().toStdString()] = value.toStdString();
    return {{"method", requestLabel(request).section(QLatin1Char(' '), 0, 0).toStdString()},
            {"query", request.url().query(QUrl::FullyEncoded).toStdString()},
            {"headers", headers},
            {"body", request.body().toStdString()}};
}

} // namespace

void addTestControlRoutes(QHttpServer& http, AuthModule& auth, ApiRoutes& api, EventHub& events) {
    http.route("/_test/push", Method::Post, [&events](const QHttpServerRequest& request) {
        return jsonResponse({{"delivered", events.push(jsonBody(request))}});
    });
    http.route("/_test/drop-sockets", Method::Post,
               [&events](const QHttpServerRequest&) { return jsonResponse({{"dropped", events.dropAll()}}); });
    http.route("/_test/sockets", Method::Post, [&events](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // Anything but a boolean true means unfrozen, so an empty body unfreezes.
        const bool frozen = body.contains("frozen") && body["frozen"].is_boolean() && body["frozen"].get<bool>();
        // Set before the sockets are dropped, so a client that reconnects at once already meets
        // the frozen state. Unfreezing drops nothing and answers 0.
        events.setCloseOnAccept(frozen);
        return jsonResponse({{"dropped", frozen ? events.dropAll() : 0}});
    });
    http.route("/_test/refresh", Method::Post, [&auth](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        RefreshControls& controls = auth.refreshControls();
        if (body.contains("refuse") && body["refuse"].is_boolean())
            controls.refuse = body["refuse"].get<bool>();
        // Absent members keep their value, except retry_after, which is cleared. So {"throttle":
        // 2} leaves refuse and the delay alone but removes an earlier retry_after.
        controls.throttleCount = optionalInt(body, "throttle").value_or(controls.throttleCount);
        controls.retryAfterSeconds = optionalInt(body, "retry_after");
        controls.delayMs = optionalInt(body, "delay_ms").value_or(controls.delayMs);
        return jsonResponse({{"ok", true}});
    });
    http.route("/_test/starting", Method::Post, [&api](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        // Replaces both settings at once: an empty body sets the count to 0 and clears
        // retry_after.
        api.starting() = StartingControls{optionalInt(body, "count").value_or(0), optionalInt(body, "retry_after")};
        return jsonResponse({{"ok", true}});
    });
    http.route("/_test/token-lifetime", Method::Post, [&auth](const QHttpServerRequest& request) {
        if (const auto seconds = optionalInt(jsonBody(request), "seconds"))
            auth.setTokenLifetime(*seconds);
        return jsonResponse({{"ok", true}});
    });
    http.route("/_test/stats", Method::Get, [&auth, &api, &events](const QHttpServerRequest&) {
        return jsonResponse({{"requests", api.requestCounts()},
                             {"refreshes", auth.refreshRequests()},
                             {"sockets", events.socketCount()},
                             {"authenticated_sockets", events.authenticatedCount()}});
    });
    // Registered without a method, so it answers whichever one the client uses.
    http.route("/_test/echo", [](const QHttpServerRequest& request) { return jsonResponse(echoOf(request)); });
}

} // namespace belmiq::devserver
