/*
 * Keeps profile statuses in step with sockets and with what users post, and announces changes on
 * the community hub. Both hubs get the same close and sign-in handlers, which share
 * statusWhileConnected: a close saves the status there and shows the user offline, and the next
 * authentication takes it out and restores it. The POST route writes status and activity to the
 * same profiles and records the update.
 */
#include "tools/devserver/presence_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/route_context.h"

namespace belmiq::devserver {

namespace {

void pushPresence(const AccountRouteContext& c, const QString& userId, const Json& status) {
    c.communityEvents.push({{"type", "presence_update"}, {"user_id", userId}, {"status", status}});
}

// A user whose last socket went away (signed out, forced out, gone) is offline to the others
// until a socket of theirs comes back with the status they had.
void followSocketsWithPresence(const AccountRouteContext& c, const RoleEvents& role) {
    role.onClosed([c](const EventSender& closed) {
        // While the user still has a socket on the community hub nothing changes. The check for a
        // saved status also keeps a second close from saving "offline" as the status to restore.
        if (closed.userId.isEmpty() || c.communityEvents.isConnected(closed.userId) ||
            c.account.statusWhileConnected.contains(closed.userId))
            return; // a socket of both roles closes once per role
        Json& profile = c.demo.profiles[closed.userId.toStdString()];
        // Indexing a user without a profile creates a null entry, and value() throws on null, so
        // it becomes an object first.
        if (!profile.is_object())
            profile = Json::object();
        // Saved before the next line overwrites it: a user who was "idle" shows as offline and
        // returns as "idle".
        c.account.statusWhileConnected.insert(closed.userId, profile.value("status", Json("online")));
        profile["status"] = "offline";
        pushPresence(c, closed.userId, "offline");
    });
    role.onAuthenticated([c](const EventSender& opened) {
        const auto gone = c.account.statusWhileConnected.constFind(opened.userId);
        if (gone == c.account.statusWhileConnected.cend())
            return;
        // Copied before the erase, which invalidates the iterator.
        const Json status = *gone;
        c.account.statusWhileConnected.erase(gone);
        c.demo.profiles[opened.userId.toStdString()]["status"] = status;
        pushPresence(c, opened.userId, status);
    });
}

} // namespace

void addPresenceRoutes(const AccountRouteContext& c) {
    followSocketsWithPresence(c, c.events);
    followSocketsWithPresence(c, c.communityEvents);
    c.http.route("/profiles/me/presence", QHttpServerRequest::Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest& update) {
            if (c.account.presenceFailures > 0) {
                // One request uses up one forced failure: with 2 set, two posts fail without
                // touching the profile and the third goes through.
                --c.account.presenceFailures;
                return errorResponse(QHttpServerResponder::StatusCode::InternalServerError,
                                     QStringLiteral("presence is unavailable"));
            }
            const Json body = jsonBody(update);
            // The presence of the key decides, so a null activity_kind still counts as an activity
            // update.
            const bool activity = body.contains("activity_kind");
            const QString status = textMember(body, "status");
            if (status.isEmpty() && !activity)
                return errorResponse(QHttpServerResponder::StatusCode::BadRequest,
                                     QStringLiteral("a status or an activity is required"));
            Json& profile = c.demo.profiles[accountUserOf(claims).toStdString()];
            // A status is the heartbeat: others count it only while its time is fresh.
            if (!status.isEmpty()) {
                profile["status"] = status.toStdString();
                profile["last_seen"] = nextTimestamp().toStdString();
            }
            if (activity) {
                // What friends see of the game; an empty game key clears it.
                const bool cleared = textMember(body, "game_key").isEmpty();
                // contains() has to come first, since indexing a const Json with a missing key is
                // undefined. A game sent with "details" but no "state" gets its details and a null
                // state.
                const auto shown = [&](const char* key) { return cleared || !body.contains(key) ? Json(nullptr) : body[key]; };
                profile["activity_name"] = shown("activity_name");
                profile["activity_kind"] = cleared ? Json(nullptr) : Json("game");
                profile["activity_details"] = shown("details");
                profile["activity_state"] = shown("state");
                profile["activity_started_at"] = shown("started_at");
                const QString user = accountUserOf(claims);
                // A new game without a join object drops the previous target, so it does not
                // outlive the game it belonged to.
                if (!cleared && body.contains("join") && body["join"].is_object())
                    c.account.joinTargets.insert(user, body["join"]);
                else
                    c.account.joinTargets.remove(user);
            }
            Json recorded = body;
            recorded["user_id"] = claims["sub"];
            c.account.presenceUpdates.push_back(std::move(recorded));
            // Sent for activity-only updates too, with the status the profile already had, or
            // "online" when it has none.
            c.communityEvents.push({{"type", "presence_update"},
                                    {"user_id", claims["sub"]},
                                    {"status", profile.value("status", "online")}});
            return jsonResponse({{"status", profile.value("status", "online")}});
        });
    });
}

} // namespace belmiq::devserver
