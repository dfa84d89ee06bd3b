#pragma once

#include "core/sound/call_sounds.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

class SoundPlayer;
class SoundSink;

// Plays the call tones and the tone previews of the settings on one player.
class CallRingtone {
public:
    using VolumeLoader = std::function<QCoro::Task<double>()>;
    using ChoiceLoader = std::function<QCoro::Task<QString>()>;

    struct Loaders {
        VolumeLoader volume;
        ChoiceLoader ringChoice;
        ChoiceLoader ringbackChoice;
    };

    CallRingtone(SoundSink& sink, const CallSounds& sounds, Loaders loaders);
    ~CallRingtone();

    // Over the app's sink, call sounds and notification volume.
    static CallRingtone& instance();

    // A second start of the playing tone does not restart it.
    QCoro::Task<> start(CallTone tone);
    void stop();
    // Plays a tone once, unless a call tone is active.
    QCoro::Task<> preview(const QString& name, bool ring);

    std::optional<CallTone> activeTone() const { return _activeTone; }
    std::optional<QString> previewName() const { return _previewName; }

private:
    void playOn(const PlayableSound& sound, bool loop, double volume);

    SoundSink& _sink;
    const CallSounds& _sounds;
    Loaders _loaders;
    std::unique_ptr<SoundPlayer> _player;
    std::optional<CallTone> _activeTone;
    std::optional<QString> _previewName;
};

} // namespace belmiq
