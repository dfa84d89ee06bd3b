/*
 * Keeps voice seats in step with socket frames, closed sockets, missed pings and leave requests,
 * and tells a channel's viewers about each change to its list. Joining, leaving and expiry all
 * work on one table of seats keyed by user id, and departures go through a single helper that
 * removes the seat before it announces the channel. The presence route reads the same table,
 * filtered by what the caller can see. A separate check decides who may enter a channel's media
 * room.
 */
#include "tools/devserver/voice_routes.h"

#include "tools/devserver/api_routes.h"
#include "tools/devserver/auth_module.h"
#include "tools/devserver/channel_routes.h"
#include "tools/devserver/community_state.h"
#include "tools/devserver/event_hub.h"
#include "tools/devserver/http_helpers.h"
#include "tools/devserver/member_permissions.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>

namespace belmiq::devserver {

namespace {

using Method = QHttpServerRequest::Method;

// Clients send a keep-alive every 12 s; a seat that missed three is taken as gone.
constexpr qint64 kSeatLifetimeMs = 40000;
// Expiry is noticed only on a sweep, so a silent seat can outlast its 40 s lifetime by up to about
// another 5 s.
constexpr int kSeatSweepIntervalMs = 5000;

bool isVisibleVoiceChannel(const RouteContext& c, const Json& channel, const QString& userId) {
    return textMember(channel, "type") == u"voice" && c.community.channels.canView(c.demo, channel, userId);
}

// An id that matches no channel counts as not visible.
bool isVisibleVoiceChannel(const RouteContext& c, const QString& channelId, const QString& userId) {
    const Json* channel = c.community.channels.find(channelId);
    return channel && isVisibleVoiceChannel(c, *channel, userId);
}

// A missing or non-boolean flag yields the fallback instead of an error.
bool voiceFrameFlag(const Json& frame, const char* key, bool fallback) {
    const auto it = frame.find(key);
    return it != frame.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Flags the frame omits keep the value already in `user`: {"deafened": true} on a muted seat
// leaves "mic_enabled" false. A newly built entry has no earlier values, so there the microphone
// defaults to on and the other flags to off.
void copyVoiceStates(Json& user, const Json& frame) {
    user["mic_enabled"] = voiceFrameFlag(frame, "mic_enabled", user.value("mic_enabled", true));
    for (const char* key : {"deafened", "screen_sharing", "camera_enabled", "ptt_active"})
        user[key] = voiceFrameFlag(frame, key, user.value(key, false));
}

// Does nothing for a user without a seat, so callers need not check first.
void leaveVoiceSeat(const RouteContext& c, const QString& userId) {
    const auto seat = c.community.voice.seats.constFind(userId);
    if (seat == c.community.voice.seats.cend())
        return;
    // Copied before the removal, which ends the life of the seat the iterator points to. The
    // announcement comes last so that the list it sends no longer has the user.
    const QString channelId = seat->channelId;
    c.community.voice.seats.remove(userId);
    announceVoiceChannel(c, channelId);
}

void expireSilentSeats(const RouteContext& c) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Ids are gathered first because leaving removes entries from the hash, which must not happen
    // while it is being iterated. A seat exactly 40000 ms old stays; one of 40001 ms goes.
    QStringList silent;
    for (auto seat = c.community.voice.seats.cbegin(); seat != c.community.voice.seats.cend(); ++seat)
        if (now - seat->lastPingMs > kSeatLifetimeMs)
            silent << seat.key();
    for (const QString& userId : silent)
        leaveVoiceSeat(c, userId);
}

void addVoiceFrames(const RouteContext& c) {
    c.events.handleFrames(QStringLiteral("voice_join"), [c](const EventHub::Sender& from, const Json& frame) {
        const QString channelId = textMember(frame, "channel_id");
        if (!isVisibleVoiceChannel(c, channelId, from.userId))
            return;
        // Joining on another device ends the session on the first one.
        if (const auto held = c.community.voice.seats.constFind(from.userId);
            held != c.community.voice.seats.cend() && held->socket != from.socket)
            c.events.pushToUser(from.userId, {{"type", "voice_force_disconnect"}, {"channel_id", held->channelId}}, from.socket);
        // Moving from channel A to B removes the seat and announces A before B is announced.
        // Joining the same channel again skips this, so viewers get one update and the insert
        // below replaces the seat. Without a seat, value() gives an empty channel id and the leave
        // does nothing.
        if (c.community.voice.seats.value(from.userId).channelId != channelId)
            leaveVoiceSeat(c, from.userId);
        Json user = {{"user_id", from.userId},
                     {"username", textMember(frame, "username")},
                     {"avatar_url", textMember(frame, "avatar_url")},
                     {"server_muted", false},
                     {"server_deafened", false}};
        // `user` was built anew, so a repeated join takes its flags from this frame or the
        // defaults, not from the previous seat.
        copyVoiceStates(user, frame);
        // Records the joining socket as the seat's owner and starts its lifetime now, so a client
        // has the full 40 s before its first ping is due.
        c.community.voice.seats.insert(
            from.userId, VoiceState::Seat{channelId, user, from.socket, QDateTime::currentMSecsSinceEpoch()});
        announceVoiceChannel(c, channelId);
    });
    c.events.handleFrames(QStringLiteral("voice_leave"), [c](const EventHub::Sender& from, const Json& frame) {
        // A leave that names another channel is ignored: after a move from A to B, a late leave
        // for A does not empty the seat in B.
        if (c.community.voice.seats.value(from.userId).channelId == textMember(frame, "channel_id"))
            leaveVoiceSeat(c, from.userId);
    });
    c.events.handleFrames(QStringLiteral("voice_state_update"), [c](const EventHub::Sender& from, const Json& frame) {
        const auto seat = c.community.voice.seats.find(from.userId);
        if (seat == c.community.voice.seats.end() || seat->channelId != textMember(frame, "channel_id"))
            return;
        // Changes the seat in place, so the name, avatar and server flags from the join remain.
        // The ping time is not touched: state updates alone do not keep a seat alive.
        copyVoiceStates(seat->user, frame);
        announceVoiceChannel(c, seat->channelId);
    });
    c.events.handleFrames(QStringLiteral("voice_ping"), [c](const EventHub::Sender& from, const Json& frame) {
        const auto seat = c.community.voice.seats.find(from.userId);
        // A ping counts only for the channel the user sits in, and it announces nothing because
        // the list is unchanged.
        if (seat != c.community.voice.seats.end() && seat->channelId == textMember(frame, "channel_id"))
            seat->lastPingMs = QDateTime::currentMSecsSinceEpoch();
    });
    c.events.onClosed([c](const EventHub::Sender& closed) {
        // Only the socket that owns the seat ends it. When a second device has taken over, the
        // first one's socket closing later leaves the new seat alone.
        if (c.community.voice.seats.value(closed.userId).socket == closed.socket)
            leaveVoiceSeat(c, closed.userId);
    });
    // The server is the timer's parent, so the sweep ends with it.
    auto* sweep = new QTimer(&c.http);
    QObject::connect(sweep, &QTimer::timeout, &c.http, [c] { expireSilentSeats(c); });
    sweep->start(kSeatSweepIntervalMs);
}

} // namespace

// Sends the full list even when it is empty, which is how viewers learn that the last user left.
void announceVoiceChannel(const RouteContext& c, const QString& channelId) {
    pushToChannelViewers(c, channelId,
                         {{"type", "voice_presence_update"},
                          {"channel_id", channelId},
                          {"users", c.community.voice.usersIn(channelId)}});
}

int voiceRoomRefusal(const DemoState& demo, const CommunityState& community, const QString& userId,
                     const QString& room) {
    constexpr qint64 connectBit = 0x80;
    if (!room.startsWith(u"channel_"))
        return 0;
    // Drops the 8 characters of "channel_": "channel_42" gives the id "42".
    const QString channelId = room.mid(8);
    const Json* channel = community.channels.find(channelId);
    if (!channel)
        return 0;
    // Visibility comes before the permission, so a user who cannot see the channel gets 404 and
    // not a 403 that would confirm it exists. A channel that is not a voice channel gets 404 too.
    if (textMember(*channel, "type") != u"voice" || !community.channels.canView(demo, channelId, userId))
        return 404;
    return hasPermission(demo, userId, connectBit) ? 0 : 403;
}

void addVoiceRoutes(const RouteContext& c) {
    addVoiceFrames(c);
    // A client that is going away leaves with a plain request: the access token in the body names it.
    c.http.route("/voice/leave-beacon", Method::Post, [c](const QHttpServerRequest& request) {
        const std::optional<Json> claims = c.auth.claimsOf(textMember(jsonBody(request), "token"));
        if (!claims)
            return errorResponse(QHttpServerResponder::StatusCode::Unauthorized,
                                 QStringLiteral("invalid or expired token"));
        const QString userId = userIdOf(*claims);
        // Read before leaving, since the seat is gone afterwards. A valid token without a seat
        // still succeeds and is counted, with "left" false.
        const bool seated = c.community.voice.seats.contains(userId);
        leaveVoiceSeat(c, userId);
        ++c.community.voice.leaveBeacons;
        return jsonResponse({{"left", seated}});
    });
    c.http.route("/voice/presence", Method::Get,
                 [c](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     QHttpServerResponse response =
                         c.api.guarded(request, [&c](const Json& claims, const QHttpServerRequest&) {
                             Json channels = Json::object();
                             Json names = Json::object();
                             for (const Json& channel : c.community.channels.channels) {
                                 const QString channelId = textMember(channel, "id");
                                 if (!isVisibleVoiceChannel(c, channel, userIdOf(claims)))
                                     continue;
                                 // Every visible voice channel gets a name, but only occupied ones
                                 // get a user list: with two visible and one in use,
                                 // "channel_names" has two entries and "channels" one.
                                 names[channelId.toStdString()] = channel.value("name", "");
                                 if (Json users = c.community.voice.usersIn(channelId); !users.empty())
                                     channels[channelId.toStdString()] = std::move(users);
                             }
                             return jsonResponse({{"channels", channels}, {"channel_names", names}});
                         });
                     VoiceState& voice = c.community.voice;
                     // The response is already built here, so holding it delays the answer without
                     // changing its contents.
                     answerOrHold(std::move(response), std::move(responder), voice.holdPresence,
                                  voice.heldPresence);
                 });
}

} // namespace belmiq::devserver
