#pragma once

#include "core/livekit/voice_target.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace belmiq {

class ApiConfig;

// Room tokens of channel rooms for the whole process, keyed by the community server, the room
// and the name shown in it; each lives 3000 s. Signing out or losing the session empties it,
// so a new account never reuses the previous one's tokens.
class VoiceTokenCache {
public:
    static constexpr qint64 kLifetimeMs = 3000'000;

    // A valid cached token, else a new one from the server (then cached); none when the server
    // gave none. A NetworkException of the request passes through.
    static QCoro::Task<std::optional<VoiceRoomToken>> getOrFetch(ApiConfig& endpoints, QString roomName,
                                                                 QString userName);
    // Every token of the room on the current server, for all names.
    static void invalidate(const ApiConfig& endpoints, const QString& roomName);
    static void clear();
    static int size();
};

// The community server's room tokens: POST /livekit/token {"room", "username"}.
class LiveKitService {
public:
    // The answer when it holds both "token" and "url"; none otherwise and on an API error.
    // A NetworkException is thrown again.
    static QCoro::Task<std::optional<Json>> fetchToken(ApiConfig& endpoints, QString roomName,
                                                       QString userName);
};

} // namespace belmiq
