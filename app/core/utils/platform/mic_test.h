#pragma once

#include "core/utils/platform/media_bridge.h"

#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

// A running microphone test: the capture looped through two peer connections of the
// media bridge, one sending and one receiving.
struct MicTestSession {
    std::optional<MediaStream> localStream;
    std::shared_ptr<PeerConnection> senderPeer;
    std::shared_ptr<PeerConnection> receiverPeer;
    std::optional<MediaStream> loopedStream;
    int levelTimer = 0;
};
using MicTestHandle = std::shared_ptr<MicTestSession>;

// The capture constraints: the default input for no or an empty device id, else that source.
QVariantMap micTestConstraints(const std::optional<QString>& deviceId);

// Starts the loop and polls the level every 50 ms; errors of any step reach the caller.
QCoro::Task<MicTestHandle> startMicTest(std::optional<QString> deviceId, std::function<void(double)> onLevel);
// Stops everything at once; a second call does nothing.
void stopMicTest(const MicTestHandle& handle);
// Hearing oneself: the looped tracks' enabled flags and the receivers' volumes.
void setMicMonitoring(const MicTestHandle& handle, bool on);

} // namespace belmiq
