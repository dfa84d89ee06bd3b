/*
 * Registers a callback that looks up a participant's current audio level by identity at the moment
 * it is asked, so nothing is cached here.
 */
#include "features/voice/services/kingdom_attach.h"

#include "core/livekit/room_client.h"
#include "features/voice/widgets/conquest/marble_kingdom_session.h"

#include <QPointer>

namespace belmiq {

void attachKingdomSession(RoomClient* room) {
    if (!room)
        return;
    QPointer<RoomClient> roomOf(room);
    // A member's speaking level steers its marbles on the board.
    MarbleKingdomSession::attach(room, [roomOf](const std::string& identity) {
        // The session may call this after the room is gone; the guarded pointer then reads null
        // and the member counts as silent.
        if (!roomOf)
            return 0.0;
        const QString id = QString::fromStdString(identity);
        if (roomOf->localParticipant().identity == id)
            return std::clamp(roomOf->localParticipant().audioLevel, 0.0, 1.0);
        const RoomParticipant* remote = roomOf->remoteParticipant(id);
        return remote ? std::clamp(remote->audioLevel, 0.0, 1.0) : 0.0;
    });
}

} // namespace belmiq
