/*
 * Serves the routes that list, make, change, delete, give and take roles, and those that read and
 * set a channel's permission overrides. All requests pass the signed-in guard, and all but the
 * role list also need a right. Handlers that change roles test rank and permission bits before
 * they write, and push their events afterwards. The list in RoleState is the source, but rank is
 * computed from the copies that members carry, so a changed or deleted role must also go through
 * refreshHeldCopies.
 */
#include "tools/devserver/role_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/role_rank.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace belmiq::devserver {

// The pointer goes into the array itself, so a caller can write through it, but it holds only
// until the array grows or loses an element. Null when no role has the id.
Json* RoleState::find(const QString& roleId) {
    for (Json& role : roles)
        if (textMember(role, "id") == roleId)
            return &role;
    return nullptr;
}

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

QHttpServerResponse roleNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("role not found"));
}

using RoleHandler = std::function<QHttpServerResponse(const QString& actorId, const QHttpServerRequest& request)>;

// Runs `handler` for an actor who holds one of `rights`.
QHttpServerResponse holdingOneOf(const RouteContext& c, const QHttpServerRequest& request, qint64 rights,
                                 const RoleHandler& handler) {
    return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& r) {
        const QString actorId = userIdOf(claims);
        // One shared bit is enough. When `rights` joins two bits, an actor who holds either of
        // them gets through.
        if ((memberPermissions(c.demo, actorId) & rights) == 0)
            return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
        return handler(actorId, r);
    });
}

QHttpServerResponse managingRoles(const RouteContext& c, const QHttpServerRequest& request, const RoleHandler& handler) {
    return holdingOneOf(c, request, grant::manageRoles, handler);
}

// A channel's overrides are also its managers' to set, within their own bits: they are the ones
// who make a channel private and must then say who may still see it.
QHttpServerResponse managingOverrides(const RouteContext& c, const QHttpServerRequest& request,
                                      const RoleHandler& handler) {
    return holdingOneOf(c, request, grant::manageRoles | grant::manageChannels, handler);
}

// Whether the actor holds every bit of `bits` (the owner and administrators hold all).
bool mayGrant(const RouteContext& c, const QString& actorId, qint64 bits) {
    // Keeps the requested bits that the actor lacks, and none may remain. Asking for 6 (binary
    // 110) while holding 3 (011) leaves 4 and is refused; asking for 0 passes for everyone.
    return (bits & ~memberPermissions(c.demo, actorId)) == 0;
}

QHttpServerResponse beyondOwnRights() {
    return errorResponse(Status::Forbidden, QStringLiteral("cannot grant permissions you do not have"));
}

QHttpServerResponse notBelowYourRole() {
    return errorResponse(Status::Forbidden, QStringLiteral("the role is not below your highest role"));
}

// Every member holds the default role without being given it, and it cannot go.
bool isDefaultRole(const Json& role) {
    // A role without the key compares null with true and so counts as an ordinary role.
    return role.value("is_default", Json()) == true;
}

QHttpServerResponse defaultRoleIsEveryones() {
    return errorResponse(Status::BadRequest, QStringLiteral("the default role belongs to every member"));
}

// The owner's new roles go on top; anyone else's right below their own highest role, so that its
// maker can still edit and give it and it ranks above nobody the maker does not. None for a
// maker without a ranked role.
std::optional<qint64> newRolePosition(const RouteContext& c, const QString& actorId) {
    // With three roles in the list, the owner's next one gets position 4.
    if (ownsCommunity(c.demo, actorId))
        return qint64(c.community.roles.roles.size()) + 1;
    // A maker whose highest position is 5 gets 4. One at 0 gets none, because -1 is what an
    // unranked role counts as.
    const qint64 below = highestRolePosition(c.demo, actorId) - 1;
    return below >= 0 ? std::optional(below) : std::nullopt;
}

// Sends the whole member record with the id written into a local copy, which leaves the stored
// record as it is. The lookup would create a null record for an unknown id, so callers pass only
// ids they have found among the members.
void announceMember(const RouteContext& c, const std::string& userId) {
    Json member = c.demo.members[userId];
    member["user_id"] = userId;
    c.events.push({{"type", "member_updated"}, {"server_id", c.demo.communityServerId}, {"member", member}});
}

// The event carries no roles, only word that they changed; GET /roles gives the new list.
void announceRoles(const RouteContext& c) {
    c.events.push({{"type", "roles_updated"}, {"server_id", c.demo.communityServerId}});
}

// Every member's copy of the role replaced (or, with a null role, removed).
void refreshHeldCopies(const RouteContext& c, const QString& roleId, const Json& role) {
    for (auto& [userId, member] : c.demo.members.items()) {
        // Taken by reference, so that the edits below land in the member's own record.
        Json& held = member["roles"];
        if (!held.is_array())
            continue;
        bool changed = false;
        // The loop header has no step because erase already returns the next element; stepping
        // again after it would skip one.
        for (auto it = held.begin(); it != held.end();) {
            if (textMember(*it, "id") != roleId) {
                ++it;
                continue;
            }
            changed = true;
            if (role.is_null()) {
                it = held.erase(it);
            } else {
                *it = role;
                ++it;
            }
        }
        // One event for each member whose copy changed, sent after all edits to that member; the
        // others are not announced.
        if (changed)
            announceMember(c, userId);
    }
}

// Checks and writes only the keys present in the body, one after another, straight into `role`. A
// refusal can come after earlier keys were written: a good name followed by a bad colour returns
// an error with the name already changed. Callers therefore pass a draft and store it only when
// nothing is returned.
std::optional<QHttpServerResponse> applyRolePatch(const RouteContext& c, const QString& actorId, Json& role, const Json& body) {
    // \z matches only at the very end, where $ would also accept a trailing line break. The
    // optional group lets the empty text through.
    static const QRegularExpression colorShape(QStringLiteral("^(#[0-9A-Fa-f]{6})?\\z"));
    if (body.contains("name")) {
        // Trimmed before the test, so a name of blanks counts as empty, and blanks at the ends do
        // not count toward the 100.
        const QString name = textMember(body, "name").trimmed();
        if (name.isEmpty() || name.size() > 100)
            return errorResponse(Status::BadRequest, QStringLiteral("invalid name"));
        role["name"] = name;
    }
    if (body.contains("color")) {
        if (!body["color"].is_string() || !colorShape.match(textMember(body, "color")).hasMatch())
            return errorResponse(Status::BadRequest, QStringLiteral("color must be #RRGGBB or empty"));
        role["color"] = body["color"];
    }
    if (body.contains("permissions")) {
        const Json bits = body["permissions"];
        // The type is tested first because get would throw on a text. A negative number or a bit
        // outside grant::all is refused whoever asks.
        if (!bits.is_number_integer() || bits.get<qint64>() < 0 || (bits.get<qint64>() & ~grant::all) != 0)
            return errorResponse(Status::BadRequest, QStringLiteral("invalid permissions"));
        // The actor must hold every bit of the new set, not just the ones being added.
        if (!mayGrant(c, actorId, bits.get<qint64>()))
            return beyondOwnRights();
        role["permissions"] = bits;
    }
    if (body.contains("position")) {
        // A mover whose highest position is 5 can choose 0 to 4; the owner has no upper limit.
        const Json position = body["position"];
        if (!position.is_number_integer() || position.get<qint64>() < 0)
            return errorResponse(Status::BadRequest, QStringLiteral("invalid position"));
        // A role moves only within its mover's reach: never up to their own rank.
        if (!outranksRole(c.demo, actorId, Json{{"position", position}}))
            return notBelowYourRole();
        role["position"] = position;
    }
    for (const char* key : {"hat_id", "icon_url"})
        if (body.contains(key)) {
            // An empty text is stored as null, so a client clears the hat or the icon by sending
            // one.
            const QString text = textMember(body, key);
            role[key] = text.isEmpty() ? Json() : Json(text);
        }
    return std::nullopt;
}

// Each handler keeps its own copy of the context. The members of that copy are references, so all
// handlers work on the same state, and the context given at registration need not outlive it.
void addRoleCrud(const RouteContext& c) {
    c.http.route("/roles", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            return jsonResponse({{"roles", c.community.roles.roles}});
        });
    });
    c.http.route("/roles", Method::Post, [c](const QHttpServerRequest& request) {
        return managingRoles(c, request, [&c](const QString& actor, const QHttpServerRequest& r) {
            // Settled before the body is read: a maker with no room below their own role is
            // refused whatever they send.
            const std::optional<qint64> position = newRolePosition(c, actor);
            if (!position)
                return notBelowYourRole();
            // A draft that joins the list only once applyRolePatch has accepted the body. A
            // "position" in the body replaces the computed one, under the same limit of rank.
            Json role = {{"id", c.community.roles.newId("role-")},
                         {"name", ""},
                         {"color", ""},
                         {"position", *position},
                         {"permissions", 0},
                         {"is_default", false},
                         {"hat_id", nullptr},
                         {"icon_url", nullptr},
                         {"created_at", nextTimestamp()}};
            const Json body = jsonBody(r);
            // applyRolePatch tests a name only when the key is there, so without this line the
            // draft's empty name would be stored.
            if (!body.contains("name"))
                return errorResponse(Status::BadRequest, QStringLiteral("a name is required"));
            // The response type can be moved but not copied, hence the move out of the optional.
            if (std::optional<QHttpServerResponse> refusal = applyRolePatch(c, actor, role, body))
                return std::move(*refusal);
            c.community.roles.roles.push_back(role);
            announceRoles(c);
            return jsonResponse(role, Status::Created);
        });
    });
    c.http.route("/roles/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return managingRoles(c, request, [&c, roleId = pathArg(id)](const QString& actor, const QHttpServerRequest& r) {
            Json* role = c.community.roles.find(roleId);
            if (!role)
                return roleNotFound();
            // Judges the role where it stands now, while applyRolePatch judges where it would go.
            // Both are needed: a role at 7 must not be pulled down by an actor at 5, nor a role at
            // 2 lifted to 7.
            if (!outranksRole(c.demo, actor, *role))
                return notBelowYourRole();
            if (!mayGrant(c, actor, role->value("permissions", 0)))
                return beyondOwnRights();
            // The patch works on a copy, so a refusal halfway leaves the listed role untouched.
            Json changed = *role;
            if (std::optional<QHttpServerResponse> refusal = applyRolePatch(c, actor, changed, jsonBody(r)))
                return std::move(*refusal);
            *role = changed;
            // Rank is read from the members' copies, so they must follow the list before the next
            // request is judged.
            refreshHeldCopies(c, roleId, changed);
            announceRoles(c);
            return jsonResponse(changed);
        });
    });
    c.http.route("/roles/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return managingRoles(c, request, [&c, roleId = pathArg(id)](const QString& actor, const QHttpServerRequest&) {
            const Json* role = c.community.roles.find(roleId);
            if (!role)
                return roleNotFound();
            // Tested ahead of rank, because the owner would pass the rank test and must be refused
            // here too.
            if (isDefaultRole(*role))
                return defaultRoleIsEveryones();
            if (!outranksRole(c.demo, actor, *role))
                return notBelowYourRole();
            if (!mayGrant(c, actor, role->value("permissions", 0)))
                return beyondOwnRights();
            // `role` points into this array and must not be used once the erase has moved the
            // elements; the comparison uses the id copied from the path instead.
            Json& roles = c.community.roles.roles;
            roles.erase(std::remove_if(roles.begin(), roles.end(), [&](const Json& r) { return textMember(r, "id") == roleId; }),
                        roles.end());
            // The null role takes the copies away, so the deleted role stops counting toward its
            // holders' rank.
            refreshHeldCopies(c, roleId, nullptr);
            announceRoles(c);
            return jsonResponse({{"ok", true}});
        });
    });
}

void addRoleAssignment(const RouteContext& c) {
    // Builds the handler for both verbs, with `assign` fixed at registration, so giving and taking
    // a role pass exactly the same checks.
    const auto change = [c](bool assign) {
        return [c, assign](const QString& user, const QString& roleArg, const QHttpServerRequest& request) {
            return managingRoles(c, request, [&](const QString& actor, const QHttpServerRequest&) {
                const QString userId = pathArg(user);
                const QString roleId = pathArg(roleArg);
                const Json* role = c.community.roles.find(roleId);
                if (!role)
                    return roleNotFound();
                // Needed before the lookup further down, which would otherwise create a record for
                // an unknown user.
                if (!c.demo.members.contains(userId.toStdString()))
                    return errorResponse(Status::NotFound, QStringLiteral("member not found"));
                if (isDefaultRole(*role))
                    return defaultRoleIsEveryones();
                // Binds an actor's own roles too: someone whose highest role is at 5 can neither
                // give themselves that role nor drop it. The member test that follows leaves out
                // the actor, since outranksMember would refuse an owner changing their own roles.
                if (!outranksRole(c.demo, actor, *role))
                    return notBelowYourRole();
                // Another member's roles are theirs to change who ranks above them.
                if (userId != actor && !outranksMember(c.demo, actor, userId))
                    return errorResponse(Status::Forbidden, QStringLiteral("the member is not below you"));
                if (!mayGrant(c, actor, role->value("permissions", 0)))
                    return beyondOwnRights();
                Json& held = c.demo.members[userId.toStdString()]["roles"];
                if (!held.is_array())
                    held = Json::array();
                // The old copy goes in both cases. Giving a role twice therefore leaves a single,
                // current copy, and taking a role that is not held still answers ok.
                held.erase(std::remove_if(held.begin(), held.end(), [&](const Json& r) { return textMember(r, "id") == roleId; }),
                           held.end());
                if (assign)
                    held.push_back(*role);
                announceMember(c, userId.toStdString());
                return jsonResponse({{"ok", true}});
            });
        };
    };
    c.http.route("/members/<arg>/roles/<arg>", Method::Put, change(true));
    c.http.route("/members/<arg>/roles/<arg>", Method::Delete, change(false));
}

void addOverrides(const RouteContext& c) {
    c.http.route("/channels/<arg>/overrides", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return managingOverrides(c, request, [&c, channelId = pathArg(id)](const QString&, const QHttpServerRequest&) {
            if (!c.community.channels.find(channelId))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            // A channel with no entry yet answers an empty list; 404 is kept for an unknown
            // channel.
            return jsonResponse({{"overrides", c.community.roles.overrides.value(channelId, Json::array())}});
        });
    });
    c.http.route("/channels/<arg>/overrides", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return managingOverrides(c, request, [&c, channelId = pathArg(id)](const QString& actor, const QHttpServerRequest& r) {
            if (!c.community.channels.find(channelId))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            const Json body = jsonBody(r);
            const QString targetType = textMember(body, "target_type");
            const QString targetId = textMember(body, "target_id");
            // A missing key becomes null and fails the integer test below, so both masks must be
            // sent, even when one is 0.
            const Json allow = body.value("allow", Json());
            const Json deny = body.value("deny", Json());
            if (!QStringList{"role", "member"}.contains(targetType) || targetId.isEmpty() || !allow.is_number_integer() ||
                !deny.is_number_integer())
                return errorResponse(Status::BadRequest, QStringLiteral("target_type, target_id, allow and deny are required"));
            // The kind decides where the target is looked up, so that no override is stored for a
            // role or member that does not exist.
            if (targetType == QLatin1String("role") ? !c.community.roles.find(targetId)
                                                    : !c.demo.members.contains(targetId.toStdString()))
                return errorResponse(Status::NotFound, QStringLiteral("no such target"));
            if (!mayGrant(c, actor, allow.get<qint64>()))
                return beyondOwnRights();
            // The lookup adds a null entry for a channel's first override, which is then turned
            // into a list.
            Json& list = c.community.roles.overrides[channelId];
            if (!list.is_array())
                list = Json::array();
            auto existing = std::find_if(list.begin(), list.end(), [&](const Json& o) { return textMember(o, "target_id") == targetId; });
            // Setting the same target again replaces its entry whole but keeps its id; newId runs,
            // and uses up a number, only for a new entry.
            Json entry = {{"id", existing != list.end() ? (*existing)["id"] : Json(c.community.roles.newId("ov-"))},
                          {"channel_id", channelId},
                          {"target_type", targetType},
                          {"target_id", targetId},
                          {"allow", allow},
                          {"deny", deny}};
            if (existing != list.end())
                *existing = entry;
            else
                list.push_back(entry);
            // To all: those who lost the channel must hear of it as well as those who gained it.
            announceChannelAccess(c, channelId);
            return jsonResponse(entry);
        });
    });
    c.http.route("/channels/<arg>/overrides/<arg>", Method::Delete,
                 [c](const QString& id, const QString& target, const QHttpServerRequest& request) {
                     return managingOverrides(c, request, [&](const QString&, const QHttpServerRequest&) {
                         const QString channelId = pathArg(id);
                         const QString targetId = pathArg(target);
                         Json& list = c.community.roles.overrides[channelId];
                         // The size before the removal shows whether anything matched: 3 entries
                         // before and 3 after mean a 404.
                         const auto before = list.is_array() ? list.size() : 0;
                         if (list.is_array())
                             list.erase(std::remove_if(list.begin(), list.end(),
                                                       [&](const Json& o) { return textMember(o, "target_id") == targetId; }),
                                        list.end());
                         if (!list.is_array() || list.size() == before)
                             return errorResponse(Status::NotFound, QStringLiteral("no override for that target"));
                         // Reached only when an entry really went, so a delete that found nothing
                         // sends no event.
                         announceChannelAccess(c, channelId);
                         return jsonResponse({{"ok", true}});
                     });
                 });
}

} // namespace

// The three calls can stand in any order, as no two of them register the same path and method.
void addRoleRoutes(const RouteContext& context) {
    addRoleCrud(context);
    addRoleAssignment(context);
    addOverrides(context);
}

} // namespace belmiq::devserver
