/*
 * Counts each request under its label and lets a waiting scripted answer for that label go out
 * before the handler gets to run.
 */
#include "tools/devserver/area_routes.h"

#include "tools/devserver/auth_module.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

QHttpServerResponse AreaRoutes::open(const QHttpServerRequest& request,
                                     const std::function<QHttpServerResponse()>& handler) {
    const QString label = requestLabel(request);
    ++_requestCounts[label];
    if (auto it = _scripted.find(label); it != _scripted.end() && !it->isEmpty()) {
        // Taken off the queue, so it serves a single request.
        const ScriptedAnswer answer = it->takeFirst();
        return jsonResponse(answer.body, QHttpServerResponder::StatusCode(answer.status));
    }
    return handler();
}

QHttpServerResponse AreaRoutes::signedIn(const QHttpServerRequest& request, const Handler& handler) {
    return open(request, [&] {
        // Runs inside open(), so a request with a bad token is still counted, and a scripted
        // answer goes out without a token check.
        const std::optional<Json> claims = _auth.authenticate(request);
        if (!claims)
            return errorResponse(QHttpServerResponder::StatusCode::Unauthorized, QStringLiteral("invalid or expired token"));
        return handler(QString::fromStdString((*claims)["sub"].get<std::string>()), request);
    });
}

} // namespace belmiq::devserver
