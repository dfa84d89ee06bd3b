/*
 * Holds media tracks and the streams that group them, both built from the engine's maps, and sends
 * changes back by track or stream id. A stream hands its owner tag to its tracks as their peer
 * connection id, so the tag has to be set before the tracks are built. Enabling a track updates
 * the local fields without waiting for the engine, while stopping and disposing are awaited and
 * can fail.
 */
#include "rtcweave/media_stream_native.h"

#include "rtcweave/map_reader.h"
#include "rtcweave/web_rtc.h"

namespace rtcweave {

namespace {

QCoro::Task<> sendWithoutObserving(QString method, QVariantMap arguments) {
    try {
        // Awaited inside the try, so a failure that comes with the reply is swallowed just like
        // one thrown at the start.
        auto calling = WebRTC::invokeMethod(std::move(method), std::move(arguments));
        co_await calling;
    } catch (...) {
        // The setter's caller never sees this call fail.
    }
}

// Keeps the order of the maps. One entry that is not a valid track map throws, and no list is
// returned.
QList<TrackPtr> tracksFrom(const QVariantList& maps, const QString& peerConnectionId) {
    QList<TrackPtr> tracks;
    for (const QVariant& item : maps)
        tracks.append(MediaStreamTrackNative::fromMap(MapReader::of(item, QStringLiteral("track")).map(), peerConnectionId));
    return tracks;
}

} // namespace

TrackPtr MediaStreamTrackNative::fromMap(const QVariantMap& map, const QString& peerConnectionId) {
    const MapReader r(map, QStringLiteral("track"));
    auto track = std::make_shared<MediaStreamTrackNative>();
    track->id = r.string(QStringLiteral("id"));
    track->label = r.string(QStringLiteral("label"));
    track->kind = r.string(QStringLiteral("kind"));
    // Written to the field directly: setEnabled would send the state straight back to the engine.
    track->_enabled = r.boolean(QStringLiteral("enabled"));
    track->peerConnectionId = peerConnectionId;
    // Settings may be missing or null and then stay as they are by default; a value that is not a
    // map throws.
    if (r.has(QStringLiteral("settings")))
        track->settings = r.childMap(QStringLiteral("settings"));
    return track;
}

void MediaStreamTrackNative::setEnabled(bool enabled) {
    // Started at once, so quick changes reach the engine in call order.
    sendWithoutObserving(QStringLiteral("mediaStreamTrackSetEnable"),
                         {{QStringLiteral("trackId"), id},
                          {QStringLiteral("enabled"), enabled},
                          {QStringLiteral("peerConnectionId"), peerConnectionId}});
    // Set without knowing whether the engine followed, since the call's outcome is dropped.
    _enabled = enabled;
    // Disabling an audio track also makes it muted, and enabling it clears that. For a video track
    // `_muted` keeps its value.
    if (kind == QLatin1String("audio"))
        _muted = !enabled;
}

// Changes no local field, so the track also stays in the lists of its streams.
QCoro::Task<> MediaStreamTrackNative::stop() {
    auto calling = WebRTC::invokeMethod(QStringLiteral("trackDispose"), QVariantMap{{QStringLiteral("trackId"), id}});
    co_await calling;
}

// Replaces both lists instead of adding to them, and reads `ownerTag` as it is at this moment.
void MediaStreamNative::setMediaTracks(const QVariantList& audioMaps, const QVariantList& videoMaps) {
    audioTracks = tracksFrom(audioMaps, ownerTag);
    videoTracks = tracksFrom(videoMaps, ownerTag);
}

// A kind other than "audio" lands in the video list. The id is not checked, so adding a track
// twice lists it twice.
void MediaStreamNative::addTrack(const TrackPtr& track) {
    (track->kind == QLatin1String("audio") ? audioTracks : videoTracks).append(track);
}

void MediaStreamNative::removeTrack(const TrackPtr& track) {
    QList<TrackPtr>& list = track->kind == QLatin1String("audio") ? audioTracks : videoTracks;
    // Compares ids, not pointers, so another object for the same track also matches. Every match
    // goes, and an unknown id changes nothing.
    list.removeIf([&](const TrackPtr& t) { return t->id == track->id; });
}

// Tells the engine to drop the stream; the track lists here are left as they are.
QCoro::Task<> MediaStreamNative::dispose() {
    auto calling = WebRTC::invokeMethod(QStringLiteral("streamDispose"), QVariantMap{{QStringLiteral("streamId"), id}});
    co_await calling;
}

StreamPtr MediaStreamNative::fromMap(const QVariantMap& map) {
    const MapReader r(map, QStringLiteral("stream"));
    auto stream = std::make_shared<MediaStreamNative>();
    stream->id = r.string(QStringLiteral("streamId"));
    // Read before the tracks, which take it over as their peer connection id.
    stream->ownerTag = r.string(QStringLiteral("ownerTag"));
    // Both lists are required here: a kind without tracks must come as an empty list, not as a
    // missing key.
    stream->setMediaTracks(r.list(QStringLiteral("audioTracks")), r.list(QStringLiteral("videoTracks")));
    return stream;
}

} // namespace rtcweave
