/*
 * Lets a bot answer an interaction and replace its own command list. An answer is matched to the
 * stored interaction, then posts a message, edits the bot's earlier one or is kept as an ephemeral
 * answer; new and edited messages are also pushed to the viewers of the channel. The interaction's
 * state moves from "pending", possibly through "deferred", to "responded", and an answer after
 * that gets a 409.
 */
#include "tools/devserver/bot_answer_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// The parts of an answer a message or an ephemeral answer carries.
void copyAnswerParts(const Json& from, Json& to, std::initializer_list<const char*> keys) {
    // A key the answer leaves out isn't touched in the target, so an update without "embeds" keeps
    // the message's old ones. A key that is present replaces the old value whole, even when it is
    // null.
    for (const char* key : keys)
        if (from.contains(key))
            to[key] = from[key];
}

QHttpServerResponse postAnswerMessage(const RouteContext& c, const Json& interaction, const Json& body) {
    MessageState& messages = c.community.messages;
    const QString channelId = textMember(interaction, "channel_id");
    // One number gives both the order and the id: at 42 the message becomes "m-42" and the next
    // one gets 43.
    const qint64 seq = messages.nextSeq++;
    Json message = {{"id", QStringLiteral("m-%1").arg(seq)},
                    {"channel_id", channelId},
                    {"author_id", interaction["bot_id"]},
                    {"content", textMember(body, "content")},
                    {"created_at", nextTimestamp()},
                    {"is_pinned", false}};
    copyAnswerParts(body, message, {"embeds", "components"});
    // Stored before the push, so the message is already in the state when viewers hear of it.
    messages.messages.push_back(MessageState::Stored{seq, message});
    pushToChannelViewers(c, channelId, {{"type", "new_message"}, {"message", message}});
    return jsonResponse(message, Status::Created);
}

QHttpServerResponse updateAnsweredMessage(const RouteContext& c, const Json& interaction, const Json& body) {
    MessageState::Stored* stored = c.community.messages.find(textMember(interaction, "message_id"));
    // A bot can edit only messages it wrote itself; an unknown message id gets the same 400.
    if (!stored || stored->message["author_id"] != interaction["bot_id"])
        return errorResponse(Status::BadRequest, QStringLiteral("no message of this bot to update"));
    // Used for both the edit entry and "edited_at", so the two agree.
    const QString now = nextTimestamp();
    // Has to come before the new content is written, or the old text would be lost. The entry is
    // added even when only the embeds or components change.
    stored->edits.push_back({{"old_content", stored->message["content"]}, {"edited_at", now}});
    if (body.contains("content"))
        stored->message["content"] = textMember(body, "content");
    copyAnswerParts(body, stored->message, {"embeds", "components"});
    stored->message["edited_at"] = now;
    pushToChannelViewers(c, textMember(stored->message, "channel_id"),
                         {{"type", "message_updated"}, {"message", stored->message}});
    return jsonResponse(stored->message);
}

void addRespond(const RouteContext& c) {
    c.http.route("/interactions/<arg>/respond", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, interactionId = pathArg(id)](const Json& claims, const QHttpServerRequest& answer) {
            BotInstallState& installs = c.community.botInstalls;
            const auto found = installs.interactions.find(interactionId);
            // Only the bot the interaction went to answers it.
            if (found == installs.interactions.end() || textMember(*found, "bot_id") != userIdOf(claims))
                return errorResponse(Status::NotFound, QStringLiteral("interaction not found"));
            Json& interaction = *found;
            const QString state = textMember(interaction, "state");
            // A deferred interaction still takes its real answer. A second "deferred" is accepted
            // too and changes nothing.
            if (state != u"pending" && state != u"deferred")
                return errorResponse(Status::Conflict, QStringLiteral("the interaction was answered already"));
            const Json body = jsonBody(answer);
            const QString type = textMember(body, "type");
            QHttpServerResponse response = jsonResponse({{"ok", true}});
            if (type == u"deferred") {
                interaction["state"] = "deferred";
                // Returns before the state becomes "responded", which leaves the interaction open
                // for the later answer.
                return response;
            }
            if (type == u"message") {
                response = postAnswerMessage(c, interaction, body);
            } else if (type == u"update") {
                response = updateAnsweredMessage(c, interaction, body);
                // A failed update leaves the state as it was, so the bot can still send a valid
                // answer. An unknown type below does the same.
                if (response.statusCode() != Status::Ok)
                    return response;
            } else if (type == u"ephemeral" || type == u"modal") {
                Json ephemeral = Json::object();
                // A modal answer keeps only its "modal" part, so any "content" sent along with it
                // is dropped, and so is the type. An ephemeral answer keeps whichever of the five
                // parts it has.
                copyAnswerParts(body, ephemeral, type == u"modal" ? std::initializer_list<const char*>{"modal"}
                                                                   : std::initializer_list<const char*>{
                                                                         "type", "content", "embeds", "components", "modal"});
                // Kept under the interaction's id and not pushed to the channel or added to its
                // messages.
                installs.ephemeral.insert(interactionId, ephemeral);
            } else {
                return errorResponse(Status::BadRequest, QStringLiteral("unknown answer type"));
            }
            interaction["state"] = "responded";
            return response;
        });
    });
}

void addCommandChanges(const RouteContext& c) {
    c.http.route("/bots/<arg>/commands", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, botId = pathArg(id)](const Json& claims, const QHttpServerRequest& change) {
            const auto bot = c.demo.bots.find(botId.toStdString());
            // A bot may change only its own commands; for another bot's id the answer is the same
            // 404 as for an unknown one.
            if (bot == c.demo.bots.end() || botId != userIdOf(claims))
                return errorResponse(Status::NotFound, QStringLiteral("bot not found"));
            const Json body = jsonBody(change);
            // An empty list passes and clears the commands, since the new list replaces the old
            // one as a whole.
            if (!body.contains("commands") || !body["commands"].is_array())
                return errorResponse(Status::BadRequest, QStringLiteral("commands must be a list"));
            (*bot)["commands"] = body["commands"];
            // The commands are saved either way; the event goes out only when the bot is installed
            // in this community.
            if (c.community.botInstalls.installed.contains(botId))
                c.events.push({{"type", "bot_commands_updated"}, {"server_id", c.demo.communityServerId}});
            return jsonResponse({{"ok", true}});
        });
    });
}

} // namespace

void addBotAnswerRoutes(const RouteContext& context) {
    addRespond(context);
    addCommandChanges(context);
}

} // namespace belmiq::devserver
