/*
 * Answers "/health" from a set of controls that a test changes through "/_test/health". Each
 * request is counted, then either kept open without an answer or answered with the chosen status.
 */
#include "tools/devserver/health_routes.h"

#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

void addHealthRoutes(const AccountRouteContext& c) {
    c.http.route("/health", [c](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        HealthControls& health = c.account.health;
        ++health.requests;
        if (health.hang) {
            // Keeping the responder leaves the request open. Hanging comes before the status, so a
            // chosen 503 is not sent while it is on.
            health.held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
            return;
        }
        const auto status = QHttpServerResponder::StatusCode(health.status);
        // Only 200 gets the normal body with the server count; any other code goes out as an
        // error.
        if (health.status == 200)
            jsonResponse({{"status", "ok"}, {"servers", c.demo.servers.size()}}).write(std::move(responder));
        else
            errorResponse(status, QStringLiteral("unhealthy")).write(std::move(responder));
    });
    c.http.route("/_test/health", QHttpServerRequest::Method::Post, [c](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        HealthControls& health = c.account.health;
        // The two settings are independent, and a missing or wrongly typed one keeps its value.
        // Turning "hang" off affects new requests only; this route does not answer those already
        // held.
        if (const auto status = body.find("status"); status != body.end() && status->is_number_integer())
            health.status = status->get<int>();
        if (const auto hang = body.find("hang"); hang != body.end() && hang->is_boolean())
            health.hang = hang->get<bool>();
        return jsonResponse({{"ok", true}});
    });
}

} // namespace belmiq::devserver
