/*
 * Keeps how far each user has read and which channels or servers they have silenced, and answers
 * requests about both. A read position is stored as a message seq in the shared ReadState, while
 * unread counts are worked out from the message list on every request. Marking read stores the
 * newest seq and pushes an event to the user's sockets; a notification level is simply membership
 * in a set. The channel handlers ask canView before they touch any state, so a user can't leave a
 * position or level on a channel hidden from them.
 */
#include "tools/devserver/read_state_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"

namespace belmiq::devserver {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// One answer for the read, unread and level routes: a channel the user may not view is reported as
// not found, not as forbidden.
QHttpServerResponse readStateChannelMissing() {
    return errorResponse(Status::NotFound, QStringLiteral("channel not found"));
}

// Takes the last entry as the newest, so inChannel has to list messages by rising seq. An empty
// channel gives 0, which unreadCountsOf also assumes for a channel never read.
qint64 newestSeqOf(const RouteContext& c, const QString& channelId) {
    const QList<const MessageState::Stored*> messages = c.community.messages.inChannel(channelId);
    return messages.isEmpty() ? 0 : messages.last()->seq;
}

// Moves the user's read position to the newest message and tells the user's other sockets.
void markChannelRead(const RouteContext& c, const QString& userId, const QString& channelId, const QWebSocket* from) {
    // Both lookups create their entry on first use, so a user's first mark needs no setup.
    c.community.reads.lastRead[userId][channelId] = newestSeqOf(c, channelId);
    // The HTTP routes pass nullptr for the sender, as they come over no socket; only the
    // "mark_read" frame names the socket to leave out.
    c.events.pushToUser(userId, {{"type", "channel_read_update"}, {"channel_id", channelId}}, from);
}

// Counts by walking each channel's messages, so nothing has to be updated when a message arrives.
// With a position of 5 and messages 4 to 8, of which the user wrote 7, unread_count is 2 (messages
// 6 and 8).
Json unreadCountsOf(const RouteContext& c, const QString& userId) {
    const ReadState& reads = c.community.reads;
    Json channels = Json::array();
    for (const Json& channel : c.community.channels.channels) {
        const QString channelId = textMember(channel, "id");
        // Skipped channels are absent from the answer rather than listed with zero counts.
        if (textMember(channel, "type") == u"voice" || !c.community.channels.canView(c.demo, channel, userId))
            continue;
        // Reads with value() so that asking for counts creates no entries. The default 0 leaves
        // every message with a positive seq unread.
        const qint64 readUpTo = reads.lastRead.value(userId).value(channelId, 0);
        int unread = 0;
        int mentions = 0;
        for (const MessageState::Stored* stored : c.community.messages.inChannel(channelId)) {
            // A user's own messages don't count, even when they lie beyond the read position.
            if (stored->seq <= readUpTo || textMember(stored->message, "author_id") == userId)
                continue;
            ++unread;
            // Tested only for messages already counted as unread, so mention_count can't exceed
            // unread_count.
            if (mentionsUser(c.demo, stored->message, userId))
                ++mentions;
        }
        // The levels are reported beside the counts and don't change them: a muted channel still
        // carries its full unread_count.
        channels.push_back({{"channel_id", channelId},
                            {"unread_count", unread},
                            {"mention_count", mentions},
                            {"muted", reads.mutedChannels.value(userId).contains(channelId)},
                            {"mentions_only", reads.mentionsOnlyChannels.value(userId).contains(channelId)}});
    }
    return channels;
}

// The handlers outlive this call, so each keeps its own copy of the context. The inner lambdas
// refer to that copy, which requires guarded to run them before the handler returns.
void addReadMarking(const RouteContext& c) {
    c.http.route("/channels/unread", Method::Get, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            return jsonResponse({{"channels", unreadCountsOf(c, userIdOf(claims))}});
        });
    });
    c.http.route("/channels/<arg>/read", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                return readStateChannelMissing();
            markChannelRead(c, userIdOf(claims), channelId, nullptr);
            return jsonResponse({{"read", true}});
        });
    });
    c.http.route("/channels/<arg>/unread", Method::Put, [c](const QString& id, const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            if (!c.community.channels.canView(c.demo, channelId, userId))
                return readStateChannelMissing();
            // Unread from the newest message of someone else on; nothing to mark without one.
            const QList<const MessageState::Stored*> messages = c.community.messages.inChannel(channelId);
            // Walks from the newest message back and passes over the user's own, because
            // unreadCountsOf ignores those and marking from one of them would show nothing unread.
            for (auto it = messages.crbegin(); it != messages.crend(); ++it)
                if (textMember((*it)->message, "author_id") != userId) {
                    // One below the found message makes it the first unread one. With messages 4
                    // and 5 by others and 6 by the user, the walk stops at 5 and stores 4, so the
                    // count becomes 1.
                    c.community.reads.lastRead[userId][channelId] = (*it)->seq - 1;
                    return jsonResponse({{"unread", true}});
                }
            // Reached when the channel is empty or holds only the user's own messages; the read
            // position stays as it was.
            return jsonResponse({{"unread", false}});
        });
    });
    c.http.route("/server/read", Method::Put, [c](const QHttpServerRequest& request) {
        return c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
            const QString userId = userIdOf(claims);
            // Marks voice channels too, though the unread list leaves them out, and pushes one
            // event per viewable channel.
            for (const Json& channel : c.community.channels.channels)
                if (c.community.channels.canView(c.demo, channel, userId))
                    markChannelRead(c, userId, textMember(channel, "id"), nullptr);
            return jsonResponse({{"read", true}});
        });
    });
    // A frame gets no reply, so a channel the user can't view is dropped silently here instead of
    // answered with 404.
    c.events.handleFrames(QStringLiteral("mark_read"), [c](const EventHub::Sender& from, const Json& frame) {
        const QString channelId = textMember(frame, "channel_id");
        if (c.community.channels.canView(c.demo, channelId, from.userId))
            markChannelRead(c, from.userId, channelId, from.socket);
    });
}

// PUT sets a level, DELETE clears it; on a channel the two levels exclude each other only
// through the client, as on the real server.
void addChannelLevel(const RouteContext& c, const QString& path, QHash<QString, QSet<QString>> ReadState::*sets) {
    // Registers both methods from one body; the bound flag decides between insert and remove. The
    // member pointer selects which per-user sets the route works on, so "mute" and "mentions-only"
    // share this code.
    for (const auto& [method, on] : {std::pair{Method::Put, true}, std::pair{Method::Delete, false}})
        c.http.route(QStringLiteral("/channels/<arg>/") + path, method, [c, sets, on](const QString& id, const QHttpServerRequest& request) {
            return c.api.guarded(request, [&, channelId = pathArg(id)](const Json& claims, const QHttpServerRequest&) {
                if (!c.community.channels.canView(c.demo, channelId, userIdOf(claims)))
                    return readStateChannelMissing();
                // Creates an empty set for a user without one. Insert and remove are both harmless
                // when repeated, so setting a level twice or clearing one never set still answers
                // ok.
                QSet<QString>& set = (c.community.reads.*sets)[userIdOf(claims)];
                if (on)
                    set.insert(channelId);
                else
                    set.remove(channelId);
                return jsonResponse({{"ok", true}});
            });
        });
}

// The server-wide counterpart of addChannelLevel: one set of user ids instead of a set of channels
// per user. The key names the field in the GET answer, which is spelled differently from the path.
void addServerLevel(const RouteContext& c, const QString& path, const char* key, QSet<QString> ReadState::*set) {
    c.http.route(QStringLiteral("/server/") + path, Method::Get,
                 [c, key, set](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     // The answer is built before it may be held, which fixes the level at this
                     // moment. If a GET finds the user unmuted and a PUT mutes them before the
                     // release, the held answer still says false.
                     QHttpServerResponse response = c.api.guarded(request, [&](const Json& claims,
                                                                               const QHttpServerRequest&) {
                         return jsonResponse({{key, (c.community.reads.*set).contains(userIdOf(claims))}});
                     });
                     ReadState& reads = c.community.reads;
                     // Both server levels share this flag and this list, so holding applies to
                     // reads of either one.
                     answerOrHold(std::move(response), std::move(responder), reads.holdServerLevels,
                                  reads.heldServerLevels);
                 });
    // Changes are never held, only reads, so a user's change can finish while an earlier read
    // still waits.
    for (const auto& [method, on] : {std::pair{Method::Put, true}, std::pair{Method::Delete, false}})
        c.http.route(QStringLiteral("/server/") + path, method, [c, set, on](const QHttpServerRequest& request) {
            return c.api.guarded(request, [&](const Json& claims, const QHttpServerRequest&) {
                if (on)
                    (c.community.reads.*set).insert(userIdOf(claims));
                else
                    (c.community.reads.*set).remove(userIdOf(claims));
                return jsonResponse({{"ok", true}});
            });
        });
}

} // namespace

void addReadStateRoutes(const RouteContext& context) {
    addReadMarking(context);
    addChannelLevel(context, QStringLiteral("mute"), &ReadState::mutedChannels);
    addChannelLevel(context, QStringLiteral("mentions-only"), &ReadState::mentionsOnlyChannels);
    addServerLevel(context, QStringLiteral("mute"), "muted", &ReadState::serverMuted);
    addServerLevel(context, QStringLiteral("mentions-only"), "mentions_only", &ReadState::serverMentionsOnly);
}

} // namespace belmiq::devserver
