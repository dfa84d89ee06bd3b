#pragma once

#include "rtcweave/peer_connection_native.h"

#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

// A running microphone test: the capture looped through two peer connections of the WebRTC
// bridge, one sending and one receiving.
struct MicTestSession {
    rtcweave::StreamPtr localStream;
    rtcweave::PeerConnectionPtr senderPeer;
    rtcweave::PeerConnectionPtr receiverPeer;
    rtcweave::StreamPtr loopedStream;
    int levelTimer = 0;
};
using MicTestHandle = std::shared_ptr<MicTestSession>;

// The capture constraints: the default input for no or an empty device id, else that source.
QVariantMap micTestConstraints(const std::optional<QString>& deviceId);

// Starts the loop and polls the level every 50 ms; errors of any step reach the caller, and
// what the failed start had opened is released.
QCoro::Task<MicTestHandle> startMicTest(std::optional<QString> deviceId, std::function<void(double)> onLevel);
// Clears the handle at once and releases the connections and the capture without waiting;
// a second call does nothing.
void stopMicTest(const MicTestHandle& handle);
// Hearing oneself: the looped tracks' enabled flags and the receivers' volumes.
void setMicMonitoring(const MicTestHandle& handle, bool on);

} // namespace belmiq
