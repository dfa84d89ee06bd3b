/*
 * Toggles reactions and tips on messages. Both routes follow the same path: find the message's
 * channel if the user may view it, validate the body, change ReactionState, then send the
 * resulting list both to the channel's viewers and back to the caller. Nothing is changed or
 * pushed when a check fails. The PUTs are toggles, so sending the same request twice undoes the
 * first.
 */
#include "tools/devserver/reaction_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// QString counts UTF-16 units, not visible symbols, so an emoji joined from several code points
// uses up several of the 64.
constexpr qsizetype kMaxEmojiLength = 64;

// The channel of a message the user can see; empty when there is none.
QString channelOfVisibleMessage(const RouteContext& c, const QString& messageId, const QString& userId) {
    // An unknown message and one in a channel the user cannot view both give an empty id, so
    // callers answer the same 404 and do not reveal that a hidden message exists.
    const MessageState::Stored* stored = c.community.messages.find(messageId);
    if (!stored)
        return QString();
    const QString channelId = textMember(stored->message, "channel_id");
    return c.community.channels.canView(c.demo, channelId, userId) ? channelId : QString();
}

// Whether the user wears that hat: the one on their profile, or one that a role of theirs offers.
// A tip names the hat its tipper wears, never one they do not own.
bool wearsHat(const RouteContext& c, const QString& userId, const QString& hatId) {
    // find() is used rather than indexing, so asking about an unknown user adds no entry to the
    // profiles or members.
    const std::string id = userId.toStdString();
    if (const auto profile = c.demo.profiles.find(id);
        profile != c.demo.profiles.end() && textMember(*profile, "worn_hat_id") == hatId)
        return true;
    const auto member = c.demo.members.find(id);
    // Without a member row or a list of roles, only the hat on the profile could have matched.
    if (member == c.demo.members.end() || !member->contains("roles") || !(*member)["roles"].is_array())
        return false;
    for (const Json& role : (*member)["roles"])
        if (role.is_object() && textMember(role, "hat_id") == hatId)
            return true;
    return false;
}

} // namespace

void addReactionRoutes(const RouteContext& c) {
    c.http.route("/messages/<arg>/reactions", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest& put) {
            const QString userId = userIdOf(claims);
            const QString channelId = channelOfVisibleMessage(c, messageId, userId);
            if (channelId.isEmpty())
                return errorResponse(Status::NotFound, QStringLiteral("message not found"));
            const QString emoji = textMember(jsonBody(put), "emoji");
            if (emoji.isEmpty() || emoji.size() > kMaxEmojiLength)
                return errorResponse(Status::BadRequest, QStringLiteral("an emoji is required"));
            ReactionState& state = c.community.reactions;
            // Must be taken before the toggle, which returns nothing: whether the user was already
            // listed tells an added reaction from a removed one. With "a" and "b" listed, a
            // request from "b" is sent as "reaction_removed" and leaves "a".
            const QStringList before = [&] {
                for (const ReactionState::EmojiReactions& reaction : state.reactions.value(messageId))
                    if (reaction.emoji == emoji)
                        return reaction.userIds;
                return QStringList();
            }();
            state.toggleReaction(messageId, emoji, userId);
            // Read after the toggle, so viewers and caller get the same new list and can replace
            // theirs without merging.
            const Json reactions = state.reactionsOf(messageId);
            pushToChannelViewers(c, channelId,
                                 {{"type", before.contains(userId) ? "reaction_removed" : "reaction_added"},
                                  {"channel_id", channelId},
                                  {"message_id", messageId},
                                  {"emoji", emoji},
                                  {"user_id", userId},
                                  {"reactions", reactions}});
            return jsonResponse({{"reactions", reactions}});
        });
    });
    c.http.route("/messages/<arg>/tips", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest& put) {
            const QString userId = userIdOf(claims);
            const QString channelId = channelOfVisibleMessage(c, messageId, userId);
            if (channelId.isEmpty())
                return errorResponse(Status::NotFound, QStringLiteral("message not found"));
            // Not null here: channelOfVisibleMessage has just found the same message, and nothing
            // in between removes it.
            const MessageState::Stored* stored = c.community.messages.find(messageId);
            if (textMember(stored->message, "author_id") == userId)
                return errorResponse(Status::BadRequest, QStringLiteral("you cannot tip your own message"));
            const QString hat = textMember(jsonBody(put), "hat_id");
            // An empty hat id means a tip without a hat, so there is nothing to check. It is
            // stored as nullopt and reported as a null hat_id.
            if (!hat.isEmpty() && !wearsHat(c, userId, hat))
                return errorResponse(Status::BadRequest, QStringLiteral("you do not wear this hat"));
            // The result picks the event type: true when the tip was added, false when an existing
            // one was taken back.
            const bool added = c.community.reactions.toggleTip(messageId, userId,
                                                               hat.isEmpty() ? std::nullopt : std::optional(hat));
            const Json tippers = c.community.reactions.tippersOf(messageId);
            pushToChannelViewers(c, channelId,
                                 {{"type", added ? "tip_added" : "tip_removed"},
                                  {"channel_id", channelId},
                                  {"message_id", messageId},
                                  {"user_id", userId},
                                  {"tippers", tippers}});
            return jsonResponse({{"tippers", tippers}});
        });
    });
}

} // namespace belmiq::devserver
