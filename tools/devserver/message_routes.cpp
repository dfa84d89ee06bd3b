/*
 * Serves a channel's messages: sending, paging, searching, editing, deleting and pinning them, and
 * passing on typing notices. The handlers share the message store in the community state and check
 * that the user can view the channel before they read or change a message there. A change is
 * checked first, then written to the store, then pushed to the channel's viewers and answered.
 * Pinning for oneself touches only that user's list and pushes nothing.
 */
#include "tools/devserver/message_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"
#include "tools/devserver/moderation_routes.h"
#include "tools/devserver/role_rank.h"

#include <QUrlQuery>
#include <algorithm>

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;
using Stored = MessageState::Stored;

constexpr int kMaxContentCodePoints = 4000;
constexpr int kDefaultPageSize = 50;
constexpr int kMaxPageSize = 100;

// The same answer serves an unknown id and a message in a channel the user can't view, so the two
// can't be told apart.
QHttpServerResponse messageNotFound() {
    return errorResponse(Status::NotFound, QStringLiteral("message not found"));
}

// The message, when the user can see its channel.
Stored* visibleStoredMessage(const RouteContext& c, const QString& messageId, const QString& userId) {
    // The pointer leads into the store itself, so writes through it change the message; don't use
    // it after messages were added or erased.
    Stored* stored = c.community.messages.find(messageId);
    if (!stored || !c.community.channels.canView(c.demo, textMember(stored->message, "channel_id"), userId))
        return nullptr;
    return stored;
}

std::optional<QString> messageContentRefusal(const QString& content) {
    // Counts code points, where QString::size would count UTF-16 units, so a character stored as
    // two units counts once. 4000 pass, 4001 don't.
    if (content.toUcs4().size() > kMaxContentCodePoints)
        return QStringLiteral("message is longer than %1 characters").arg(kMaxContentCodePoints);
    return std::nullopt;
}

int positiveQueryInt(const QUrlQuery& query, const QString& key, int fallback, int max) {
    bool ok = false;
    // A missing, unreadable, zero or negative value gives the fallback, and one above the maximum
    // is cut to it: for a page, 500 gives 100 and -3 gives 50. A number too big for an int fails
    // to parse and so gives the fallback, not the maximum.
    const int value = query.queryItemValue(key).toInt(&ok);
    return ok && value > 0 ? std::min(value, max) : fallback;
}

Json storedMessageList(const QList<const Stored*>& stored) {
    Json list = Json::array();
    for (const Stored* message : stored)
        list.push_back(message->message);
    return list;
}

Json messagePageOf(const RouteContext& c, const QString& channelId, const QUrlQuery& query) {
    const int limit = positiveQueryInt(query, QStringLiteral("limit"), kDefaultPageSize, kMaxPageSize);
    // A cursor is a created_at, and only messages strictly before it qualify, so passing that of
    // the oldest message already loaded goes on without repeating it. The comparison is of text,
    // so the timestamps' text has to sort by time.
    const QString cursor = query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    QList<const Stored*> older;
    for (const Stored* stored : c.community.messages.inChannel(channelId))
        if (cursor.isEmpty() || textMember(stored->message, "created_at") < cursor)
            older.append(stored);
    // The page is the tail of the list, which relies on inChannel listing the oldest first. With
    // 120 messages and a limit of 50, mid(70) gives the last 50 and has_more is true; with 30, the
    // start is held at 0 instead of -20 and all are given.
    const bool hasMore = older.size() > limit;
    const QList<const Stored*> page = older.mid(std::max<qsizetype>(0, older.size() - limit));

    Json reactions = Json::object();
    Json tips = Json::object();
    Json replyTargets = Json::object();
    QSet<QString> onPage;
    for (const Stored* stored : page)
        onPage.insert(textMember(stored->message, "id"));
    for (const Stored* stored : page) {
        const QString id = textMember(stored->message, "id");
        if (Json list = c.community.reactions.reactionsOf(id); !list.empty())
            reactions[id.toStdString()] = std::move(list);
        if (Json list = c.community.reactions.tippersOf(id); !list.empty())
            tips[id.toStdString()] = std::move(list);
        // Only replied-to messages outside the page are added, as the others are already in it.
        // One that was deleted is no longer found and is left out, though the reply still names
        // it.
        const QString target = textMember(stored->message, "reply_to_id");
        if (!target.isEmpty() && !onPage.contains(target))
            if (const Stored* replied = c.community.messages.find(target))
                replyTargets[target.toStdString()] = replied->message;
    }
    return {{"messages", storedMessageList(page)},
            {"has_more", hasMore},
            {"reactions", reactions},
            {"tips", tips},
            {"reply_targets", replyTargets}};
}

QString typingNameOf(const DemoState& demo, const QString& userId) {
    const QString name = textMember(demo.profiles.value(userId.toStdString(), Json::object()), "display_name");
    return name.isEmpty() ? userId : name;
}

QHttpServerResponse timedOutRefusal(const Json& timeout) {
    Json refusal = {{"error", "timed_out"}, {"code", "timed_out"}};
    refusal.update(timeout);
    return jsonResponse(refusal, QHttpServerResponder::StatusCode::Forbidden);
}

qint64 settingCount(const RouteContext& c, const char* key, qint64 fallback) {
    // A missing setting and one of another type, null or 5.5 for instance, both give the fallback.
    const Json value = c.community.membership.settings.value(key, Json());
    return value.is_number_integer() ? value.get<qint64>() : fallback;
}

void addMessageSending(const RouteContext& c) {
    c.http.route("/channels/<arg>/messages", Method::Post, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest& send) {
            const QString userId = userIdOf(claims);
            // Asked first, so a user who can't see the channel gets "not found" and no hint about
            // rights in it.
            if (!c.community.channels.canView(c.demo, channelId, userId))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            if (!hasPermission(c.demo, userId, grant::sendMessages))
                return errorResponse(Status::Forbidden, QStringLiteral("you may not send messages here"));
            // Comes before the spam count, so attempts made during a time-out never reach
            // countSend.
            if (const std::optional<Json> timeout = c.community.messages.activeTimeout(userId))
                return timedOutRefusal(*timeout);
            // The community's own spam rule: one message more than it allows in a minute is
            // not posted and puts the sender in timeout for the rule's length.
            if (const qint64 rate = settingCount(c, "spam_max_messages_per_minute", 0);
                rate > 0 && !ownsCommunity(c.demo, userId) &&
                c.community.messages.countSend(userId, QDateTime::currentDateTimeUtc()) > rate) {
                // With a rate of 5, the sixth send counted in the window lands here. The condition
                // asks for the count last, so no send is counted for the owner or while the rule
                // is off (rate 0 or unset).
                timeOutMember(c, userId, settingCount(c, "spam_timeout_seconds", 300),
                              QStringLiteral("spam"));
                return timedOutRefusal(*c.community.messages.activeTimeout(userId));
            }
            // The body is read only after the spam rule, so a send refused below, an empty one for
            // instance, has gone through the count too.
            const Json body = jsonBody(send);
            const QString content = textMember(body, "content");
            const QString attachment = textMember(body, "attachment_url");
            // Trimming serves this check alone: the content is stored with its outer spaces. An
            // attachment makes up for missing text.
            if (content.trimmed().isEmpty() && attachment.isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("a message needs content or an attachment"));
            if (const std::optional<QString> refusal = messageContentRefusal(content))
                return errorResponse(Status::BadRequest, *refusal);
            // The target may be in another channel, as long as the sender can view it.
            const QString replyTo = textMember(body, "reply_to_id");
            if (!replyTo.isEmpty() && !visibleStoredMessage(c, replyTo, userId))
                return errorResponse(Status::BadRequest, QStringLiteral("the message replied to does not exist"));

            MessageState& messages = c.community.messages;
            // Taken once nothing can refuse the message any more, so refused sends use up no
            // number. It gives both the id and the read mark: 7 makes "m-7" and a lastRead of 7.
            const qint64 seq = messages.nextSeq++;
            Json message = {{"id", QStringLiteral("m-%1").arg(seq)},
                            {"channel_id", channelId},
                            {"author_id", userId},
                            {"content", content},
                            {"created_at", nextTimestamp()},
                            {"is_pinned", false}};
            if (!attachment.isEmpty())
                message["attachment_url"] = attachment;
            if (!replyTo.isEmpty())
                message["reply_to_id"] = replyTo;
            if (body.value("forwarded", false) == true)
                message["forwarded"] = true;
            messages.messages.push_back(Stored{seq, message});
            // The sender has read what they wrote.
            c.community.reads.lastRead[userId][channelId] = seq;
            pushToChannelViewers(c, channelId, {{"type", "new_message"}, {"message", message}});
            return jsonResponse(message, Status::Created);
        });
    });
    c.http.route(
        "/channels/<arg>/messages", Method::Get,
        [c](const QString& id, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            // The page is built at once and handed on finished together with the responder, so a
            // held page shows the channel as it was at the request, not at its release.
            QHttpServerResponse page = c.api.guarded(
                request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest& list) {
                    if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                        return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
                    return jsonResponse(messagePageOf(c, channelId, QUrlQuery(list.url())));
                });
            answerOrHold(std::move(page), std::move(responder), c.community.messages.holdPages,
                         c.community.messages.heldPages);
        });
    // Before "/messages/<arg>", which would take "search" for an id.
    c.http.route("/channels/<arg>/messages/search", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest& search) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            const QUrlQuery query(search.url());
            const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
            const int limit = positiveQueryInt(query, QStringLiteral("limit"), 10, kMaxPageSize);
            QList<const Stored*> hits;
            const QList<const Stored*> inChannel = c.community.messages.inChannel(channelId);
            // Walks from the end, so the newest hits come first and the limit cuts the older ones.
            // An empty text would be contained in every message, so it ends the loop at once and
            // gives an empty list.
            for (auto it = inChannel.crbegin(); it != inChannel.crend() && hits.size() < limit && !text.isEmpty(); ++it)
                if (textMember((*it)->message, "content").contains(text, Qt::CaseInsensitive))
                    hits.append(*it);
            return jsonResponse({{"messages", storedMessageList(hits)}});
        });
    });
    c.http.route("/channels/<arg>/messages/<arg>", Method::Get,
                 [c](const QString& channel, const QString& message, const QHttpServerRequest& request) {
                     return c.api.guarded(request, [&c, channelId = pathArg(channel), messageId = pathArg(message)](
                                                       const Json& claims, const QHttpServerRequest&) {
                         const Stored* stored = visibleStoredMessage(c, messageId, userIdOf(claims));
                         // A visible message from another channel than the path names counts as
                         // missing.
                         if (!stored || textMember(stored->message, "channel_id") != channelId)
                             return messageNotFound();
                         return jsonResponse(stored->message);
                     });
                 });
}

void addMessageChanges(const RouteContext& c) {
    c.http.route("/messages/<arg>", Method::Patch, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest& edit) {
            Stored* stored = visibleStoredMessage(c, messageId, userIdOf(claims));
            if (!stored)
                return messageNotFound();
            if (textMember(stored->message, "author_id") != userIdOf(claims))
                return errorResponse(Status::Forbidden, QStringLiteral("only the author may edit a message"));
            const QString content = textMember(jsonBody(edit), "content");
            if (content.trimmed().isEmpty())
                return errorResponse(Status::BadRequest, QStringLiteral("content is required"));
            if (const std::optional<QString> refusal = messageContentRefusal(content))
                return errorResponse(Status::BadRequest, *refusal);
            const QString now = nextTimestamp();
            // The old text has to be saved before the next line replaces it. After edits from "a"
            // to "b" to "c", the message holds "c" and its edits "a" and "b"; each entry's time is
            // when its text was replaced.
            stored->edits.push_back({{"old_content", stored->message["content"]}, {"edited_at", now}});
            stored->message["content"] = content;
            stored->message["edited_at"] = now;
            pushToChannelViewers(c, textMember(stored->message, "channel_id"),
                                 {{"type", "message_updated"}, {"message", stored->message}});
            return jsonResponse(stored->message);
        });
    });
    c.http.route("/messages/<arg>", Method::Delete, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            Stored* stored = visibleStoredMessage(c, messageId, userId);
            if (!stored)
                return messageNotFound();
            if (textMember(stored->message, "author_id") != userId &&
                !hasPermission(c.demo, userId, grant::manageMessages))
                return errorResponse(Status::Forbidden, QStringLiteral("you may not delete this message"));
            // Copied out before the erase, after which `stored` no longer points at this message;
            // only the copy and messageId may be used from there on.
            const QString channelId = textMember(stored->message, "channel_id");
            std::erase_if(c.community.messages.messages,
                          [&](const Stored& message) { return textMember(message.message, "id") == messageId; });
            // Every user's own pins are searched, since the lists hold bare ids that would outlive
            // the message. Shared pins need no step, as that mark is in the message itself.
            for (QStringList& pins : c.community.messages.personalPins)
                pins.removeAll(messageId);
            c.community.reactions.forgetMessage(messageId);
            pushToChannelViewers(c, channelId, {{"type", "message_deleted"}, {"message_id", messageId}, {"channel_id", channelId}});
            return jsonResponse({{"deleted", true}});
        });
    });
    c.http.route("/messages/<arg>/edits", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const Stored* stored = visibleStoredMessage(c, messageId, userIdOf(claims));
            if (!stored)
                return messageNotFound();
            return jsonResponse({{"edits", stored->edits}});
        });
    });
}

void addMessagePins(const RouteContext& c) {
    // Pinning for all is a mark on the message, which needs the right to manage messages and is
    // pushed to the viewers; pinning for oneself is an id in the user's own list and needs only
    // sight of the message.
    const auto pinForAll = [c](const QString& messageId, const Json& claims, bool pinned) {
        const QString userId = userIdOf(claims);
        Stored* stored = visibleStoredMessage(c, messageId, userId);
        if (!stored)
            return messageNotFound();
        if (!hasPermission(c.demo, userId, grant::manageMessages))
            return errorResponse(Status::Forbidden, QStringLiteral("you may not pin messages here"));
        // Sets the state rather than switching it, so a repeated request leaves the same result
        // but pushes its event again.
        stored->message["is_pinned"] = pinned;
        pushToChannelViewers(c, textMember(stored->message, "channel_id"),
                             {{"type", pinned ? "message_pinned" : "message_unpinned"}, {"message", stored->message}});
        return jsonResponse({{"pinned", pinned}});
    };
    const auto pinForMe = [c](const QString& messageId, const Json& claims, bool pinned) {
        if (!visibleStoredMessage(c, messageId, userIdOf(claims)))
            return messageNotFound();
        QStringList& pins = c.community.messages.personalPins[userIdOf(claims)];
        // Removed first in both cases: unpinning needs no more, and pinning again moves the
        // message to the end instead of listing it twice.
        pins.removeAll(messageId);
        if (pinned)
            pins.append(messageId);
        return jsonResponse({{"pinned", pinned}});
    };
    // Two rounds make four routes, PUT to pin and DELETE to unpin, for all and for oneself. Each
    // handler copies `pinned` and the lambda it calls, as the originals are gone when requests
    // arrive.
    for (const auto& [method, pinned] : {std::pair{Method::Put, true}, std::pair{Method::Delete, false}}) {
        c.http.route("/messages/<arg>/pin", method, [c, pinForAll, pinned](const QString& id, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
                return pinForAll(messageId, claims, pinned);
            });
        });
        c.http.route("/messages/<arg>/pin/me", method, [c, pinForMe, pinned](const QString& id, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&, messageId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
                return pinForMe(messageId, claims, pinned);
            });
        });
    }
    c.http.route("/channels/<arg>/pinned", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            QList<const Stored*> pinned;
            for (const Stored* stored : c.community.messages.inChannel(channelId))
                if (stored->message.value("is_pinned", false))
                    pinned.append(stored);
            return jsonResponse({{"messages", storedMessageList(pinned)}});
        });
    });
    c.http.route("/channels/<arg>/pinned/me", Method::Get, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
            QList<const Stored*> pinned;
            // The order is the one the user pinned in, where the shared list follows the
            // channel's. The ids span all channels, so those of other channels are skipped, as is
            // one no longer in the store.
            for (const QString& messageId : c.community.messages.personalPins.value(userIdOf(claims)))
                if (const Stored* stored = c.community.messages.find(messageId);
                    stored && textMember(stored->message, "channel_id") == channelId)
                    pinned.append(stored);
            return jsonResponse({{"messages", storedMessageList(pinned)}});
        });
    });
}

void addTypingFrames(const RouteContext& c) {
    c.events.handleFrames(QStringLiteral("typing"), [c](const EventHub::Sender& from, const Json& frame) {
        const QString channelId = textMember(frame, "channel_id");
        // The handler gives no answer that could carry a refusal, so a frame for a channel the
        // sender can't view is dropped.
        if (!c.community.channels.canView(c.demo, channelId, from.userId))
            return;
        pushToChannelViewers(c, channelId,
                             {{"type", "typing"},
                              {"channel_id", channelId},
                              {"user_id", from.userId},
                              {"username", typingNameOf(c.demo, from.userId)}},
                             from.userId);
    });
}

} // namespace

// The helpers copy the context into what they register, so `context` itself needn't outlive this
// call.
void addMessageRoutes(const RouteContext& context) {
    addMessageSending(context);
    addMessageChanges(context);
    addMessagePins(context);
    addTypingFrames(context);
}

} // namespace belmiq::devserver
