/*
 * Speaks the voice presence protocol over two routes: small typed frames and events on a
 * WebSocket, and a full snapshot over HTTP. Outgoing frames all pass through sendFrame, which
 * picks the socket and swallows errors. Events and snapshots share userEntries, so callers get
 * lists of JSON objects from either route. A failed fetch comes back as no value, which keeps it
 * apart from a snapshot with nobody in it.
 */
#include "core/services/voice_presence_service.h"

#include "core/api/api_client.h"
#include "core/api/api_config.h"
#include "core/api/ws_client.h"

namespace belmiq {

namespace {
// Not owned: whoever installs a service must keep it alive until it is replaced or reset to
// nullptr.
VoicePresenceService* installedVoicePresenceService = nullptr;
} // namespace

VoicePresenceService& VoicePresenceService::instance() {
    if (installedVoicePresenceService)
        return *installedVoicePresenceService;
    static VoicePresenceService process(ApiConfig::instance());
    return process;
}

void VoicePresenceService::setInstance(VoicePresenceService* service) {
    installedVoicePresenceService = service;
}

VoicePresenceService::VoicePresenceService(ApiConfig& endpoints) : _endpoints(endpoints) {}

void VoicePresenceService::sendFrame(const Json& frame) {
    // The QPointer turns null when the voice socket is destroyed, so frames then fall back to the
    // community socket without a call to setVoiceWs. With neither socket the frame is dropped.
    WsClient* socket = _voiceWs ? _voiceWs.data() : _endpoints.communityWs();
    try {
        if (socket)
            socket->send(frame);
    } catch (...) {
        // The voice session's keep-alive and its re-join on reconnection restore the server's view.
    }
}

// A join announces screen sharing, camera and push-to-talk as off; sendVoiceStateUpdate reports
// them later. A missing avatar is sent as an empty string, not as null. Note that deafened comes
// before micEnabled here but after it in the frame: swapped arguments would still compile.
void VoicePresenceService::sendVoiceJoin(std::optional<QString> avatarUrl, const QString& channelId, bool deafened,
                                         bool micEnabled, const QString& username) {
    sendFrame({{"type", "voice_join"},
               {"channel_id", channelId},
               {"username", username},
               {"avatar_url", avatarUrl.value_or(QString())},
               {"mic_enabled", micEnabled},
               {"deafened", deafened},
               {"screen_sharing", false},
               {"camera_enabled", false},
               {"ptt_active", false}});
}

void VoicePresenceService::sendVoiceLeave(const QString& channelId) {
    sendFrame({{"type", "voice_leave"}, {"channel_id", channelId}});
}

// Sends all five flags each time, not just the changed one, so the caller must pass the current
// value of each. They are neighbouring bools in an order unlike the frame's, and the compiler
// cannot catch a mix-up.
void VoicePresenceService::sendVoiceStateUpdate(bool cameraEnabled, const QString& channelId, bool deafened,
                                                bool micEnabled, bool pttActive, bool screenSharing) {
    sendFrame({{"type", "voice_state_update"},
               {"channel_id", channelId},
               {"mic_enabled", micEnabled},
               {"deafened", deafened},
               {"screen_sharing", screenSharing},
               {"camera_enabled", cameraEnabled},
               {"ptt_active", pttActive}});
}

void VoicePresenceService::sendVoicePing(const QString& channelId) {
    sendFrame({{"type", "voice_ping"}, {"channel_id", channelId}});
}

// Anything but an array, null included, gives an empty list.
QList<Json> VoicePresenceService::userEntries(const Json& users) {
    QList<Json> entries;
    if (users.is_array())
        for (const Json& user : users)
            if (user.is_object())
                entries.append(user);
    return entries;
}

StreamSubscription VoicePresenceService::subscribe(
    QObject* context, std::function<void(const QString& channelId, const QList<Json>& users)> onUpdate) {
    // Listens on the community socket even while a voice socket is set. Without a socket the
    // caller gets an empty subscription and no updates.
    WsClient* socket = _endpoints.communityWs();
    if (!socket)
        return {};
    return listen(socket->on(QStringLiteral("voice_presence_update")), &WsEventChannel::event, context,
                  [onUpdate = std::move(onUpdate)](const Json& event) {
                      const auto channel = event.find("channel_id");
                      if (channel == event.end() || channel->is_null())
                          return;
                      const auto users = event.find("users");
                      // An event without "users" is passed on as an empty list, which the receiver
                      // reads as a channel that emptied.
                      onUpdate(jsonTextForm(*channel), users == event.end() ? QList<Json>() : userEntries(*users));
                  });
}

// Takes the shared_ptr by value, so the client stays alive while the request is suspended.
QCoro::Task<std::optional<VoicePresenceDetail>> VoicePresenceService::fetchFrom(std::shared_ptr<ApiClient> api) {
    try {
        auto fetching = api->get(QStringLiteral("/voice/presence"));
        const Json answer = co_await fetching;
        VoicePresenceDetail detail;
        // A missing or misshapen "channels" leaves the result empty and is not a failure.
        if (const auto channels = answer.find("channels"); channels != answer.end() && channels->is_object())
            for (const auto& [channelId, users] : channels->items()) {
                // Channels without usable entries are left out: {"7": [], "9": [{"username":
                // "x"}]} yields only "9".
                QList<Json> entries = userEntries(users);
                if (!entries.isEmpty())
                    detail.channels.insert(QString::fromStdString(channelId), std::move(entries));
            }
        // Names are gathered independently of the users, so a channel can have a name here and no
        // entry in detail.channels.
        if (const auto names = answer.find("channel_names"); names != answer.end() && names->is_object())
            for (const auto& [channelId, name] : names->items())
                if (name.is_string() && !name.get<std::string>().empty())
                    detail.channelNames.insert(QString::fromStdString(channelId), jsonToQString(name));
        co_return detail;
    } catch (...) {
        // Whatever was thrown, by the request or while reading the answer, becomes no value; a
        // partly filled detail is discarded.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QHash<QString, QList<Json>>>> VoicePresenceService::fetchPresence() {
    auto fetching = fetchFrom(_endpoints.communityApi());
    std::optional<VoicePresenceDetail> detail = co_await fetching;
    if (!detail)
        co_return std::nullopt;
    co_return std::move(detail->channels);
}

// Not a coroutine itself: it hands on fetchFrom's task, and the client is looked up before that
// task starts.
QCoro::Task<std::optional<VoicePresenceDetail>> VoicePresenceService::fetchPresenceDetailFor(QString apiBaseUrl) {
    return fetchFrom(_endpoints.apiClientFor(apiBaseUrl));
}

} // namespace belmiq
