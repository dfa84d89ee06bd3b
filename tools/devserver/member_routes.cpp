/*
 * Handles joining, leaving, listing and self-editing of members, all on one shared map,
 * DemoState::members, where having an entry is what makes a user a member. A handler that changes
 * the map first returns the refusal its checks give, then writes, and only then pushes the event
 * and answers. Joining also reads the bans, invites, limit and guest setting in MembershipState
 * and counts the invite's use.
 */
#include "tools/devserver/member_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/stored_objects.h"
#include "tools/devserver/welcome_message.h"

#include <QDateTime>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

bool isCommunityMember(const RouteContext& c, const QString& userId) {
    return c.demo.members.contains(userId.toStdString());
}

// Why the user may not join, or none.
std::optional<QHttpServerResponse> joinRefusal(const RouteContext& c, const Json& claims, const QString& code) {
    const QString userId = userIdOf(claims);
    const MembershipState& membership = c.community.membership;
    // The ban comes first, so a banned user hears of it whatever else would refuse them. Nothing
    // is changed in these checks: the caller counts the invite's use once no refusal came back.
    if (membership.bans.contains(userId))
        return errorResponse(Status::Forbidden, QStringLiteral("you are banned from this server"));
    if (isCommunityMember(c, userId))
        return errorResponse(Status::Conflict, QStringLiteral("already a member"));
    if (!code.isEmpty()) {
        const Json invite = membership.invites.value(code);
        if (invite.is_null())
            return errorResponse(Status::BadRequest, QStringLiteral("invalid invite code"));
        // A missing or unreadable date parses to an invalid one, which counts as no expiry. At the
        // very moment of expiry the invite is already refused.
        const QDateTime expiresAt = QDateTime::fromString(textMember(invite, "expires_at"), Qt::ISODateWithMs);
        if (expiresAt.isValid() && expiresAt <= QDateTime::currentDateTimeUtc())
            return errorResponse(Status::BadRequest, QStringLiteral("invite expired"));
        // Without a whole number in max_uses the invite has no use limit. With max_uses 3, uses 2
        // still passes and the join makes it 3, after which 3 >= 3 refuses.
        const Json maxUses = invite.value("max_uses", Json());
        if (maxUses.is_number_integer() && invite.value("uses", 0) >= maxUses.get<int>())
            return errorResponse(Status::BadRequest, QStringLiteral("invite has been used up"));
    }
    if (claims.value("guest", false) && !membership.allowsGuests())
        return errorResponse(Status::Forbidden, QStringLiteral("guests_not_allowed"));
    // Counted before the newcomer is added, hence >=: with a limit of 10, the tenth member gets in
    // at size 9 and the next is refused at size 10.
    if (membership.memberLimit && int(c.demo.members.size()) >= *membership.memberLimit)
        return jsonResponse({{"error", "member_limit_reached"}, {"limit", *membership.memberLimit}}, Status::Forbidden);
    return std::nullopt;
}

void addJoinAndLeave(const RouteContext& c) {
    // The route's handler outlives this function, so it copies the context; the inner one can
    // refer to that copy, as it runs within the outer call.
    c.http.route("/members/join", Method::Post, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& join) {
            const QString code = textMember(jsonBody(join), "code");
            if (std::optional<QHttpServerResponse> refusal = joinRefusal(c, claims, code))
                return std::move(*refusal);
            const QString userId = userIdOf(claims);
            // The empty code must be kept out, as operator[] would create an invite for it. Any
            // other code is known to exist, since joinRefusal looked it up.
            if (!code.isEmpty())
                c.community.membership.invites[code]["uses"] = c.community.membership.invites[code].value("uses", 0) + 1;
            Json member = {{"user_id", userId}, {"roles", Json::array()}, {"joined_at", nextTimestamp()}};
            c.demo.members[userId.toStdString()] = member;
            // A new member is a change of the member list, as any member change.
            c.events.push({{"type", "member_updated"}, {"server_id", c.demo.communityServerId}, {"member", member}});
            postWelcomeMessage(c, userId);
            return jsonResponse(member, Status::Created);
        });
    });
    c.http.route("/members/me", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            // This is a copy, so the time-out merged in below never reaches the stored member. A
            // user who is no member gets a bare record without roles, not an error.
            Json member = c.demo.members.value(userId.toStdString(),
                                               Json{{"user_id", userId}, {"roles", Json::array()}});
            // A running time-out stands at the top of the own-member answer, with the end the
            // server holds, so the member's client counts down to the server's time.
            if (const std::optional<Json> timeout = c.community.messages.activeTimeout(userId))
                member.update(*timeout);
            return jsonResponse(member);
        });
    });
    c.http.route("/members/me", Method::Delete, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            if (!isCommunityMember(c, userId))
                return errorResponse(Status::NotFound, QStringLiteral("not a member"));
            // The roles, nickname, avatar and hat go with the entry, so joining again starts from
            // a bare one.
            c.demo.members.erase(userId.toStdString());
            // The user's own devices learn of the leave from the core's server list, not as a removal.
            c.events.pushToOthers(userId, {{"type", "member_removed"},
                                           {"server_id", c.demo.communityServerId},
                                           {"user_id", userId},
                                           {"reason", "leave"}});
            return jsonResponse({{"ok", true}});
        });
    });
}

// A member as the list shows it: the stored membership with its member id.
// The user's own changes: a nickname (trimmed, at most 32 characters, empty clears it), a
// server avatar and a worn hat (empty texts take them off).
std::optional<QHttpServerResponse> applyOwnMemberPatch(Json& member, const Json& body) {
    if (body.empty())
        return errorResponse(Status::BadRequest, QStringLiteral("nothing to change"));
    // All keys and types are checked before anything is written. A non-empty array is refused here
    // too, since items() gives its indices as keys.
    for (const auto& [key, value] : body.items()) {
        if (key != "nickname" && key != "avatar_url" && key != "worn_hat_id")
            return errorResponse(Status::BadRequest, QStringLiteral("cannot change ") + QString::fromStdString(key));
        if (!value.is_string())
            return errorResponse(Status::BadRequest, QString::fromStdString(key) + QStringLiteral(" must be a text"));
    }
    // This pass can still refuse after writing some keys, so `member` has to be a copy the caller
    // drops on refusal.
    for (const auto& [key, value] : body.items()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        // Measured after trimming, in UTF-16 units: 17 emoji of two units each make 34 and are
        // refused.
        if (key == "nickname" && text.size() > 32)
            return errorResponse(Status::BadRequest, QStringLiteral("nickname too long"));
        if (key == "avatar_url" && !isOwnPictureAddress(text))
            return errorResponse(Status::BadRequest,
                                 QStringLiteral("avatar_url must be an uploaded picture"));
        member[key] = text.isEmpty() ? Json() : Json(text.toStdString());
    }
    return std::nullopt;
}

void addMemberList(const RouteContext& c) {
    c.http.route("/members", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json&, const QHttpServerRequest&) {
            Json members = Json::array();
            for (const auto& [userId, membership] : c.demo.members.items())
                members.push_back(listedMember(userId, membership));
            return jsonResponse({{"members", members}});
        });
    });
    c.http.route("/members/me", Method::Patch, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest& patch) {
            const std::string userId = userIdOf(claims).toStdString();
            if (!c.demo.members.contains(userId))
                return errorResponse(Status::NotFound, QStringLiteral("not a member"));
            // The patch goes to a copy that is stored whole at the end, so a refused one leaves
            // the member as it was.
            Json changed = c.demo.members[userId];
            if (std::optional<QHttpServerResponse> refusal = applyOwnMemberPatch(changed, jsonBody(patch)))
                return std::move(*refusal);
            c.demo.members[userId] = changed;
            const Json member = listedMember(userId, changed);
            c.events.push({{"type", "member_updated"}, {"server_id", c.demo.communityServerId}, {"member", member}});
            return jsonResponse(member);
        });
    });
}

} // namespace

// Works on a copy, so the derived id ("ana" gives "m-ana") and the default roles are not written
// back to the store.
Json listedMember(const std::string& userId, const Json& membership) {
    Json member = membership;
    member["user_id"] = userId;
    member["id"] = "m-" + userId;
    if (!member.contains("roles"))
        member["roles"] = Json::array();
    return member;
}

void addMemberRoutes(const RouteContext& context) {
    addJoinAndLeave(context);
    addMemberList(context);
}

} // namespace belmiq::devserver
