/*
 * Keeps one-to-one and notes-to-self conversations in memory and serves their list, messages,
 * reactions, read marks, typing frames and mutes. Each participant has a copy of the conversation
 * record in a list of their own, while messages are stored once per conversation and reactions
 * once per message. A request gets in by finding the caller's copy, then changes the shared data
 * and pushes an event to the participants; sending and reading also update the copies. The first
 * sealed message stamps "e2ee_since" on the copies, and from then on plain messages are refused.
 */
#include "tools/devserver/dm_conversation_routes.h"

#include "tools/devserver/account_routes.h"
#include "tools/devserver/api_routes.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/key_directory_state.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QUuid>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// UTC in a fixed-width form, so comparing two of these texts also compares their times; dmPage
// depends on that for its cursor.
std::string dmNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

// The user's copy of the conversation, or null.
Json* dmConversationOf(const AccountRouteContext& c, const QString& userId, const QString& conversationId) {
    // Null stands for an unknown conversation and for one the user is not in, so callers answer
    // both with the same 404. The pointer allows changes in place and holds until the user's list
    // is changed.
    const auto list = c.account.dmConversations.find(userId);
    if (list == c.account.dmConversations.end() || !list->is_array())
        return nullptr;
    for (Json& conversation : *list)
        if (textMember(conversation, "id") == conversationId)
            return &conversation;
    return nullptr;
}

// Reads the "participants" array alone; a record without one gives an empty list, and then no copy
// is updated and no event is sent.
QStringList dmMembersOf(const Json& conversation) {
    QStringList members;
    for (const Json& participant : conversation.value("participants", Json::array()))
        members << textMember(participant, "user_id");
    return members;
}

// Every participant's copy of the conversation gets the change.
void updateDmCopies(const AccountRouteContext& c, const Json& conversation,
                    const std::function<void(const QString& member, Json& copy)>& change) {
    // A participant whose list does not hold the conversation is skipped. `conversation` may
    // itself be one of the copies being changed, so `change` must leave its id and its set of
    // participants as they are.
    const QString id = textMember(conversation, "id");
    for (const QString& member : dmMembersOf(conversation))
        if (Json* copy = dmConversationOf(c, member, id))
            change(member, *copy);
}

// Without `except` the event goes to the one who acted as well.
void pushToDmMembers(const AccountRouteContext& c, const Json& conversation, const Json& event,
                     const QString& except = {}) {
    for (const QString& member : dmMembersOf(conversation))
        if (member != except)
            c.events.pushToUser(member, event);
}

// The pointer leads into the stored list and is void once a message is appended or removed there.
Json* dmMessageOf(const AccountRouteContext& c, const QString& conversationId, const QString& messageId) {
    for (Json& message : c.account.dm.messages[conversationId])
        if (textMember(message, "id") == messageId)
            return &message;
    return nullptr;
}

// "BLOCKED_BY_YOU" or "BLOCKED_BY_THEM" when a block stands between the two users.
std::optional<const char*> dmBlockBetween(const AccountRouteContext& c, const QString& me, const QString& other) {
    // In a blocked row "user_id" is the one who blocks and "friend_id" the one blocked, so the
    // same row reads differently from each side: with a blocking b, a gets "BLOCKED_BY_YOU" and b
    // gets "BLOCKED_BY_THEM". If both have blocked each other, the earlier row decides.
    for (const Json& row : c.account.friends.rows) {
        if (row.value("status", "") != "blocked")
            continue;
        const QString by = textMember(row, "user_id");
        const QString of = textMember(row, "friend_id");
        if (by == me && of == other)
            return "BLOCKED_BY_YOU";
        if (by == other && of == me)
            return "BLOCKED_BY_THEM";
    }
    return std::nullopt;
}

// Builds the record without storing it; the caller puts a copy into each member's list. One time
// is used throughout, so creation, update and joining agree exactly.
Json newDmConversation(const AccountRouteContext& c, const QString& me, const QStringList& members, bool isSelf) {
    const std::string now = dmNow();
    Json participants = Json::array();
    for (const QString& id : members) {
        // A user without a known profile still becomes a participant, with an empty username;
        // "display_name" is left out unless the profile has one.
        const Json profile = knownProfileOf(c.demo, id);
        Json participant = {{"user_id", id.toStdString()},
                            {"username", profile.is_object() ? profile.value("username", Json("")) : Json("")},
                            {"joined_at", now}};
        if (profile.is_object() && profile.contains("display_name"))
            participant["display_name"] = profile["display_name"];
        participants.push_back(participant);
    }
    // Conversation ids are UUIDs: the sealed bodies bind them as 16 raw bytes.
    ++c.account.nextDmConversation;
    // There is no "e2ee_since" at first, so a new conversation takes plain messages until a sealed
    // one arrives.
    return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"is_group", false},
            {"is_self", isSelf},
            {"created_by", me.toStdString()},
            {"created_at", now},
            {"updated_at", now},
            {"participants", participants},
            {"unread_count", 0}};
}

void addConversationListRoutes(const AccountRouteContext& c, KeyDirectoryState& keys) {
    c.http.route("/dm/conversations", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c](const Json& claims, const QHttpServerRequest&) {
            // A test control that counts down: set to 2, it makes the next two list requests fail
            // with 500 and lets the third through.
            if (c.account.dmConversationFailures > 0) {
                --c.account.dmConversationFailures;
                return errorResponse(Status::InternalServerError, QStringLiteral("conversations are unavailable"));
            }
            const Json list = c.account.dmConversations.value(accountUserOf(claims), Json::array());
            return jsonResponse({{"conversations", list}});
        });
    });
    // A one-to-one conversation is found again by its other participant, else made for both;
    // one's own id names the notes-to-self conversation.
    c.http.route("/dm/conversations", Method::Post, [c, &keys](const QHttpServerRequest& request) {
        return c.api.guarded(request, [c, &keys](const Json& claims, const QHttpServerRequest& call) {
            const QString me = accountUserOf(claims);
            const Json ids = jsonBody(call).value("participant_ids", Json());
            // Exactly one id, given as text; an empty list, several ids or a missing member is
            // refused before anything is looked up.
            if (!ids.is_array() || ids.size() != 1 || !ids[0].is_string())
                return errorResponse(Status::BadRequest, QStringLiteral("participant_ids names one other user"));
            const QString other = QString::fromStdString(ids[0].get<std::string>());
            const bool isSelf = other == me;
            // One's own id needs no profile lookup, so notes-to-self can be opened without it.
            if (!isSelf && knownProfileOf(c.demo, other).is_null())
                return errorResponse(Status::NotFound, QStringLiteral("no such user"));
            // Asking again returns the existing record instead of a duplicate. Because a new
            // conversation is put into both lists, this also finds one that the other user opened.
            for (const Json& conversation : c.account.dmConversations.value(me, Json::array())) {
                if (conversation.value("is_group", false) || conversation.value("is_self", false) != isSelf)
                    continue;
                // Notes-to-self has no other participant to compare, so the flag alone identifies
                // it.
                if (isSelf)
                    return jsonResponse(conversation);
                for (const Json& participant : conversation.value("participants", Json::array()))
                    if (textMember(participant, "user_id") == other)
                        return jsonResponse(conversation);
            }
            // Notes-to-self gets a single member, or the loop below would put the conversation
            // into the same list twice.
            const QStringList members = isSelf ? QStringList{me} : QStringList{me, other};
            const Json conversation = newDmConversation(c, me, members, isSelf);
            // The members' copies are separate values from here on, which lets each have its own
            // unread count; whatever they must agree on goes through updateDmCopies.
            for (const QString& id : members) {
                Json list = c.account.dmConversations.value(id, Json::array());
                list.push_back(conversation);
                c.account.dmConversations.insert(id, list);
            }
            // The key directory gets the members under the same id, so a conversation created here
            // is known there at once.
            keys.conversations.insert(textMember(conversation, "id"), QSet<QString>(members.begin(), members.end()));
            return jsonResponse(conversation);
        });
    });
}

// The page before `cursor` (a creation time), newest 'limit' of them, oldest first.
Json dmPage(const AccountRouteContext& c, const QString& conversationId, const QUrlQuery& query) {
    const QList<Json>& all = c.account.dm.messages[conversationId];
    // A missing or unreadable limit parses as 0 and becomes 1; 500 becomes 100.
    const qsizetype limit = std::clamp(query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
    // Full decoding turns escaped characters, such as the colons of a time, back into the form
    // that the stored times have.
    const QString cursor = query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    qsizetype end = all.size();
    // Steps back over messages created at or after the cursor, so the message whose time is the
    // cursor is not sent again. This needs the list to be in order of creation.
    if (!cursor.isEmpty())
        while (end > 0 && textMember(all[end - 1], "created_at") >= cursor)
            --end;
    // With 120 messages, a limit of 50 and no cursor, the page is 70 to 119 and there is more. The
    // creation time of message 70 as cursor gives 20 to 69, and the next page is 0 to 19 with
    // "has_more" false, provided the times differ.
    const qsizetype begin = std::max<qsizetype>(0, end - limit);
    Json messages = Json::array();
    Json reactions = Json::object();
    for (qsizetype i = begin; i < end; ++i) {
        messages.push_back(all[i]);
        const QString id = textMember(all[i], "id");
        // Checking first keeps messages that nobody has reacted to out of the answer's "reactions"
        // object.
        if (c.account.dm.reactions.contains(id))
            reactions[id.toStdString()] = c.account.dm.reactions.value(id);
    }
    return {{"messages", messages}, {"has_more", begin > 0}, {"reactions", reactions}};
}

// The sealed or plain body of a post or edit, as the client sent it; an error text when it is neither.
std::optional<QString> takeDmBody(const Json& body, Json& message) {
    // A sealed body wins when both are sent: the plain text is dropped and "content" stays as an
    // empty string, so readers find the member in either form.
    const QString sealed = textMember(body, "content_enc");
    if (!sealed.isEmpty()) {
        message["content_enc"] = sealed.toStdString();
        message["enc_v"] = body.value("enc_v", 1);
        message["content"] = "";
        return std::nullopt;
    }
    if (!body.contains("content") || !body["content"].is_string())
        return QStringLiteral("content or content_enc is required");
    // Taking out the sealed fields keeps a message from carrying both forms; removing a key that
    // is not there does nothing.
    message["content"] = body["content"];
    message.erase("content_enc");
    message.erase("enc_v");
    return std::nullopt;
}

QHttpServerResponse postDmMessage(const AccountRouteContext& c, const QString& me, Json& conversation,
                                  const Json& body) {
    // Another countdown for tests. It comes before the other checks, so a failing send stores
    // nothing and notifies nobody.
    if (c.account.dm.sendFailures > 0) {
        --c.account.dm.sendFailures;
        return errorResponse(Status::InternalServerError, QStringLiteral("messages are unavailable"));
    }
    // The sender is skipped, so notes-to-self has nobody to check against. The code tells the
    // sender on which side the block stands.
    for (const QString& member : dmMembersOf(conversation))
        if (member != me)
            if (const std::optional<const char*> code = dmBlockBetween(c, me, member))
                return refusalResponse(Status::Forbidden, *code, QStringLiteral("a block stands between you"));
    // Once a conversation has "e2ee_since", a plain body gets 409 "e2ee_required"; a sealed one is
    // accepted before and after.
    const bool sealed = !textMember(body, "content_enc").isEmpty();
    if (!sealed && conversation.contains("e2ee_since") && !conversation["e2ee_since"].is_null())
        return errorResponse(Status::Conflict, QStringLiteral("e2ee_required"));
    const QString conversationId = textMember(conversation, "id");
    ++c.account.dm.nextMessage;
    Json message = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                    {"conversation_id", conversationId.toStdString()},
                    {"sender_id", me.toStdString()},
                    {"created_at", dmNow()},
                    {"forwarded", body.value("forwarded", false) == true},
                    {"kind", "text"}};
    // The message is still a local value here, so a body with neither form is refused without a
    // trace in the history.
    if (const std::optional<QString> refused = takeDmBody(body, message))
        return errorResponse(Status::BadRequest, *refused);
    // Of the optional members, only non-empty text is taken over; an empty or missing one leaves
    // the key out of the message.
    for (const char* key : {"client_msg_id", "reply_to_id", "attachment_key"})
        if (!textMember(body, key).isEmpty())
            message[key] = body[key];
    // Every upload is served at its key's address, a sealed one's bytes as they were sealed.
    if (message.contains("attachment_key"))
        message["attachment_url"] = "/files/" + message["attachment_key"].get<std::string>();
    c.account.dm.messages[conversationId].append(message);
    // The copies take the message's own time, so "updated_at" matches "created_at" of
    // "last_message".
    const std::string now = message["created_at"];
    updateDmCopies(c, conversation, [&](const QString& member, Json& copy) {
        copy["last_message"] = message;
        copy["updated_at"] = now;
        // Stamped by the first sealed message and then left alone, so it keeps the time at which
        // sealing began.
        if (sealed && (!copy.contains("e2ee_since") || copy["e2ee_since"].is_null()))
            copy["e2ee_since"] = now;
        // If a writes to b, whose count is 2, b's copy goes to 3 and a's stays as it was.
        if (member != me)
            copy["unread_count"] = copy.value("unread_count", 0) + 1;
    });
    pushToDmMembers(c, conversation, {{"type", "new_message"}, {"message", message}});
    return jsonResponse(message);
}

void addDmMessageRoutes(const AccountRouteContext& c) {
    c.http.route(
        "/dm/conversations/<arg>/messages", Method::Get,
        [c](const QString& rawId, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            // The page is built before it is handed to answerOrHold, so an answer that is held
            // back still shows the messages as they were when the request came in.
            QHttpServerResponse page =
                c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
                    const QString id = accountPathArg(rawId);
                    if (!dmConversationOf(c, accountUserOf(claims), id))
                        return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
                    return jsonResponse(dmPage(c, id, call.query()));
                });
            answerOrHold(std::move(page), std::move(responder), c.account.dm.holdPages,
                         c.account.dm.heldPages);
        });
    c.http.route("/dm/conversations/<arg>/messages", Method::Post,
                 [c](const QString& rawId, const QHttpServerRequest& request) {
                     return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
                         const QString me = accountUserOf(claims);
                         Json* conversation = dmConversationOf(c, me, accountPathArg(rawId));
                         if (!conversation)
                             return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
                         return postDmMessage(c, me, *conversation, jsonBody(call));
                     });
                 });
    c.http.route(
        "/dm/conversations/<arg>/messages/<arg>", Method::Patch,
        [c](const QString& rawId, const QString& rawMessage, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
                const QString me = accountUserOf(claims);
                const QString id = accountPathArg(rawId);
                const Json* conversation = dmConversationOf(c, me, id);
                // The message is looked up only after the caller's copy was found, so an outsider
                // gets the same 404 as for a message that does not exist.
                Json* message = conversation ? dmMessageOf(c, id, accountPathArg(rawMessage)) : nullptr;
                if (!message)
                    return errorResponse(Status::NotFound, QStringLiteral("message not found"));
                if (textMember(*message, "sender_id") != me)
                    return errorResponse(Status::Forbidden, QStringLiteral("only the sender edits a message"));
                const Json body = jsonBody(call);
                // A message that was sealed can only be replaced by another sealed body; a plain
                // message may be edited in either form.
                const bool wasSealed = !textMember(*message, "content_enc").isEmpty();
                if (wasSealed && textMember(body, "content_enc").isEmpty())
                    return errorResponse(Status::Conflict, QStringLiteral("e2ee_required"));
                // The edit is made on a copy, so a refused body leaves the stored message
                // untouched. Id and creation time carry over, which keeps the message at its place
                // in the pages.
                Json edited = *message;
                if (const std::optional<QString> refused = takeDmBody(body, edited))
                    return errorResponse(Status::BadRequest, *refused);
                edited["edited_at"] = dmNow();
                *message = edited;
                pushToDmMembers(c, *conversation, {{"type", "dm_message_updated"}, {"message", edited}});
                return jsonResponse(edited);
            });
        });
    c.http.route(
        "/dm/conversations/<arg>/messages/<arg>", Method::Delete,
        [c](const QString& rawId, const QString& rawMessage, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
                const QString me = accountUserOf(claims);
                const QString id = accountPathArg(rawId);
                const QString messageId = accountPathArg(rawMessage);
                const Json* conversation = dmConversationOf(c, me, id);
                Json* message = conversation ? dmMessageOf(c, id, messageId) : nullptr;
                if (!message)
                    return errorResponse(Status::NotFound, QStringLiteral("message not found"));
                if (textMember(*message, "sender_id") != me)
                    return errorResponse(Status::Forbidden, QStringLiteral("only the sender deletes a message"));
                QList<Json>& list = c.account.dm.messages[id];
                // From here on `message` points to a removed element and must not be used; the
                // push below works with the ids alone.
                list.removeIf([&](const Json& m) { return textMember(m, "id") == messageId; });
                // Reactions are stored apart from the messages, by message id, and would stay
                // behind if they were not removed here.
                c.account.dm.reactions.remove(messageId);
                pushToDmMembers(c, *conversation,
                                {{"type", "message_deleted"},
                                 {"conversation_id", id.toStdString()},
                                 {"message_id", messageId.toStdString()}});
                return jsonResponse({{"ok", true}});
            });
        });
}

// Adds the user's reaction with that emoji, or takes it back; whether it was added.
bool toggleDmReaction(Json& reactions, const QString& userId, const std::string& emoji) {
    // The first reaction to a message finds an empty new entry, which has to become an array
    // before the loop and the push_back.
    if (!reactions.is_array())
        reactions = Json::array();
    for (auto it = reactions.begin(); it != reactions.end(); ++it) {
        if ((*it).value("emoji", "") != emoji)
            continue;
        // With users [a], b's toggle gives [a, b] and count 2, a's next one gives [b] and count 1,
        // and b's last one empties the list, so the emoji's entry goes too.
        Json& users = (*it)["user_ids"];
        const auto mine = std::find(users.begin(), users.end(), Json(userId.toStdString()));
        const bool adding = mine == users.end();
        if (adding)
            users.push_back(userId.toStdString());
        else
            users.erase(mine);
        (*it)["count"] = users.size();
        // Erasing makes `it` and `users` invalid, so the function returns right after with the
        // result it noted before.
        if (users.empty())
            reactions.erase(it);
        return adding;
    }
    reactions.push_back({{"emoji", emoji}, {"count", 1}, {"user_ids", Json::array({userId.toStdString()})}});
    return true;
}

void addDmReadAndReactionRoutes(const AccountRouteContext& c) {
    c.http.route(
        "/dm/conversations/<arg>/messages/<arg>/reactions", Method::Put,
        [c](const QString& rawId, const QString& rawMessage, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest& call) {
                const QString me = accountUserOf(claims);
                const QString id = accountPathArg(rawId);
                const QString messageId = accountPathArg(rawMessage);
                const Json* conversation = dmConversationOf(c, me, id);
                // Checked before the reactions are touched, because the lookup below creates an
                // entry for whatever id it is given.
                if (!conversation || !dmMessageOf(c, id, messageId))
                    return errorResponse(Status::NotFound, QStringLiteral("message not found"));
                const QString emoji = textMember(jsonBody(call), "emoji");
                if (emoji.isEmpty())
                    return errorResponse(Status::BadRequest, QStringLiteral("emoji is required"));
                Json& reactions = c.account.dm.reactions[messageId];
                const bool added = toggleDmReaction(reactions, me, emoji.toStdString());
                // The event carries the one change and the full list that results from it, so a
                // client can simply replace what it shows.
                pushToDmMembers(c, *conversation,
                                {{"type", added ? "reaction_added" : "reaction_removed"},
                                 {"conversation_id", id.toStdString()},
                                 {"message_id", messageId.toStdString()},
                                 {"user_id", me.toStdString()},
                                 {"emoji", emoji.toStdString()},
                                 {"reactions", reactions}});
                return jsonResponse({{"reactions", reactions}});
            });
        });
    c.http.route("/dm/conversations/<arg>/read", Method::Put,
                 [c](const QString& rawId, const QHttpServerRequest& request) {
                     return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
                         const QString me = accountUserOf(claims);
                         Json* conversation = dmConversationOf(c, me, accountPathArg(rawId));
                         if (!conversation)
                             return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
                         // The unread count belongs to the reader's copy alone, while the read
                         // time is written into both copies, since each holds its own participants
                         // array.
                         const std::string now = dmNow();
                         (*conversation)["unread_count"] = 0;
                         updateDmCopies(c, *conversation, [&](const QString&, Json& copy) {
                             for (Json& participant : copy["participants"])
                                 if (textMember(participant, "user_id") == me)
                                     participant["last_read_at"] = now;
                         });
                         pushToDmMembers(c, *conversation,
                                         {{"type", "read_update"},
                                          {"conversation_id", (*conversation)["id"]},
                                          {"user_id", me.toStdString()},
                                          {"last_read_at", now}});
                         return jsonResponse({{"ok", true}});
                     });
                 });
    // Typing is passed on and not stored. A frame for a conversation the sender is not in is
    // dropped without an answer, and the user id comes from the socket's sender, not from the
    // frame.
    c.events.handleFrames(QStringLiteral("typing"), [c](const EventHub::Sender& from, const Json& frame) {
        const Json* conversation = dmConversationOf(c, from.userId, textMember(frame, "conversation_id"));
        if (!conversation)
            return;
        const Json profile = knownProfileOf(c.demo, from.userId);
        pushToDmMembers(c, *conversation,
                        {{"type", "typing"},
                         {"conversation_id", (*conversation)["id"]},
                         {"user_id", from.userId.toStdString()},
                         {"username", profile.is_object() ? profile.value("username", Json("")) : Json("")}},
                        from.userId);
    });
}

// Mutes are kept in the user's settings, not in the conversation, so the other participant is not
// told. The handlers hold `settings` by reference, so it must outlive the routes.
void addDmMuteRoutes(const AccountRouteContext& c, Json& settings) {
    const auto change = [c, &settings](const QString& rawId, const QHttpServerRequest& request, bool mute) {
        return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
            const QString me = accountUserOf(claims);
            const QString id = accountPathArg(rawId);
            if (!dmConversationOf(c, me, id))
                return errorResponse(Status::NotFound, QStringLiteral("conversation not found"));
            // The lookup creates a null entry for a user without settings. Writing a key turns it
            // into an object; erasing from null would throw, hence the is_object check when
            // unmuting.
            Json& mine = settings[me.toStdString()];
            // Conversation "42" has the key "mute_conv_42". Muted is the text "true", and not
            // muted is the absence of the key, so repeating either request changes nothing more.
            const std::string key = "mute_conv_" + id.toStdString();
            if (mute)
                mine[key] = "true";
            else if (mine.is_object())
                mine.erase(key);
            return jsonResponse({{"ok", true}});
        });
    };
    c.http.route("/conversations/<arg>/mute", Method::Put, [change](const QString& id, const QHttpServerRequest& r) {
        return change(id, r, true);
    });
    c.http.route("/conversations/<arg>/mute", Method::Delete,
                 [change](const QString& id, const QHttpServerRequest& r) { return change(id, r, false); });
}

} // namespace

// Each part keeps its own copy of the context, and the state behind it is shared between them.
// `keys` and `settings` are held by reference and must live as long as the HTTP server's routes.
void addDmConversationRoutes(const AccountRouteContext& c, KeyDirectoryState& keys, Json& settings) {
    addConversationListRoutes(c, keys);
    addDmMessageRoutes(c);
    addDmReadAndReactionRoutes(c);
    addDmMuteRoutes(c, settings);
}

} // namespace belmiq::devserver
