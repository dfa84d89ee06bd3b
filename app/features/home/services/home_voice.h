#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace belmiq {

// What the home shell asks of the app's one voice session.
class HomeVoice {
public:
    virtual ~HomeVoice() = default;

    // Until a voice session is attached: never connected, joining does nothing.
    static HomeVoice& idle();

    virtual bool isConnected() const = 0;
    virtual bool isJoining() const = 0;
    // The channel the session is connected to, as its JSON map; none when not connected.
    virtual std::optional<Json> connectedChannel() const = 0;
    // `channel`: the voice channel as its JSON map.
    virtual void connectVoice(const Json& channel) = 0;
    virtual void disconnectVoice() = 0;
    // `reason`: "resume" or "wake".
    virtual void resyncAfterResume(const QString& reason) = 0;
    virtual void recoverVideosAfterResume() = 0;
};

} // namespace belmiq
