#pragma once

#include "tools/devserver/demo_state.h"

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

    // The entries of the channel's users, sorted by user id.
    Json usersIn(const QString& channelId) const;
};

} // namespace belmiq::devserver
