/*
 * Edits the per-user arrays in demo.serverLists, whose entries hold a server id and the user's own
 * values, while the server records are kept apart. List handlers reach the array through
 * serverListOf, and serverListAnswer joins a sorted copy of it with the records. The first read
 * can also seat the user in the open servers, so a GET may change state. The editing handlers
 * announce a change after making it, because the event carries no list and clients have to read it
 * again. The link routes only look up stored data.
 */
#include "tools/devserver/server_list_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

#include <algorithm>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// Returns a reference into the shared state, so edits through it are kept. A user without a list
// gets an empty array first, which lets callers search and push without a check.
Json& serverListOf(DemoState& demo, const QString& userId) {
    Json& list = demo.serverLists[userId.toStdString()];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The list as the client reads it: each entry's server with the membership values, by position.
Json serverListAnswer(DemoState& demo, const QString& userId) {
    // A copy, so that sorting leaves the stored order alone. Entries without a position count as
    // 0, and equal positions keep their stored order.
    Json entries = serverListOf(demo, userId);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Json& a, const Json& b) { return a.value("position", 0) < b.value("position", 0); });
    Json servers = Json::array();
    for (const Json& entry : entries) {
        const Json* server = demo.server(textMember(entry, "server_id"));
        // An entry whose server no longer exists is left out of the answer but stays in the stored
        // list.
        if (!server)
            continue;
        servers.push_back({{"server", *server},
                           {"position", entry.value("position", Json())},
                           {"last_channel_id", entry.value("last_channel_id", Json())},
                           {"joined_at", entry.value("joined_at", Json())}});
    }
    return {{"servers", servers}};
}

// The first member seated runs the demo table that waits for its game master.
void seatAtOpenTable(CommunityState& community, const QString& userId) {
    TabletopState& tabletop = community.tabletop;
    if (tabletop.openTableId.isEmpty())
        return;
    if (Json* table = community.channels.find(tabletop.openTableId))
        (*table)["game_dm_user_id"] = userId;
    // Cleared even if the channel was not found, so later members do not take the seat as well.
    tabletop.openTableId.clear();
}

// Once per account, so that leaving an open server sticks. When the community's own server is
// among the open ones, a seated account is its member too, as one that joined it, and finds
// itself and the others on its member list.
void seatInOpenCommunity(DemoState& demo, CommunityState& community, const QString& userId) {
    const std::string id = userId.toStdString();
    // With no open servers the user is not marked as seated, so a later read can still seat them
    // once there are some.
    if (demo.openServerIds.isEmpty() || demo.seatedUsers.contains(id))
        return;
    demo.seatedUsers[id] = true;
    Json& list = serverListOf(demo, userId);
    // The size is read before the entry is added: an empty list with two open servers gets
    // positions 0 and 1, and a list that already holds two entries goes on with 2.
    for (const QString& serverId : std::as_const(demo.openServerIds))
        list.push_back({{"server_id", serverId}, {"position", int(list.size())}, {"joined_at", nextTimestamp()}});
    // An existing member keeps their roles and joined_at, and is not offered the waiting table.
    if (demo.openServerIds.contains(demo.communityServerId) && !demo.members.contains(id)) {
        demo.members[id] = {{"user_id", userId}, {"roles", Json::array()}, {"joined_at", nextTimestamp()}};
        seatAtOpenTable(community, userId);
    }
}

// The handlers run after this function has returned, so each holds its own copy of the context
// instead of a reference to the parameter.
void addListRoutes(const RouteContext& c) {
    c.http.route("/me/servers", Method::Get,
                 [c](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     // The response is complete before answerOrHold gets it, so the user is seated
                     // and the list read when the request comes in, whenever the reply goes out.
                     QHttpServerResponse response =
                         c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
                             seatInOpenCommunity(c.demo, c.community, userIdOf(claims));
                             return jsonResponse(serverListAnswer(c.demo, userIdOf(claims)));
                         });
                     answerOrHold(std::move(response), std::move(responder), c.demo.holdServerLists,
                                  c.demo.heldServerLists);
                 });
    // "/me/servers/<arg>" fits this path too, but it is registered for POST and DELETE only, so
    // the PUT is not taken for a server id.
    c.http.route("/me/servers/reorder", Method::Put, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& reorder) {
            const QString userId = userIdOf(claims);
            const Json body = jsonBody(reorder);
            const auto ids = body.find("server_ids");
            if (ids == body.end() || !ids->is_array())
                return errorResponse(Status::BadRequest, QStringLiteral("server_ids must be a list"));
            Json& list = serverListOf(c.demo, userId);
            int position = 0;
            // Positions follow the order of the request: for a list A, B, C, the ids [C, A, B]
            // give C 0, A 1 and B 2. An id that is not a string matches no entry, and testing the
            // type first keeps get from throwing.
            for (const Json& id : *ids) {
                const auto entry = std::find_if(list.begin(), list.end(), [&](const Json& e) {
                    return id.is_string() && e.value("server_id", "") == id.get<std::string>();
                });
                if (entry == list.end())
                    return errorResponse(Status::BadRequest, QStringLiteral("not in your list: ") +
                                                                 QString::fromStdString(id.dump()));
                (*entry)["position"] = position++;
            }
            announceServerListChange(c, userId);
            return jsonResponse(serverListAnswer(c.demo, userId));
        });
    });
    c.http.route("/me/servers/<arg>", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            if (!c.demo.server(serverId))
                return errorResponse(Status::NotFound, QStringLiteral("server not found"));
            Json& list = serverListOf(c.demo, userId);
            // One pass looks for a duplicate and finds the next position, one past the highest.
            // With positions 0 and 4 left after removals the new entry gets 5; the number of
            // entries, 2, would put it before the last one.
            int position = 0;
            for (const Json& entry : list) {
                if (textMember(entry, "server_id") == serverId)
                    return errorResponse(Status::Conflict, QStringLiteral("already in your list"));
                position = std::max(position, entry.value("position", 0) + 1);
            }
            list.push_back({{"server_id", serverId},
                            {"position", position},
                            {"last_channel_id", nullptr},
                            {"joined_at", nextTimestamp()}});
            announceServerListChange(c, userId);
            return jsonResponse({{"ok", true}}, Status::Created);
        });
    });
    c.http.route("/me/servers/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, serverId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            Json& list = serverListOf(c.demo, userId);
            const auto entry = std::find_if(list.begin(), list.end(),
                                            [&](const Json& e) { return textMember(e, "server_id") == serverId; });
            if (entry == list.end())
                return errorResponse(Status::NotFound, QStringLiteral("not in your list"));
            // The other entries keep their positions, as a gap does not disturb the sort. The user
            // stays marked in seatedUsers, so the next read does not bring an open server back.
            list.erase(entry);
            announceServerListChange(c, userId);
            return jsonResponse({{"ok", true}});
        });
    });
}

void addLinkRoutes(const RouteContext& c) {
    c.http.route("/invites/<arg>", Method::Get, [c](const QString& code, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, inviteCode = pathArg(code)](const Json&, const QHttpServerRequest&) {
            const auto invite = c.demo.invites.find(inviteCode.toStdString());
            if (invite == c.demo.invites.end())
                return errorResponse(Status::NotFound, QStringLiteral("invite not found"));
            return jsonResponse(*invite);
        });
    });
    // The preview a join link opens, before any sign-in: what the link's page shows of the server.
    c.http.route("/j/<arg>", Method::Get, [c](const QString& slug, const QHttpServerRequest& request) {
        // Goes through open and not guarded, so there are no claims to use. Both sides are
        // lowered, which makes the link work in any letter case; the first server with the slug
        // answers.
        return c.api.open(request, [&c, wanted = pathArg(slug).toLower()]() {
            for (const Json& server : c.demo.servers) {
                if (textMember(server, "slug").toLower() != wanted)
                    continue;
                const bool isPublic = server.value("is_public", false);
                // A chosen set of fields, not the whole record, since the reader may not be signed
                // in. Each record must have an "id", as it is read without a fallback.
                Json preview = {{"server_id", server["id"]},
                                {"api_url", server.value("api_url", "")},
                                {"name", server.value("name", "")},
                                {"member_count", server.value("member_count", 0)},
                                {"online_count", server.value("online_count", 0)},
                                {"supercharged", server.value("supercharged", false)},
                                {"indexable", server.value("indexable", false)},
                                {"is_public", isPublic},
                                {"is_public_effective", isPublic},
                                {"is_official", server.value("is_official", false)}};
                // These keys are absent from the preview when the record lacks them. The test is
                // also needed because reading a missing key from a const Json is not allowed.
                for (const char* key : {"description", "icon_url"})
                    if (server.contains(key))
                        preview[key] = server[key];
                return jsonResponse(preview);
            }
            return errorResponse(Status::NotFound, QStringLiteral("no server has this link"));
        });
    });
}

} // namespace

void announceServerListChange(const RouteContext& context, const QString& userId) {
    context.events.pushToUser(userId, {{"type", "servers_changed"}});
}

void addServerListRoutes(const RouteContext& context) {
    addListRoutes(context);
    addLinkRoutes(context);
}

} // namespace belmiq::devserver
