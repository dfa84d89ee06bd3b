/*
 * Flattens a room into one list of plain values, so that two states can be compared with a single
 * equality test. Room fields come first, then one run of values per participant, appended in a
 * fixed order that both sides of a comparison must share.
 */
#include "features/voice/voice_room_snapshot.h"

#include "core/livekit/room_client.h"

#include <algorithm>

namespace belmiq {

namespace {

void appendParticipant(QList<QVariant>& out, const RoomParticipant& participant,
                       const QHash<QString, quint64>& trackSerials) {
    const auto firstAudio = std::find_if(participant.tracks.begin(), participant.tracks.end(),
                                         [](const RoomTrackPublication& t) { return t.isAudio; });
    // The first audio track stands for the microphone; a participant without one counts as muted.
    out << participant.sid << participant.identity << participant.name << participant.metadata
        << (firstAudio == participant.tracks.end() ? true : firstAudio->muted) << int(participant.quality)
        << participant.canPublish << participant.canSubscribe << participant.speaking;
    for (const auto& [key, value] : participant.attributes)
        out << key << value;
    for (const RoomTrackPublication& track : participant.tracks) {
        out << track.sid << int(track.source) << track.muted << track.paused << track.allowed;
        // The received track object by its serial: a replaced object is a change even under one sid.
        const auto serial = trackSerials.constFind(participant.identity + u'|' + track.sid);
        // The flag goes beside the serial so that a missing track object differs from one whose
        // serial is 0.
        out << (serial != trackSerials.constEnd())
            << (serial != trackSerials.constEnd() ? *serial : quint64(0));
    }
}

} // namespace

QList<QVariant> voiceRoomSnapshot(const RoomClient& room) {
    QList<QVariant> out;
    out << int(room.state()) << room.roomMetadata() << room.recording();
    const QHash<QString, quint64> serials = room.receivedTrackSerials();
    // A local participant with an empty sid is left out.
    if (!room.localParticipant().sid.isEmpty())
        appendParticipant(out, room.localParticipant(), serials);
    for (const RoomParticipant& participant : room.remoteParticipants())
        appendParticipant(out, participant, serials);
    return out;
}

} // namespace belmiq
