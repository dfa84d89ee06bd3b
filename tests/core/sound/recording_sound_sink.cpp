/*
 * Provides players that write each play and stop into the sink that made them, so tests can read
 * back the order, the settings and the player used.
 */
#include "tests/core/sound/recording_sound_sink.h"

namespace belmiq::testing {

namespace {

class RecordingPlayer : public SoundPlayer {
public:
    RecordingPlayer(RecordingSoundSink& sink, int number)
        : _sink(sink)
        , _number(number) {}

    void setVolume(double volume) override { _volume = volume; }
    void setLooping(bool looping) override { _looping = looping; }
    // Volume and looping are copied at this moment, so later setter calls do not alter an entry
    // already recorded.
    void play(const PlayableSound& sound) override { _sink.plays.push_back({_number, sound, _volume, _looping}); }
    void stop() override { _sink.stops.push_back(_number); }

private:
    // Held by reference, so the sink must outlive its players.
    RecordingSoundSink& _sink;
    int _number;
    double _volume = 1.0;
    bool _looping = false;
};

} // namespace

std::unique_ptr<SoundPlayer> RecordingSoundSink::createPlayer() {
    // Numbers start at 1 and are not reused.
    return std::make_unique<RecordingPlayer>(*this, ++playersCreated);
}

} // namespace belmiq::testing
