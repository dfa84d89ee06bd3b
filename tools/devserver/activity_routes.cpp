/*
 * Answers a request to join a friend's game. The friendship is looked up in the friend graph and
 * the answer in joinTargets, both in the shared account state.
 */
#include "tools/devserver/activity_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

// One row stands for a friendship whoever asked, so both directions are compared. Pending and
// blocked rows don't count.
bool activityFriendsAccepted(const AccountState& account, const QString& a, const QString& b) {
    for (const Json& row : account.friends.rows) {
        const QString from = textMember(row, "user_id"), to = textMember(row, "friend_id");
        if (textMember(row, "status") == QLatin1String("accepted") &&
            ((from == a && to == b) || (from == b && to == a)))
            return true;
    }
    return false;
}

} // namespace

void addActivityRoutes(const AccountRouteContext& c) {
    // The context is copied into the handler, which outlives this call; its reference members must
    // outlive the routes.
    c.http.route("/activities/join/<arg>", QHttpServerRequest::Method::Post,
                 [c](const QString& arg, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
            const QString friendId = accountPathArg(arg);
            // Checked before the target lookup, so a stranger gets 403 whether or not the user has
            // a joinable game.
            if (!activityFriendsAccepted(c.account, accountUserOf(claims), friendId))
                return errorResponse(QHttpServerResponder::StatusCode::Forbidden,
                                     QStringLiteral("you may not join this user"));
            const auto target = c.account.joinTargets.constFind(friendId);
            if (target == c.account.joinTargets.constEnd())
                return errorResponse(QHttpServerResponder::StatusCode::NotFound, QStringLiteral("no joinable game"));
            return jsonResponse(*target);
        });
    });
}

} // namespace belmiq::devserver
