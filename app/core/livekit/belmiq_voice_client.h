#pragma once

#include "core/livekit/room_client.h"

#include <QObject>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace belmiq {

// A connected room and the listener made for it. Whoever holds it owns both: dropping the
// listener ends every handler, and the room must be disconnected before it goes.
struct JoinHandle {
    std::unique_ptr<RoomClient> room;
    std::unique_ptr<QObject> listener;
};

// The handlers a voice session gives a room before it connects, all on the Qt thread.
struct VoiceRoomHandlers {
    std::function<void(bool playing)> audioPlaybackStatus;
    std::function<void(const QString& identity, RoomConnectionQuality quality)> connectionQuality;
    std::function<void(const RoomDataPacket& packet)> dataReceived;
    std::function<void(const RoomParticipant& participant)> participantConnected;
    std::function<void(const RoomParticipant& participant)> participantDisconnected;
    std::function<void(RoomDisconnectReason reason)> disconnected;
    std::function<void()> reconnected;
    std::function<void()> reconnecting;
    std::function<void(const QString& identity, const RoomTrackPublication& track)> trackPublished;
    std::function<void(const QString& identity, const RoomTrackPublication& track)> trackUnpublished;
};

// How the microphone is captured: the device (none for the system's) and the processing switches.
struct VoiceAudioCapture {
    std::optional<QString> deviceId;
    bool noiseSuppression = false;
    bool echoCancellation = false;
    bool autoGainControl = false;
    bool highPassFilter = false;
    bool typingNoiseDetection = false;
    // The constraints of the bridge's capture call.
    QVariantMap constraints() const;
};

// The one place that makes and connects the rooms of voice sessions.
class BelmiqVoiceClient {
public:
    static BelmiqVoiceClient& instance();
    // The room's default camera capture rate, in bit/s.
    static constexpr int kCameraMaxBitrate = 1700000;
    // Tests: rooms without media connections (signalling only), or with them again.
    void setRoomOptions(RoomClientOptions options) { _options = options; }
    const RoomClientOptions& roomOptions() const { return _options; }

    // Makes a room, registers the handlers on a listener made for it, then connects. A failed
    // connection leaves nothing behind and fails with the connection's error.
    QCoro::Task<JoinHandle> connectRoom(int audioBitrate, VoiceAudioCapture capture,
                                        VoiceRoomHandlers handlers, QString url, QString token);

private:
    RoomClientOptions _options;
};

} // namespace belmiq
