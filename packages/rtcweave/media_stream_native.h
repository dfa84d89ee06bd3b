#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>

namespace rtcweave {

class MediaStreamTrackNative {
public:
    QString id;
    QString label;
    QString kind; // "audio" or "video"
    QString peerConnectionId; // "local" for captured tracks
    QVariantMap settings;

    bool enabled() const { return _enabled; }
    bool muted() const { return _muted; }
    // Tells the engine without waiting; the flag holds the new value at once.
    void setEnabled(bool enabled);
    QVariantMap getSettings() const { return settings; }
    QCoro::Task<> stop();

    // {id, label, kind, enabled, settings?}
    static std::shared_ptr<MediaStreamTrackNative> fromMap(const QVariantMap& map, const QString& peerConnectionId);

private:
    bool _enabled = true;
    bool _muted = false;
};
using TrackPtr = std::shared_ptr<MediaStreamTrackNative>;

class MediaStreamNative {
public:
    QString id;
    QString ownerTag; // "local" or the peer connection id
    QList<TrackPtr> audioTracks;
    QList<TrackPtr> videoTracks;

    QList<TrackPtr> getTracks() const { return audioTracks + videoTracks; }
    void setMediaTracks(const QVariantList& audioMaps, const QVariantList& videoMaps);
    // Bookkeeping only; the engine is not told.
    void addTrack(const TrackPtr& track);
    void removeTrack(const TrackPtr& track);
    QCoro::Task<> dispose();

    // {streamId, ownerTag, audioTracks, videoTracks}, all required.
    static std::shared_ptr<MediaStreamNative> fromMap(const QVariantMap& map);
};
using StreamPtr = std::shared_ptr<MediaStreamNative>;

} // namespace rtcweave
