#pragma once

#include "tools/devserver/demo_state.h"
#include "tools/devserver/held_answer.h"

#include <QHash>
#include <QString>

class QWebSocket;

namespace belmiq::devserver {

// Who sits in which voice channel, as their sockets told the server; a user is in one voice
// channel at a time, and leaves it when the socket that joined goes away.
struct VoiceState {
    struct Seat {
        QString channelId;
        Json user; // the entry the presence lists show
        const QWebSocket* socket = nullptr;
        qint64 lastPingMs = 0;
    };

    QHash<QString, Seat> seats; // by user id
    // How many leave beacons arrived with a valid token.
    int leaveBeacons = 0;
    // While set, each read of "/voice/presence" is answered with the presence as it stood when
    // it was read, but only once a test lets it go (releaseHeldAnswers): a slow answer that the
    // socket's events overtake.
    bool holdPresence = false;
    std::vector<HeldAnswer> heldPresence;

    // The entries of the channel's users, sorted by user id.
    Json usersIn(const QString& channelId) const;
};

} // namespace belmiq::devserver
