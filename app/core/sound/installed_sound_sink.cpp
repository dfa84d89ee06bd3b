#include "core/sound/sound_sink.h"

#include <optional>

namespace belmiq {

namespace {

// Remakes its player on the installed sink whenever another one was installed since, with the
// volume and looping it was given.
class InstalledSinkPlayer : public SoundPlayer {
public:
    void setVolume(double volume) override {
        _volume = volume;
        current().setVolume(volume);
    }
    void setLooping(bool looping) override {
        _looping = looping;
        current().setLooping(looping);
    }
    void play(const PlayableSound& sound) override { current().play(sound); }
    void stop() override {
        // A player of an earlier sink plays nothing there any more.
        if (_player && _generation == SoundSink::instanceGeneration())
            _player->stop();
    }

private:
    SoundPlayer& current() {
        const int generation = SoundSink::instanceGeneration();
        if (!_player || _generation != generation) {
            _player = SoundSink::instance().createPlayer();
            _generation = generation;
            if (_volume)
                _player->setVolume(*_volume);
            _player->setLooping(_looping);
        }
        return *_player;
    }

    std::unique_ptr<SoundPlayer> _player;
    int _generation = 0;
    std::optional<double> _volume;
    bool _looping = false;
};

} // namespace

InstalledSoundSink& InstalledSoundSink::instance() {
    static InstalledSoundSink sink;
    return sink;
}

std::unique_ptr<SoundPlayer> InstalledSoundSink::createPlayer() {
    return std::make_unique<InstalledSinkPlayer>();
}

} // namespace belmiq
