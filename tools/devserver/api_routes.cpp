/*
 * Handles the own profile, server info and first-message reports, and provides the two wrappers
 * that handlers run in. open records the request and may answer that the server is still starting;
 * guarded adds authentication on top and passes the claims on. Both call the handler before they
 * return, so handlers may capture locals by reference. Profile data lives in the shared demo
 * state, keyed by the "sub" claim.
 */
#include "tools/devserver/api_routes.h"

#include "tools/devserver/auth_module.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/stored_objects.h"

namespace belmiq::devserver {

namespace {
using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;
} // namespace

ApiRoutes::ApiRoutes(DemoState& state, const AuthModule& auth) : _state(state), _auth(auth) {}

Json ApiRoutes::requestCounts() const {
    Json counts = Json::object();
    for (auto it = _requestCounts.cbegin(); it != _requestCounts.cend(); ++it)
        counts[it.key().toStdString()] = it.value();
    return counts;
}

QHttpServerResponse ApiRoutes::open(const QHttpServerRequest& request,
                                    const std::function<QHttpServerResponse()>& handler) {
    // Recorded before anything can refuse the request, so the counts and patch bodies include
    // requests answered 503 or 401.
    const QString label = requestLabel(request);
    ++_requestCounts[label];
    if (request.method() == Method::Patch)
        _patchBodies[label].append(jsonBody(request));
    // Each request through here uses up one of the remaining refusals: with 2 left, the next two
    // get 503 and the third reaches its handler.
    if (_starting.remaining > 0) {
        --_starting.remaining;
        QHttpServerResponse response =
            jsonResponse({{"code", "TENANT_STARTING"}, {"error", "server is starting"}}, Status::ServiceUnavailable);
        if (_starting.retryAfterSeconds)
            response.setHeader("retry-after", QByteArray::number(*_starting.retryAfterSeconds));
        return response;
    }
    return handler();
}

QHttpServerResponse ApiRoutes::guarded(const QHttpServerRequest& request, const Handler& handler) {
    // Authentication runs inside open, so while the server is starting even a request with a bad
    // token gets 503, not 401.
    return open(request, [&] {
        const std::optional<Json> claims = _auth.authenticate(request);
        if (!claims)
            return errorResponse(Status::Unauthorized, QStringLiteral("invalid or expired token"));
        return handler(*claims, request);
    });
}

// Layers the profile from weakest to strongest: claims, then the fallback name, then the stored
// entry. For "sub" u1 with nothing stored, the display name is u1; a stored "username" of ana
// makes it ana, and a stored "display_name" beats both. The claims must contain "sub".
Json ApiRoutes::profileOf(const Json& claims) const {
    Json profile = {{"id", claims["sub"]}, {"guest", claims.value("guest", false)}};
    if (claims.contains("email"))
        profile["email"] = claims["email"];
    const Json stored = _state.profiles.value(claims["sub"].get<std::string>(), Json::object());
    // Until the user picks a display name, the name they registered with stands for it.
    profile["display_name"] = stored.value("username", claims["sub"]);
    // Has to come last, so that stored members replace the defaults set above.
    profile.update(stored);
    return profile;
}

void ApiRoutes::addRoutes(QHttpServer& http) {
    http.route("/profiles/me", Method::Get, [this](const QHttpServerRequest& request) {
        return guarded(request, [this](const Json& claims, const QHttpServerRequest&) {
            return jsonResponse(profileOf(claims));
        });
    });
    http.route("/profiles/me", Method::Patch, [this](const QHttpServerRequest& request) {
        return guarded(request, [this](const Json& claims, const QHttpServerRequest& patch) {
            const Json body = jsonBody(patch);
            // Tested before the profile is touched, so a refused patch changes nothing, not even
            // its other members.
            if (const auto avatar = body.find("avatar_url");
                avatar != body.end() && avatar->is_string() &&
                !isOwnPictureAddress(QString::fromStdString(avatar->get<std::string>())))
                return errorResponse(Status::BadRequest,
                                     QStringLiteral("avatar_url must be an uploaded picture"));
            // Indexing creates the entry on a user's first patch.
            Json& profile = _state.profiles[claims["sub"].get<std::string>()];
            // Only these members are taken over, and only as strings; others are ignored without
            // an error, and members left out keep their stored value.
            for (const char* key : {"display_name", "status", "avatar_url", "bio", "accent_color", "accent_secondary",
                                    "activity_join_visibility"}) {
                const auto value = body.find(key);
                if (value != body.end() && value->is_string())
                    profile[key] = *value; // an empty avatar URL removes the avatar
            }
            return jsonResponse(profileOf(claims));
        });
    });
    http.route("/info", Method::Get, [this](const QHttpServerRequest& request) {
        // Uses open rather than guarded, so no token is needed. Without a community server id the
        // answer is an empty object.
        return open(request, [this] {
            Json info = Json::object();
            if (!_state.communityServerId.isEmpty())
                info["server_id"] = _state.communityServerId.toStdString();
            return jsonResponse(info);
        });
    });
    http.route("/analytics/first-message", Method::Post, [this](const QHttpServerRequest& request) {
        return guarded(request, [this](const Json& claims, const QHttpServerRequest& report) {
            Json recorded = jsonBody(report);
            // Overwrites any "user_id" in the body, so the report is filed under the signed-in
            // user.
            recorded["user_id"] = claims["sub"];
            _state.firstMessageReports.push_back(std::move(recorded));
            return jsonResponse({{"recorded", true}});
        });
    });
}

} // namespace belmiq::devserver
