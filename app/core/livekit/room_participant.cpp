/*
 * Turns the protobuf records of the room's signalling into the Qt value types used elsewhere, and
 * looks things up in them. A new participant starts from its defaults and goes through the same
 * update path as a later one, so both are read alike. An update replaces what the server describes
 * but carries over the per-track state that its records are not read for. The enum mappings fall
 * back to unknown instead of failing.
 */
#include "core/livekit/room_participant.h"

#include <algorithm>

namespace belmiq {

namespace {

// Decodes the bytes as UTF-8, which is how QString reads a std::string.
QString roomText(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

RoomTrackSource roomTrackSourceFrom(room::TrackSource source) {
    switch (source) {
    case room::CAMERA:
        return RoomTrackSource::camera;
    case room::MICROPHONE:
        return RoomTrackSource::microphone;
    case room::SCREEN_SHARE:
        return RoomTrackSource::screenShare;
    case room::SCREEN_SHARE_AUDIO:
        return RoomTrackSource::screenShareAudio;
    default:
        return RoomTrackSource::unknown;
    }
}

// The four named sources survive a round trip through roomTrackSourceFrom; a value that became
// unknown there goes back as UNKNOWN, so its original number is lost.
room::TrackSource roomTrackSourceTo(RoomTrackSource source) {
    switch (source) {
    case RoomTrackSource::camera:
        return room::CAMERA;
    case RoomTrackSource::microphone:
        return room::MICROPHONE;
    case RoomTrackSource::screenShare:
        return room::SCREEN_SHARE;
    case RoomTrackSource::screenShareAudio:
        return room::SCREEN_SHARE_AUDIO;
    case RoomTrackSource::unknown:
        break;
    }
    return room::UNKNOWN;
}

RoomConnectionQuality roomConnectionQualityFrom(room::ConnectionQuality quality) {
    switch (quality) {
    case room::POOR:
        return RoomConnectionQuality::poor;
    case room::GOOD:
        return RoomConnectionQuality::good;
    case room::EXCELLENT:
        return RoomConnectionQuality::excellent;
    case room::LOST:
        return RoomConnectionQuality::lost;
    default:
        return RoomConnectionQuality::unknown;
    }
}

// The values are matched to the fields by position, so reordering the struct's members would break
// this. The trailing paused and allowed are left at their defaults, false and true.
RoomTrackPublication RoomTrackPublication::fromInfo(const room::TrackInfo& info) {
    return {roomText(info.sid()), roomText(info.name()), roomTrackSourceFrom(info.source()),
            info.type() == room::AUDIO, info.muted(), info.stereo()};
}

RoomParticipant RoomParticipant::fromInfo(const room::ParticipantInfo& info) {
    RoomParticipant participant;
    participant.updateFrom(info);
    return participant;
}

// Quality, speaking and audioLevel are left untouched. The version is stored without being
// compared, so whether a record is stale has to be decided before calling. The track list is
// replaced, so pointers obtained from track() or trackBySid() must not be kept across this call.
void RoomParticipant::updateFrom(const room::ParticipantInfo& info) {
    sid = roomText(info.sid());
    identity = roomText(info.identity());
    name = roomText(info.name());
    metadata = roomText(info.metadata());
    version = info.version();
    joinedAt = info.joined_at();
    canPublish = info.permission().can_publish();
    canSubscribe = info.permission().can_subscribe();
    // Protobuf maps have no order; sorting by key gives one that does not change between frames.
    attributes.clear();
    for (const auto& [key, value] : info.attributes())
        attributes.append({roomText(key), roomText(value)});
    std::sort(attributes.begin(), attributes.end());
    // What the room heard of a track since it was described stays with it.
    QList<RoomTrackPublication> described;
    for (const room::TrackInfo& track : info.tracks()) {
        RoomTrackPublication publication = RoomTrackPublication::fromInfo(track);
        // Searches the old list, which is why the new one is built aside and moved in only after
        // the loop. A track with a new sid keeps the defaults, and one the server no longer lists
        // is dropped with its state.
        if (const RoomTrackPublication* before = trackBySid(publication.sid)) {
            publication.paused = before->paused;
            publication.allowed = before->allowed;
        }
        described.append(publication);
    }
    tracks = std::move(described);
}

// Gives the first match in list order if several tracks share a source, or null if there is none.
const RoomTrackPublication* RoomParticipant::track(RoomTrackSource source) const {
    const auto found = std::find_if(tracks.begin(), tracks.end(),
                                    [source](const RoomTrackPublication& t) { return t.source == source; });
    return found == tracks.end() ? nullptr : &*found;
}

// The pointer is writable and points into the list itself, so changes through it alter this
// participant's track.
RoomTrackPublication* RoomParticipant::trackBySid(const QString& trackSid) {
    const auto found = std::find_if(tracks.begin(), tracks.end(),
                                    [&](const RoomTrackPublication& t) { return t.sid == trackSid; });
    return found == tracks.end() ? nullptr : &*found;
}

// A missing key gives an empty string, which isEmpty() cannot tell from an attribute set to an
// empty value.
QString RoomParticipant::attribute(const QString& key) const {
    for (const auto& [k, v] : attributes)
        if (k == key)
            return v;
    return {};
}

} // namespace belmiq
