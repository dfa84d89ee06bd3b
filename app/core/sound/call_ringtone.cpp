/*
 * Plays call tones and previews through one player, reading the chosen sound and the volume
 * asynchronously first. _activeTone and _previewName record the latest request: each coroutine
 * sets its field before it suspends and compares it afterwards, so a newer request or a stop makes
 * the older one give up. A call tone takes precedence over previews.
 */
#include "core/sound/call_ringtone.h"

#include "core/sound/sound_notification_service.h"
#include "core/sound/sound_sink.h"

#include <algorithm>

namespace belmiq {

CallRingtone::CallRingtone(SoundSink& sink, const CallSounds& sounds, Loaders loaders)
    : _sink(sink)
    , _sounds(sounds)
    , _loaders(std::move(loaders)) {}

CallRingtone::~CallRingtone() = default;

CallRingtone& CallRingtone::instance() {
    // The loaders look the values up at each call, so a changed setting counts from the next
    // start.
    static CallRingtone ringtone(
        InstalledSoundSink::instance(), CallSounds::instance(),
        Loaders{
            [] { return SoundNotificationService::instance().resolveVolume(); },
            []() -> QCoro::Task<QString> { co_return CallSounds::instance().ringChoice(); },
            []() -> QCoro::Task<QString> { co_return CallSounds::instance().ringbackChoice(); },
        });
    return ringtone;
}

QCoro::Task<> CallRingtone::start(CallTone tone) {
    if (_activeTone == tone)
        co_return;
    // Set before the first co_await so that a repeated start returns early. Clearing the preview
    // name makes a preview still waiting for its volume give up.
    _activeTone = tone;
    _previewName.reset();
    try {
        const bool ring = tone == CallTone::ring;
        auto choiceRead = (ring ? _loaders.ringChoice : _loaders.ringbackChoice)();
        const QString name = co_await choiceRead;
        const auto sound = _sounds.sourceFor(name);
        auto volumeRead = _loaders.volume();
        const double level = co_await volumeRead;
        // The level is limited to 0..1 before the gain applies: a custom ring at level 0.5 plays
        // at 0.6 * 0.5 = 0.3.
        const double volume = CallSounds::gainFor(name, ring) * std::clamp(level, 0.0, 1.0);
        // A stop or another start may have come in while the settings were read.
        if (_activeTone != tone || !sound || volume <= 0)
            co_return;
        playOn(*sound, /*loop=*/true, volume);
    } catch (...) {
        // Sound is best effort.
    }
}

// Clearing both fields also cancels a start or preview that is still reading settings. The player
// does not exist until something has been played.
void CallRingtone::stop() {
    _activeTone.reset();
    _previewName.reset();
    if (_player)
        _player->stop();
}

QCoro::Task<> CallRingtone::preview(const QString& name, bool ring) {
    if (_activeTone)
        co_return;
    _previewName = name;
    try {
        const auto sound = _sounds.sourceFor(name);
        auto volumeRead = _loaders.volume();
        const double level = co_await volumeRead;
        const double volume = CallSounds::gainFor(name, ring) * std::clamp(level, 0.0, 1.0);
        // A start, a stop or a preview of another name during the wait has changed _previewName.
        if (_previewName != name || !sound)
            co_return;
        // A preview at volume 0 still starts, so it silences an earlier one.
        playOn(*sound, /*loop=*/false, std::max(volume, 0.0));
    } catch (...) {
        // Sound is best effort.
    }
}

void CallRingtone::playOn(const PlayableSound& sound, bool loop, double volume) {
    if (!_player)
        _player = _sink.createPlayer();
    // The one player may still be looping a call tone or playing a preview, so it is stopped
    // before the new settings apply.
    _player->stop();
    _player->setLooping(loop);
    _player->setVolume(volume);
    _player->play(sound);
}

} // namespace belmiq
