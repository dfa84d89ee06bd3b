/*
 * Registers the HTTP routes for kicking, nicknaming, timing out and banning members, for listing
 * and deleting invites, and for acting on people in voice. Requests aimed at a user pass through
 * one shared gate that checks the actor's right and rank before a route-specific handler runs; the
 * two listings and invite deletion do their own permission checks instead. Handlers change the
 * shared demo and community state first and then push events, so clients hear of a change that has
 * already been made. A time-out lives in two places, the message state's table and the member's
 * own record, and both have to be kept in step.
 */
#include "tools/devserver/moderation_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/role_rank.h"
#include "tools/devserver/voice_routes.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// 28 days is 2,419,200 seconds; that value itself is still accepted.
constexpr qint64 kMaxTimeoutSeconds = 28 * 24 * 3600;

QHttpServerResponse missingModerationRight() {
    return errorResponse(Status::Forbidden, QStringLiteral("missing permission"));
}

using ModerationHandler = std::function<QHttpServerResponse(const QString& actorId, const QString& targetId,
                                                            const QHttpServerRequest& request)>;

// The actor needs `right`; nobody moderates themselves or the community's owner, and anyone
// but the owner only members whose highest role stands below their own.
QHttpServerResponse moderate(const RouteContext& c, const QHttpServerRequest& request, qint64 right,
                             const QString& targetId, const ModerationHandler& handler) {
    // The right is checked first, so an actor without it gets the same answer whatever the target
    // is. Being a member is not checked here: each handler that needs a member, ban or voice seat
    // looks it up itself and answers 404. The lambda captures by reference, so `handler` and
    // `targetId` have to stay alive until the guarded call has run it.
    return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& r) {
        const QString actorId = userIdOf(claims);
        if (!hasPermission(c.demo, actorId, right))
            return missingModerationRight();
        if (targetId == actorId)
            return errorResponse(Status::Forbidden, QStringLiteral("you cannot moderate yourself"));
        if (ownsCommunity(c.demo, targetId))
            return errorResponse(Status::Forbidden, QStringLiteral("the owner cannot be moderated"));
        if (!outranksMember(c.demo, actorId, targetId))
            return errorResponse(Status::Forbidden, QStringLiteral("the member's role is not below yours"));
        return handler(actorId, targetId, r);
    });
}

// Points into the stored members object, so changes through it are kept; null when the user is not
// a member. The pointer must not be used after that member is erased.
Json* memberOf(const RouteContext& c, const QString& userId) {
    const auto it = c.demo.members.find(userId.toStdString());
    return it == c.demo.members.end() ? nullptr : &*it;
}

QHttpServerResponse memberNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("member not found"));
}

// The caller must have made sure that the member exists, since the lookup result is dereferenced
// unchecked. `user_id` is added to a copy because the stored record is keyed by it; the record
// itself stays as it was.
void announceMemberUpdate(const RouteContext& c, const QString& userId) {
    Json member = *memberOf(c, userId);
    member["user_id"] = userId;
    c.events.push({{"type", "member_updated"}, {"server_id", c.demo.communityServerId}, {"member", member}});
}

// `banReason` only for a ban.
void removeMember(const RouteContext& c, const QString& userId, std::optional<Json> banReason = std::nullopt) {
    c.demo.members.erase(userId.toStdString());
    // What counts is whether `banReason` is set, not what it holds: a ban without a stated reason
    // passes JSON null and still goes out as "ban", with a null `ban_reason`. A kick has no
    // `ban_reason` field at all.
    Json removal = {{"type", "member_removed"},
                    {"server_id", c.demo.communityServerId},
                    {"user_id", userId},
                    {"reason", banReason ? "ban" : "kick"}};
    if (banReason)
        removal["ban_reason"] = *banReason;
    c.events.push(removal);
}

// The user's messages sent since `since` (all when invalid), gone, announced per channel.
void purgeMessagesOf(const RouteContext& c, const QString& userId, const QDateTime& since) {
    // Ids are collected while the messages are being removed, because afterwards they could no
    // longer be read. Grouping them by channel gives one event per channel, sent to that channel's
    // viewers, so nobody is told of ids from a channel they can't see.
    QHash<QString, Json> purgedByChannel;
    auto& messages = c.community.messages.messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [&](const MessageState::Stored& stored) {
                                      const Json& message = stored.message;
                                      if (textMember(message, "author_id") != userId)
                                          return false;
                                      const QDateTime sent =
                                          QDateTime::fromString(textMember(message, "created_at"), Qt::ISODateWithMs);
                                      // A message stays only when both times are readable and it
                                      // is older than the limit. With `since` at 14:00, one sent
                                      // at 13:59 stays and one sent at exactly 14:00 goes; one
                                      // whose `created_at` can't be parsed goes too.
                                      if (since.isValid() && sent.isValid() && sent < since)
                                          return false;
                                      Json& ids = purgedByChannel[textMember(message, "channel_id")];
                                      // The first hit in a channel makes the hash insert a null
                                      // value, which becomes an array here before ids are added.
                                      if (!ids.is_array())
                                          ids = Json::array();
                                      ids.push_back(message["id"]);
                                      return true;
                                  }),
                   messages.end());
    // Runs after the erase, so the messages are already out of the list when viewers are told.
    for (auto it = purgedByChannel.cbegin(); it != purgedByChannel.cend(); ++it)
        pushToChannelViewers(c, it.key(), {{"type", "messages_purged"}, {"channel_id", it.key()}, {"message_ids", it.value()}});
}

// Each route keeps its own copy of `c`, and the inner handlers refer to that copy, so they don't
// depend on the caller's `c` outliving this function. The copies still work on the same shared
// state.
void addMemberModeration(const RouteContext& c) {
    c.http.route("/members/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return moderate(c, request, grant::manageMembers, pathArg(id), [&c](const QString&, const QString& target, const QHttpServerRequest&) {
            if (!memberOf(c, target))
                return memberNotFound();
            removeMember(c, target);
            return jsonResponse({{"ok", true}});
        });
    });
    c.http.route("/members/<arg>/nickname", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return moderate(c, request, grant::manageMembers, pathArg(id), [&c](const QString&, const QString& target, const QHttpServerRequest& r) {
            Json* member = memberOf(c, target);
            if (!member)
                return memberNotFound();
            // Trimming comes before the length check, so surrounding spaces don't count towards
            // the 32. The size is in UTF-16 units, so a character outside the basic plane, such as
            // most emoji, takes two. A name of nothing but spaces ends up empty and is stored as
            // null, which clears the nickname.
            const QString nickname = textMember(jsonBody(r), "nickname").trimmed();
            if (nickname.size() > 32)
                return errorResponse(Status::BadRequest, QStringLiteral("nickname too long"));
            (*member)["nickname"] = nickname.isEmpty() ? Json() : Json(nickname);
            announceMemberUpdate(c, target);
            return jsonResponse({{"ok", true}});
        });
    });
    c.http.route("/members/<arg>/timeout", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return moderate(c, request, grant::timeoutMembers, pathArg(id), [&c](const QString&, const QString& target, const QHttpServerRequest& r) {
            Json* member = memberOf(c, target);
            if (!member)
                return memberNotFound();
            const Json body = jsonBody(r);
            const Json seconds = body.value("duration_seconds", Json());
            // The type test has to come first, as it keeps `get` from running on a missing or
            // non-numeric value. 90 passes; 90.5, "90", 0 and 2,419,201 are refused.
            if (!seconds.is_number_integer() || seconds.get<qint64>() < 1 || seconds.get<qint64>() > kMaxTimeoutSeconds)
                return errorResponse(Status::BadRequest, QStringLiteral("duration_seconds must be 1 second to 28 days"));
            const QString until = timeOutMember(c, target, seconds.get<qint64>(), textMember(body, "reason"));
            return jsonResponse({{"ok", true}, {"until", until}});
        });
    });
    c.http.route("/members/<arg>/timeout", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return moderate(c, request, grant::timeoutMembers, pathArg(id), [&c](const QString&, const QString& target, const QHttpServerRequest&) {
            Json* member = memberOf(c, target);
            if (!member)
                return memberNotFound();
            // Both records are cleared: this entry is what `activeTimeout` reads, while
            // `timed_out_until` is what the member record shows. Erasing an absent entry does
            // nothing, so clearing a member who has no time-out also succeeds and is announced.
            c.community.messages.timeouts.erase(target.toStdString());
            (*member)["timed_out_until"] = nullptr;
            c.events.push({{"type", "member_timeout_cleared"}, {"server_id", c.demo.communityServerId}, {"user_id", target}});
            return jsonResponse({{"ok", true}});
        });
    });
}

void addBans(const RouteContext& c) {
    c.http.route("/bans", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            if (!hasPermission(c.demo, userIdOf(claims), grant::manageMembers))
                return missingModerationRight();
            Json bans = Json::array();
            for (const Json& ban : c.community.membership.bans)
                bans.push_back(ban);
            return jsonResponse({{"bans", bans}});
        });
    });
    c.http.route("/bans", Method::Post, [c](const QHttpServerRequest& request) {
        // The target comes from the body rather than the path, so it is read before the gate, and
        // an empty id is only refused inside the handler, after the gate's checks.
        const QString target = textMember(jsonBody(request), "user_id");
        return moderate(c, request, grant::manageMembers, target, [&c](const QString& actor, const QString& banned, const QHttpServerRequest& r) {
            const Json body = jsonBody(r);
            const QString deletion = body.contains("delete_messages") ? textMember(body, "delete_messages") : QStringLiteral("none");
            if (banned.isEmpty() || !QStringList{"none", "hour", "all"}.contains(deletion))
                return errorResponse(Status::BadRequest, QStringLiteral("a user_id and delete_messages none, hour or all are required"));
            // Refusing a second ban keeps the first one's id, reason and author from being
            // overwritten.
            if (c.community.membership.bans.contains(banned))
                return errorResponse(Status::Conflict, QStringLiteral("already banned"));
            const Json ban = {{"id", c.community.membership.newId("ban-")},
                              {"user_id", banned},
                              {"reason", body.value("reason", Json())},
                              {"banned_by", actor},
                              {"created_at", nextTimestamp()}};
            c.community.membership.bans.insert(banned, ban);
            // Someone who is not a member can be banned as well; the ban is stored, but there is
            // then no membership to remove and no removal event.
            if (memberOf(c, banned))
                removeMember(c, banned, ban["reason"]);
            // "hour" passes the time one hour ago as the limit. "all" passes a default QDateTime,
            // which is invalid and which `purgeMessagesOf` takes as no limit.
            if (deletion != QLatin1String("none"))
                purgeMessagesOf(c, banned, deletion == QLatin1String("hour") ? QDateTime::currentDateTimeUtc().addSecs(-3600) : QDateTime());
            return jsonResponse(ban, Status::Created);
        });
    });
    c.http.route("/bans/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return moderate(c, request, grant::manageMembers, pathArg(id), [&c](const QString&, const QString& target, const QHttpServerRequest&) {
            // The removal's result tells whether there was a ban. Lifting it does not bring back
            // the membership that the ban ended.
            if (!c.community.membership.bans.remove(target))
                return errorResponse(Status::NotFound, QStringLiteral("not banned"));
            c.events.push({{"type", "member_unbanned"}, {"server_id", c.demo.communityServerId}, {"user_id", target}});
            return jsonResponse({{"ok", true}});
        });
    });
}

bool mayDeleteAnyInvite(const RouteContext& c, const QString& userId) {
    return hasPermission(c.demo, userId, grant::manageMembers) ||
           hasPermission(c.demo, userId, grant::manageServer);
}

void addInviteList(const RouteContext& c) {
    c.http.route("/invites", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            // Whoever may make invites sees them, as the invites tab offers them.
            const QString userId = userIdOf(claims);
            if (!hasPermission(c.demo, userId, grant::createInvite) && !mayDeleteAnyInvite(c, userId))
                return missingModerationRight();
            // The invites are in a QHash, so their order in the answer is unspecified and clients
            // can't rely on it.
            Json invites = Json::array();
            for (const Json& invite : c.community.membership.invites)
                invites.push_back(invite);
            return jsonResponse({{"invites", invites}});
        });
    });
    c.http.route("/invites/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        // Uses the plain guard rather than `moderate`, because the target is an invite and not a
        // user, and its creator may delete it without holding a moderation right.
        return c.api.guarded(
            request, [&c, inviteId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
                const QString userId = userIdOf(claims);
                QHash<QString, Json>& invites = c.community.membership.invites;
                // The wanted id is a field of the invite, so the values are scanned for it.
                // Erasing invalidates `it`, which is harmless only because the function returns
                // right after.
                for (auto it = invites.begin(); it != invites.end(); ++it)
                    if (textMember(*it, "id") == inviteId) {
                        // The creator may take back their own invite; anyone else needs the right.
                        if (textMember(*it, "created_by") != userId && !mayDeleteAnyInvite(c, userId))
                            return missingModerationRight();
                        invites.erase(it);
                        return jsonResponse({{"ok", true}});
                    }
                return errorResponse(Status::NotFound, QStringLiteral("invite not found"));
            });
    });
}

// The voice seat of the body's "user_id", or the refusal.
using SeatHandler = std::function<QHttpServerResponse(const QString& userId, VoiceState::Seat& seat, const Json& body)>;

// Wraps a handler with what the voice routes share: the gate and the seat lookup. `handler` is
// copied into the route, which outlives this call. The seat it receives is a reference into the
// seats table and is good only until that entry is removed.
void routeVoiceModeration(const RouteContext& c, const char* path, qint64 right, SeatHandler handler) {
    c.http.route(path, Method::Post, [c, right, handler](const QHttpServerRequest& request) {
        const Json body = jsonBody(request);
        return moderate(c, request, right, textMember(body, "user_id"), [&](const QString&, const QString& target, const QHttpServerRequest&) {
            const auto seat = c.community.voice.seats.find(target);
            if (seat == c.community.voice.seats.end())
                return errorResponse(Status::NotFound, QStringLiteral("that user is not in voice"));
            return handler(target, *seat, body);
        });
    });
}

void addVoiceModeration(const RouteContext& c) {
    // Told to the member as `event` with the new flag.
    const auto setFlag = [c](const char* flag, const char* key, const char* event) {
        // Everything is captured by value because the returned handler runs long after `setFlag`
        // has ended. `key` is the field read from the request, `flag` the one written to the seat
        // and sent in the event: a body with "muted" true sets `server_muted` and sends
        // `voice_server_mute` with `server_muted` true.
        return [c, flag, key, event](const QString& userId, VoiceState::Seat& seat, const Json& body) {
            // This check also makes `body[key]` below valid: `body` is const, and indexing a const
            // JSON object with a missing key is undefined.
            if (!body.value(key, Json()).is_boolean())
                return errorResponse(Status::BadRequest, QString::fromLatin1(key) + QStringLiteral(" must be true or false"));
            seat.user[flag] = body[key];
            // The member's client turns its microphone off (and, deafened, its sound) at once;
            // the others' lists show so without waiting for it to tell.
            if (body[key].get<bool>()) {
                // Only switching a flag on touches these fields. Switching it off leaves
                // `mic_enabled` and `deafened` as they are, so the member does not start sending
                // sound because of a moderator's request.
                seat.user["mic_enabled"] = false;
                if (QLatin1String(flag) == QLatin1String("server_deafened"))
                    seat.user["deafened"] = true;
            }
            announceVoiceChannel(c, seat.channelId);
            c.events.pushToUser(userId, {{"type", event}, {"channel_id", seat.channelId}, {flag, body[key]}});
            return jsonResponse({{"ok", true}});
        };
    };
    routeVoiceModeration(c, "/voice/server-mute", grant::muteMembers, setFlag("server_muted", "muted", "voice_server_mute"));
    routeVoiceModeration(c, "/voice/server-deafen", grant::deafenMembers, setFlag("server_deafened", "deafened", "voice_server_deafen"));
    routeVoiceModeration(c, "/voice/disconnect", grant::manageMembers, [c](const QString& userId, VoiceState::Seat& seat, const Json&) {
        // Copied first because `seat` refers into the table and dangles once the entry is removed,
        // while the channel is still needed for both announcements.
        const QString channelId = seat.channelId;
        c.community.voice.seats.remove(userId);
        announceVoiceChannel(c, channelId);
        c.events.pushToUser(userId, {{"type", "voice_kick"}, {"channel_id", channelId}});
        return jsonResponse({{"ok", true}});
    });
    routeVoiceModeration(c, "/voice/move", grant::manageMembers, [c](const QString& userId, VoiceState::Seat& seat, const Json& body) {
        const QString target = textMember(body, "channel_id");
        const Json* channel = c.community.channels.find(target);
        // The right to view is tested for the member being moved, not for the moderator, so nobody
        // is put into a channel they can't see. All of this is settled before the seat changes.
        if (!channel || textMember(*channel, "type") != QLatin1String("voice") || !c.community.channels.canView(c.demo, target, userId))
            return errorResponse(Status::BadRequest, QStringLiteral("not a voice channel that user can join"));
        // The old channel is remembered before it is overwritten, since both lists change: the one
        // the member left and the one they joined.
        const QString from = seat.channelId;
        seat.channelId = target;
        announceVoiceChannel(c, from);
        announceVoiceChannel(c, target);
        c.events.pushToUser(userId, {{"type", "voice_move"}, {"channel_id", target}});
        return jsonResponse({{"ok", true}});
    });
}

} // namespace

QString timeOutMember(const RouteContext& c, const QString& userId, qint64 seconds, const QString& reason) {
    // Written in the format that `activeTimeout` parses; a different one would make the time-out
    // read as invalid and so not apply. A new time-out replaces the old one rather than adding to
    // it: 60 seconds given during a one-hour time-out ends 60 seconds from now.
    const QString until = QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
    c.community.messages.timeouts[userId.toStdString()] = {{"until", until}, {"reason", reason}};
    // The table entry and the event are made even for a user without a member record; only this
    // copy on the record is then left out.
    if (Json* member = memberOf(c, userId))
        (*member)["timed_out_until"] = until;
    c.events.push({{"type", "member_timed_out"},
                   {"server_id", c.demo.communityServerId},
                   {"user_id", userId},
                   {"until", until},
                   {"reason", reason}});
    return until;
}

void addModerationRoutes(const RouteContext& context) {
    addMemberModeration(context);
    addBans(context);
    addInviteList(context);
    addVoiceModeration(context);
}

} // namespace belmiq::devserver
