/*
 * Serves starting, joining, leaving, declining and listing calls from the table of running calls
 * in the account state, which holds at most one call per conversation. The routes look the
 * conversation up in the signed-in user's own list, and that lookup is the membership check. A
 * change is made to the stored call first, then the whole call is pushed to the members as
 * "call_state". When a leave or a decline ends the call, it is taken out of the table and lives on
 * as a message of kind "call" in the conversation's history.
 */
#include "tools/devserver/dm_call_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/media_room_double.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// The conversation of the user's list, or null.
const Json* dmCallConversation(const AccountRouteContext& c, const QString& userId,
                               const QString& conversationId) {
    // Searching the user's own list and no other is what keeps outsiders out: for them a foreign
    // conversation looks the same as one that does not exist. The pointer leads into the stored
    // list, so it must not be kept past a change to that list.
    const auto list = c.account.dmConversations.constFind(userId);
    if (list == c.account.dmConversations.cend() || !list->is_array())
        return nullptr;
    for (const Json& conversation : *list)
        if (textMember(conversation, "id") == conversationId)
            return &conversation;
    return nullptr;
}

// The conversation's participants, the caller first; a conversation record that names its
// partner instead of listing participants counts that partner.
QStringList dmCallMembers(const Json& conversation, const QString& userId) {
    // The contains checks below keep a member from being listed, and so rung or notified, twice.
    // For caller "a" with participants a and b and partner b, the result is a, b.
    QStringList members{userId};
    for (const Json& participant : conversation.value("participants", Json::array())) {
        const QString id = textMember(participant, "user_id");
        if (!id.isEmpty() && !members.contains(id))
            members << id;
    }
    const QString partner = textMember(conversation.value("partner", Json::object()), "id");
    if (!partner.isEmpty() && !members.contains(partner))
        members << partner;
    return members;
}

void announceDmCall(const AccountRouteContext& c, const QStringList& members, const Json& call) {
    for (const QString& member : members)
        c.events.pushToUser(member, {{"type", "call_state"}, {"call", call}});
}

// UTC with milliseconds, the format in which recordDmCallEnd parses the times back; the two must
// change together.
QString dmCallNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Puts `userId` in the room, or takes it out; the partner rings until they join. The first
// one in besides the caller answers the call.
void setDmCallMember(Json& call, const QString& userId, bool inRoom) {
    // A user who is not among the call's members changes nothing here, since no entry is added.
    for (Json& member : call["members"])
        if (textMember(member, "user_id") == userId) {
            member["in_room"] = inRoom;
            member["state"] = inRoom ? "joined" : "left";
        }
    // The answer time is set once: the starter's own joining does not count, and somebody who
    // leaves and comes back keeps the first time, from which the duration is measured.
    if (inRoom && userId != textMember(call, "started_by") && textMember(call, "answered_at").isEmpty())
        call["answered_at"] = dmCallNow();
}

// A call that ended leaves its record in the conversation: who started it, how long it lasted
// from the answer on, or that nobody answered.
void recordDmCallEnd(const AccountRouteContext& c, const Json& conversation, const Json& call) {
    // Expects "ended_at" to be set already, since it gives both the end of the duration and the
    // message's creation time.
    const QString conversationId = textMember(call, "conversation_id");
    const QDateTime ended = QDateTime::fromString(textMember(call, "ended_at"), Qt::ISODateWithMs);
    const QDateTime answered = QDateTime::fromString(textMember(call, "answered_at"), Qt::ISODateWithMs);
    // A call that nobody answered has no "answered_at"; the empty text parses to an invalid time,
    // which marks the call as missed.
    const bool missed = !answered.isValid();
    Json meta = {{"missed", missed}};
    // Answered at 10:00:05 and ended at 10:01:10 gives 65 seconds. The lower bound of 0 covers a
    // system clock set back during the call.
    if (!missed)
        meta["duration_s"] = std::max<qint64>(0, answered.secsTo(ended));
    ++c.account.dm.nextMessage;
    const Json message = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                          {"conversation_id", conversationId.toStdString()},
                          {"sender_id", call.value("started_by", Json(""))},
                          {"content", ""},
                          {"kind", "call"},
                          {"meta", meta},
                          {"created_at", call.value("ended_at", Json(""))}};
    // Appending keeps the history in order of creation, which the paging of messages relies on.
    c.account.dm.messages[conversationId].append(message);
    for (const QString& member : dmCallMembers(conversation, textMember(call, "started_by")))
        c.events.pushToUser(member, {{"type", "new_message"}, {"message", message}});
}

// A member's change to a conversation's running call: `change` updates the call and says whether
// it goes on; a call that does not is ended and recorded in the conversation. Either way its
// members hear what it is now. Without a running call there is nothing to change.
void addDmCallChange(const AccountRouteContext& c, const char* path,
                     std::function<bool(Json& call, const QString& userId)> change) {
    // Both "leave" and "decline" run through this handler and differ in `change` alone, which
    // edits the stored call in place, so a call that goes on needs no writing back.
    c.http.route(path, Method::Post, [c, change](const QString& rawId, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
            const QString userId = accountUserOf(claims);
            const QString conversationId = accountPathArg(rawId);
            const Json* conversation = dmCallConversation(c, userId, conversationId);
            if (!conversation)
                return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
            const auto found = c.account.dmCalls.find(conversationId);
            // An empty success instead of an error, so leaving or declining twice, or just after
            // the call ended, does no harm.
            if (found == c.account.dmCalls.end())
                return jsonResponse(Json::object());
            const bool goesOn = change(*found, userId);
            // The copy is taken before the erase below, which makes `found` invalid; the record
            // and the last push still need the call's data.
            Json call = *found;
            if (!goesOn) {
                call["ended_at"] = dmCallNow();
                c.account.dmCalls.erase(found);
                recordDmCallEnd(c, *conversation, call);
            }
            announceDmCall(c, dmCallMembers(*conversation, userId), call);
            return jsonResponse(Json::object());
        });
    });
}

} // namespace

// The handlers keep a copy of the context but a reference to `media`, which must therefore outlive
// the HTTP server's routes.
void addDmCallRoutes(const AccountRouteContext& c, const MediaRoomDouble& media) {
    c.http.route(
        "/dm/conversations/<arg>/call", Method::Post,
        [c, &media](const QString& rawId, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
                const QString userId = accountUserOf(claims);
                const QString conversationId = accountPathArg(rawId);
                const Json* conversation = dmCallConversation(c, userId, conversationId);
                if (!conversation)
                    return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
                const QStringList members = dmCallMembers(*conversation, userId);
                // The lookup inserts an empty entry when no call is running, and the check below
                // fills it. With a call running, the same request joins it instead of starting a
                // second one.
                Json& call = c.account.dmCalls[conversationId];
                if (!call.is_object() || call.empty()) {
                    Json list = Json::array();
                    // The caller starts out as "ringing" too; setDmCallMember turns that into
                    // "joined" right after, on the same path that a later joiner takes.
                    for (const QString& member : members)
                        list.push_back({{"user_id", member}, {"state", "ringing"}, {"in_room", false}});
                    call = {{"id", "call_" + conversationId.toStdString() + "_" + dmCallNow().toStdString()},
                            {"conversation_id", conversationId},
                            {"started_by", userId},
                            {"started_at", dmCallNow()},
                            {"ended_at", nullptr},
                            {"members", list}};
                }
                setDmCallMember(call, userId, true);
                announceDmCall(c, members, call);
                // The room's name comes from the conversation alone, so both participants are
                // granted the same room, whoever starts the call.
                Json answer = media.roomGrant(QStringLiteral("dm_") + conversationId, userId, userId);
                answer["call"] = call;
                return jsonResponse(answer);
            });
        });
    // The call ends once nobody is in the room. If a leaves while b is in it, it goes on; if a
    // leaves while b still rings, it ends without an answer and is recorded as missed.
    addDmCallChange(c, "/dm/conversations/<arg>/call/leave", [](Json& call, const QString& userId) {
        setDmCallMember(call, userId, false);
        return std::any_of(call["members"].begin(), call["members"].end(),
                           [](const Json& member) { return member.value("in_room", false); });
    });
    // Declining stops the ringing of the decliner; a call nobody else rings or sits in ends.
    addDmCallChange(c, "/dm/conversations/<arg>/call/decline", [](Json& call, const QString& userId) {
        // Only a ringing member can decline; for one who has already joined this changes nothing
        // and the call goes on.
        for (Json& member : call["members"])
            if (textMember(member, "user_id") == userId && member.value("state", "") == "ringing")
                member["state"] = "declined";
        // The starter is left out of the count, or their own presence would keep a declined call
        // open. With a calling b, b's decline leaves nobody ringing or seated and the call ends.
        return std::any_of(call["members"].begin(), call["members"].end(), [&](const Json& m) {
            return textMember(m, "user_id") != textMember(call, "started_by") &&
                   (m.value("state", "") == "ringing" || m.value("in_room", false));
        });
    });
    c.http.route("/dm/calls", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
            const QString userId = accountUserOf(claims);
            Json calls = Json::array();
            // Ended calls are erased from the table, so what is listed here is still running.
            for (auto it = c.account.dmCalls.cbegin(); it != c.account.dmCalls.cend(); ++it)
                if (dmCallConversation(c, userId, it.key()))
                    calls.push_back(*it);
            return jsonResponse({{"enabled", true}, {"calls", calls}});
        });
    });
}

} // namespace belmiq::devserver
