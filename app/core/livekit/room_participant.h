#pragma once

#include "core/livekit/protocol/room_signal.pb.h"

#include <QList>
#include <QString>

#include <utility>

namespace belmiq {

enum class RoomTrackSource { unknown, camera, microphone, screenShare, screenShareAudio };
enum class RoomConnectionQuality { unknown, poor, good, excellent, lost };

struct RoomTrackPublication {
    QString sid;
    QString name;
    RoomTrackSource source = RoomTrackSource::unknown;
    bool isAudio = false;
    bool muted = false;
    bool stereo = false; // audio sent in stereo
    // A received track's stream state: the server forwards none of its media for now (the
    // subscriber's link cannot carry it).
    bool paused = false;
    // The publisher lets this participant subscribe to the track.
    bool allowed = true;

    static RoomTrackPublication fromInfo(const room::TrackInfo& info);
    bool operator==(const RoomTrackPublication&) const = default;
};

// One participant as the server last described it, plus what the room heard of it since
// (speaking, quality).
struct RoomParticipant {
    QString sid;
    QString identity;
    QString name;
    QString metadata;
    // In the server's order.
    QList<std::pair<QString, QString>> attributes;
    bool canPublish = false;
    bool canSubscribe = false;
    QList<RoomTrackPublication> tracks;
    RoomConnectionQuality quality = RoomConnectionQuality::unknown;
    bool speaking = false;
    double audioLevel = 0;
    // The server's version of the record: an update older than what is held is stale.
    quint32 version = 0;
    // When this session of the identity joined (seconds): a rejoin is a newer session.
    qint64 joinedAt = 0;

    static RoomParticipant fromInfo(const room::ParticipantInfo& info);
    // Takes what the server describes and keeps what only the room knows.
    void updateFrom(const room::ParticipantInfo& info);
    const RoomTrackPublication* track(RoomTrackSource source) const;
    RoomTrackPublication* trackBySid(const QString& trackSid);
    QString attribute(const QString& key) const;
};

RoomTrackSource roomTrackSourceFrom(room::TrackSource source);
room::TrackSource roomTrackSourceTo(RoomTrackSource source);
RoomConnectionQuality roomConnectionQualityFrom(room::ConnectionQuality quality);

} // namespace belmiq
