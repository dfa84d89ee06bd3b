/*
 * Keeps friendships, requests and blocks as rows of one shared list, where "user_id" is the side
 * that asked or blocked, "friend_id" the other side and "status" one of "pending", "accepted" or
 * "blocked". The list reads filter those rows for the caller, and the changes edit them and then
 * push an event to the other party. The routes under "/friends" run through one wrapper that
 * checks the sign-in and can fail on request. List answers may also be held back until the test
 * control lets them go.
 */
#include "tools/devserver/friend_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

#include <QDateTime>

#include <algorithm>

namespace belmiq::devserver {

// Leaves holdLists alone, so a caller that wants later reads answered at once has to clear that
// flag as well.
int FriendGraph::releaseHeld() {
    return releaseHeldAnswers(held);
}

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;
using FriendHandler = std::function<QHttpServerResponse(const QString& me, const QHttpServerRequest& request)>;

QString rowText(const Json& row, const char* key) {
    return textMember(row, key);
}

// Direction does not matter here: a row from a to b and one from b to a both match. Callers that
// care who asked or blocked must compare "user_id" themselves.
bool between(const Json& row, const QString& a, const QString& b) {
    const QString from = rowText(row, "user_id"), to = rowText(row, "friend_id");
    return (from == a && to == b) || (from == b && to == a);
}

// The row with the other party's profile under "friend".
Json rowFor(const AccountRouteContext& c, const Json& row, const QString& me) {
    // `me` must be one of the two sides. For a row from A to B this gives B when A asks and A when
    // B asks.
    const QString other = rowText(row, "user_id") == me ? rowText(row, "friend_id") : rowText(row, "user_id");
    Json shown = row;
    // A row can name a user without a profile, since the block route takes any non-empty id but
    // the caller's own. The id then serves as the username too, so "friend" is always filled.
    Json profile = knownProfileOf(c.demo, other);
    shown["friend"] = profile.is_null() ? Json{{"id", other.toStdString()}, {"username", other.toStdString()}} : profile;
    return shown;
}

// The filter sees the stored row; "friend" is added to a copy, so profiles never end up in the
// graph and are looked up afresh on each read.
Json rowsWhere(const AccountRouteContext& c, const QString& me, const std::function<bool(const Json&)>& wanted) {
    Json rows = Json::array();
    for (const Json& row : c.account.friends.rows)
        if (wanted(row))
            rows.push_back(rowFor(c, row, me));
    return rows;
}

// Gives the key of the first profile whose username matches, ignoring case. That key is the user
// id the rows store.
std::optional<QString> userByName(const DemoState& demo, const QString& username) {
    for (auto it = demo.profiles.begin(); it != demo.profiles.end(); ++it)
        if (textMember(*it, "username").compare(username, Qt::CaseInsensitive) == 0)
            return QString::fromStdString(it.key());
    return std::nullopt;
}

// Rebuilds the array, so references and iterators into `rows` must not be used afterwards.
// `unwanted` runs once per row, in order and before that row is moved; it must not look at the
// other rows, as the earlier ones may already be moved from.
void removeRows(Json& rows, const std::function<bool(const Json&)>& unwanted) {
    Json kept = Json::array();
    for (Json& row : rows)
        if (!unwanted(row))
            kept.push_back(std::move(row));
    rows = std::move(kept);
}

// "user_id" in the event is the one who acted, not the receiver. The number of sockets reached is
// ignored, so a change stands even when the other party is not connected.
void tellFriendEvent(const AccountRouteContext& c, const QString& to, const char* type, const QString& from) {
    c.events.pushToUser(to, {{"type", type}, {"user_id", from.toStdString()}});
}

// The signed-in guard, then a failure the test asked for, then the handler.
QHttpServerResponse friendCall(const AccountRouteContext& c, const QHttpServerRequest& request,
                               const FriendHandler& handler) {
    return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
        // Removing the label uses the failure up, so the next call with the same label gets
        // through. The handler has not run at this point, so a failed call changes no rows.
        if (c.account.friends.failNext.remove(requestLabel(call)))
            return errorResponse(Status::InternalServerError, QStringLiteral("friends are unavailable"));
        return handler(accountUserOf(claims), call);
    });
}

// The route keeps `key` as a bare pointer, so it must outlive the server; the callers pass string
// literals.
void addListRoute(const AccountRouteContext& c, const char* path, const char* key,
                  std::function<bool(const Json& row, const QString& me)> wanted) {
    // The context is copied because the handler outlives this call. Its account is still the
    // shared one, which is why the test control below can change what this handler sees.
    c.http.route(path, Method::Get, [c, key, wanted](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // The answer is built before the decision to hold it, so a held list shows the rows as
        // they were when the request came in, not when it is released. Refusals and asked-for
        // failures are held in the same way.
        QHttpServerResponse response = friendCall(c, request, [&](const QString& me, const QHttpServerRequest&) {
            return jsonResponse({{key, rowsWhere(c, me, [&](const Json& row) { return wanted(row, me); })}});
        });
        answerOrHold(std::move(response), std::move(responder), c.account.friends.holdLists,
                     c.account.friends.held);
    });
}

void addListRoutes(const AccountRouteContext& c) {
    addListRoute(c, "/friends", "friends", [](const Json& row, const QString& me) {
        return rowText(row, "status") == u"accepted" && (rowText(row, "user_id") == me || rowText(row, "friend_id") == me);
    });
    addListRoute(c, "/friends/requests/incoming", "requests", [](const Json& row, const QString& me) {
        return rowText(row, "status") == u"pending" && rowText(row, "friend_id") == me;
    });
    addListRoute(c, "/friends/requests/outgoing", "requests", [](const Json& row, const QString& me) {
        return rowText(row, "status") == u"pending" && rowText(row, "user_id") == me;
    });
    // Only the blocker gets the row; the blocked side does not see it in any of the four lists.
    addListRoute(c, "/friends/blocked", "blocked", [](const Json& row, const QString& me) {
        return rowText(row, "status") == u"blocked" && rowText(row, "user_id") == me;
    });
    c.http.route("/_test/friends", Method::Post, [c](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        int released = 0;
        // A body without a boolean "hold" changes nothing and answers 0 released.
        if (const auto hold = body.find("hold"); hold != body.end() && hold->is_boolean()) {
            c.account.friends.holdLists = hold->get<bool>();
            // The flag is already cleared here, so reads that come after the release are answered
            // directly.
            if (!c.account.friends.holdLists)
                released = c.account.friends.releaseHeld();
        }
        return jsonResponse({{"released", released}});
    });
}

QHttpServerResponse requestFriend(const AccountRouteContext& c, const QString& me, const QHttpServerRequest& request) {
    FriendGraph& graph = c.account.friends;
    const std::optional<QString> target = userByName(c.demo, textMember(jsonBody(request), "username"));
    if (!target)
        return jsonResponse({{"code", "USER_NOT_FOUND"}, {"error", "No user with that username"}}, Status::NotFound);
    if (*target == me)
        return jsonResponse({{"code", "SELF_REQUEST"}, {"error", "You cannot add yourself"}}, Status::BadRequest);
    // The first row between the two decides the answer. When each has blocked the other there are
    // two rows, and the older one picks the error code.
    for (const Json& row : graph.rows) {
        if (!between(row, me, *target))
            continue;
        if (rowText(row, "status") == u"blocked" && rowText(row, "user_id") == me)
            return jsonResponse({{"code", "BLOCKED_BY_YOU"}, {"error", "You blocked this user"}}, Status::Forbidden);
        if (rowText(row, "status") == u"blocked")
            return jsonResponse({{"code", "BLOCKED_BY_THEM"}, {"error", "You cannot add this user"}}, Status::Forbidden);
        // Reached for an accepted row and for a pending one in either direction. If B has already
        // asked A, a request from A to B is a conflict and does not accept B's.
        return jsonResponse({{"code", "ALREADY_EXISTS"}, {"error", "Already friends or requested"}}, Status::Conflict);
    }
    // Requests and blocks draw from the same counter, so their ids do not collide in the shared
    // list.
    const std::string id = "fr-" + std::to_string(graph.nextId++);
    graph.rows.push_back({{"id", id},
                          {"user_id", me.toStdString()},
                          {"friend_id", target->toStdString()},
                          {"status", "pending"},
                          {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()}});
    tellFriendEvent(c, *target, "friend_request", me);
    return jsonResponse({{"id", id}});
}

void addChangeRoutes(const AccountRouteContext& c) {
    c.http.route("/friends/request", Method::Post, [c](const QHttpServerRequest& request) {
        return friendCall(c, request, [c](const QString& me, const QHttpServerRequest& ask) { return requestFriend(c, me, ask); });
    });
    c.http.route("/friends/requests/<arg>/accept", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return friendCall(c, request, [c, id](const QString& me, const QHttpServerRequest&) {
            // Only the asked side can accept. A wrong id, a row that is no longer pending and the
            // asker's own request all end in the same 404.
            for (Json& row : c.account.friends.rows)
                if (rowText(row, "id") == accountPathArg(id) && rowText(row, "status") == u"pending" &&
                    rowText(row, "friend_id") == me) {
                    row["status"] = "accepted";
                    tellFriendEvent(c, rowText(row, "user_id"), "friend_accepted", me);
                    return jsonResponse({{"ok", true}});
                }
            return errorResponse(Status::NotFound, QStringLiteral("no such request"));
        });
    });
    c.http.route("/friends/requests/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return friendCall(c, request, [c, id](const QString& me, const QHttpServerRequest&) {
            // Either side may delete a pending request: the asker withdraws it, the asked side
            // declines it.
            for (const Json& row : c.account.friends.rows) {
                if (rowText(row, "id") != accountPathArg(id) || rowText(row, "status") != u"pending" ||
                    (rowText(row, "user_id") != me && rowText(row, "friend_id") != me))
                    continue;
                // Copied out before the removal, which replaces the array `row` refers to. For the
                // same reason the handler returns without continuing the loop.
                const QString other = rowText(row, "user_id") == me ? rowText(row, "friend_id") : rowText(row, "user_id");
                removeRows(c.account.friends.rows, [&](const Json& r) { return rowText(r, "id") == accountPathArg(id); });
                tellFriendEvent(c, other, "friend_removed", me);
                return jsonResponse({{"ok", true}});
            }
            return errorResponse(Status::NotFound, QStringLiteral("no such request"));
        });
    });
    c.http.route("/friends/block", Method::Post, [c](const QHttpServerRequest& request) {
        return friendCall(c, request, [c](const QString& me, const QHttpServerRequest& block) {
            const QString target = textMember(jsonBody(block), "user_id");
            if (target.isEmpty() || target == me)
                return errorResponse(Status::BadRequest, QStringLiteral("user_id names nobody to block"));
            FriendGraph& graph = c.account.friends;
            // Has to be worked out before the rows are removed. Despite the name it is also true
            // for a pending request, so the other side hears "friend_removed" in that case too.
            const bool wereFriends = std::any_of(graph.rows.begin(), graph.rows.end(), [&](const Json& row) {
                return between(row, me, target) && rowText(row, "status") != u"blocked";
            });
            // Drops the friendship, any request and the caller's earlier block, but keeps a block
            // the target has set on the caller. Blocking twice therefore leaves one row, and
            // unblocking later does not lift the other side's block.
            removeRows(graph.rows, [&](const Json& row) {
                return between(row, me, target) && !(rowText(row, "status") == u"blocked" && rowText(row, "user_id") != me);
            });
            graph.rows.push_back({{"id", "fr-" + std::to_string(graph.nextId++)},
                                  {"user_id", me.toStdString()},
                                  {"friend_id", target.toStdString()},
                                  {"status", "blocked"}});
            if (wereFriends)
                tellFriendEvent(c, target, "friend_removed", me);
            return jsonResponse({{"ok", true}});
        });
    });
    c.http.route("/friends/blocked/<arg>", Method::Delete, [c](const QString& userId, const QHttpServerRequest& request) {
        return friendCall(c, request, [c, userId](const QString& me, const QHttpServerRequest&) {
            // Succeeds even when there was no such block, and sends the other party no event. A
            // friendship ended by the block does not come back.
            removeRows(c.account.friends.rows, [&](const Json& row) {
                return rowText(row, "status") == u"blocked" && rowText(row, "user_id") == me &&
                       rowText(row, "friend_id") == accountPathArg(userId);
            });
            return jsonResponse({{"ok", true}});
        });
    });
    c.http.route("/friends/<arg>", Method::Delete, [c](const QString& userId, const QHttpServerRequest& request) {
        return friendCall(c, request, [c, userId](const QString& me, const QHttpServerRequest&) {
            const QString other = accountPathArg(userId);
            bool removed = false;
            // The filter also records whether anything matched, which saves a second pass. Pending
            // requests and blocks do not match, so they survive this call and answer 404.
            removeRows(c.account.friends.rows, [&](const Json& row) {
                const bool match = between(row, me, other) && rowText(row, "status") == u"accepted";
                removed = removed || match;
                return match;
            });
            if (!removed)
                return errorResponse(Status::NotFound, QStringLiteral("not friends"));
            tellFriendEvent(c, other, "friend_removed", me);
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace

void addFriendRoutes(const AccountRouteContext& c) {
    addListRoutes(c);
    addChangeRoutes(c);
}

} // namespace belmiq::devserver
