#pragma once

#include "core/utils/platform/media_bridge.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace belmiq {

// The input level of a capture, 0..1.
class AudioLevelMeter {
public:
    virtual ~AudioLevelMeter() = default;
    virtual double level() const = 0;
};

// Makes a meter for an input device (empty id: the default input).
using AudioLevelMeterFactory = std::function<std::unique_ptr<AudioLevelMeter>(const QString& deviceId)>;

// Measures a real input device through QAudioSource.
std::unique_ptr<AudioLevelMeter> makeAudioSourceMeter(const QString& deviceId);

// The media bridge inside this process: captures measure their input level, and two of
// its peer connections that exchange offer and answer loop the sender's tracks to the
// receiver. It carries no audio between machines.
class LocalMediaBridge : public MediaBridge {
public:
    explicit LocalMediaBridge(AudioLevelMeterFactory meters = makeAudioSourceMeter);
    ~LocalMediaBridge() override;

    QCoro::Task<MediaStream> getUserMedia(QVariantMap constraints) override;
    QCoro::Task<std::shared_ptr<PeerConnection>> createPeerConnection(QVariantMap configuration) override;
    void disposeStream(const QString& streamId) override;
    void stopTrack(const QString& trackId) override;
    void setTrackEnabled(const QString& trackId, bool enabled) override;
    QCoro::Task<> setVolume(QString trackId, double volume) override;

    // Test and diagnostics view of the bridge's state.
    double trackVolume(const QString& trackId) const { return _volumes.value(trackId, 1.0); }
    bool trackEnabled(const QString& trackId) const { return !_disabled.contains(trackId); }
    int liveStreams() const { return int(_meters.size()); }

    struct Shared; // what the bridge's connections reach

private:
    AudioLevelMeterFactory _meterFactory;
    std::shared_ptr<Shared> _shared;
    QHash<QString, std::shared_ptr<AudioLevelMeter>> _meters;
    QHash<QString, double> _volumes;
    QSet<QString> _disabled;
    int _nextId = 1;
};

} // namespace belmiq
