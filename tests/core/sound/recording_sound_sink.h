#pragma once

#include "core/sound/sound_sink.h"

#include <vector>

namespace belmiq::testing {

// Records what each player would play instead of playing it.
class RecordingSoundSink : public SoundSink {
public:
    struct Play {
        int player;
        PlayableSound sound;
        double volume;
        bool looping;
    };

    std::unique_ptr<SoundPlayer> createPlayer() override;

    std::vector<Play> plays;
    std::vector<int> stops; // player numbers, in order
    int playersCreated = 0;
};

} // namespace belmiq::testing
