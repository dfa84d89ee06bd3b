#pragma once

#include "core/sound/sound_source.h"
#include "core/sound/sound_type.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace belmiq {

class SoundPlayer;
class SoundSink;

// The stored notification volume: the device setting "notification_sound_volume" as a
// decimal number clamped to 0..1; 0.5 when missing, not a number or unreadable.
QCoro::Task<double> storedNotificationVolume();

// Plays the interface sounds with their gains, the new-message throttle and the busy rule.
class SoundNotificationService {
public:
    using VolumeLoader = std::function<QCoro::Task<double>()>;

    SoundNotificationService(SoundSink& sink, std::unique_ptr<SoundSource> source, VolumeLoader volumeLoader);
    ~SoundNotificationService();

    // The process-wide service over the app's sound sink and "assets/sounds".
    static SoundNotificationService& instance();

    // Best effort; callers do not wait for it.
    QCoro::Task<> play(SoundType type);
    // Stops every player that exists.
    void stop();

    // The user moved the volume slider: from now on the stored volume is not read.
    void setVolume(double volume);
    // The stored volume, read at most once per process.
    QCoro::Task<double> resolveVolume();
    static double effectiveVolume(SoundType type, double volume);

    // Set by the home view while the user's own status is "busy".
    void setBusyMuted(bool muted) { _busyMuted = muted; }
    bool busyMuted() const { return _busyMuted; }

    static constexpr qint64 kNewMessageGapMs = 300;

private:
    SoundPlayer& playerFor(SoundType type);

    SoundSink& _sink;
    std::unique_ptr<SoundSource> _source;
    VolumeLoader _volumeLoader;
    std::unique_ptr<SoundPlayer> _sharedPlayer;
    std::map<SoundType, std::unique_ptr<SoundPlayer>> _forgePlayers;
    bool _busyMuted = false;
    double _volume = 0.5;
    bool _volumeResolved = false;
    // The volume read may end after the service is gone (a test's own service): its frames check this.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _volumeChosen = false; // a late stored read must not undo the user's choice
    std::optional<qint64> _lastNewMessageAtMs;
};

} // namespace belmiq
