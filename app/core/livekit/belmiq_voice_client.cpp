/*
 * Prepares a room for a voice session and hands it over connected. connectRoom combines the
 * client's shared options with per-call audio settings, attaches the given handlers through a
 * separate listener object, and only then connects. The caller receives room and listener together
 * in a JoinHandle; on failure both are destroyed before the error goes on.
 */
#include "core/livekit/belmiq_voice_client.h"

namespace belmiq {

QVariantMap VoiceAudioCapture::constraints() const {
    QVariantMap audio{{QStringLiteral("echoCancellation"), echoCancellation},
                      {QStringLiteral("noiseSuppression"), noiseSuppression},
                      {QStringLiteral("autoGainControl"), autoGainControl},
                      {QStringLiteral("highpassFilter"), highPassFilter},
                      {QStringLiteral("typingNoiseDetection"), typingNoiseDetection}};
    // An empty id counts as no choice: the key is left out instead of being sent empty.
    if (deviceId && !deviceId->isEmpty())
        audio.insert(QStringLiteral("deviceId"), *deviceId);
    return {{QStringLiteral("audio"), audio}, {QStringLiteral("video"), false}};
}

BelmiqVoiceClient& BelmiqVoiceClient::instance() {
    static BelmiqVoiceClient client;
    return client;
}

// Url and token are taken by value, so the coroutine holds its own copies while it waits for the
// connection.
QCoro::Task<JoinHandle> BelmiqVoiceClient::connectRoom(int audioBitrate, VoiceAudioCapture,
                                                       VoiceRoomHandlers handlers, QString url,
                                                       QString token) {
    // Works on a copy, so the settings of one call do not leak into the options of later rooms.
    RoomClientOptions options = _options;
    options.audioMaxBitrate = audioBitrate;
    options.audioDtx = true;
    options.audioRed = true;
    options.cameraMaxBitrate = kCameraMaxBitrate;
    // Both objects live on the heap, so the connections made below stay valid when the handle is
    // moved to the caller.
    JoinHandle handle{std::make_unique<RoomClient>(options), std::make_unique<QObject>()};
    RoomClient* room = handle.room.get();
    QObject* listener = handle.listener.get();
    // The order the handlers are registered in is the order a room tells its events in.
    if (handlers.trackPublished)
        QObject::connect(room, &RoomClient::trackPublished, listener, handlers.trackPublished);
    if (handlers.trackUnpublished)
        QObject::connect(room, &RoomClient::trackUnpublished, listener, handlers.trackUnpublished);
    if (handlers.participantConnected)
        QObject::connect(room, &RoomClient::participantConnected, listener, handlers.participantConnected);
    if (handlers.participantDisconnected)
        QObject::connect(room, &RoomClient::participantDisconnected, listener,
                         handlers.participantDisconnected);
    if (handlers.reconnected)
        QObject::connect(room, &RoomClient::reconnected, listener, handlers.reconnected);
    if (handlers.reconnecting)
        QObject::connect(room, &RoomClient::reconnecting, listener, handlers.reconnecting);
    if (handlers.disconnected)
        QObject::connect(room, &RoomClient::disconnected, listener, handlers.disconnected);
    if (handlers.connectionQuality)
        QObject::connect(room, &RoomClient::connectionQualityChanged, listener, handlers.connectionQuality);
    if (handlers.audioPlaybackStatus)
        QObject::connect(room, &RoomClient::audioPlaybackStatusChanged, listener,
                         handlers.audioPlaybackStatus);
    if (handlers.dataReceived)
        QObject::connect(room, &RoomClient::dataReceived, listener, handlers.dataReceived);
    try {
        // Everything is connected by now, so signals emitted while the connection is being made
        // already reach the handlers.
        co_await room->connect(url, token);
    } catch (...) {
        // The listener goes first, which cuts the handlers off before the room is torn down.
        handle.listener.reset();
        handle.room.reset();
        throw;
    }
    co_return handle;
}

} // namespace belmiq
