#pragma once

#include "core/sound/sound_sink.h"

#include <functional>

namespace belmiq {

// Plays through QMediaPlayer and QAudioOutput; assets are read from the "assets"
// folder beside the app library.
class MediaSoundSink : public SoundSink {
public:
    // Whether an audio output device is there to play on.
    using OutputCheck = std::function<bool()>;

    // Without a check the system's default audio output is asked before each sound.
    explicit MediaSoundSink(OutputCheck hasOutput = {});

    std::unique_ptr<SoundPlayer> createPlayer() override;

    static QString assetFolder();

private:
    friend class MediaSoundPlayer;
    bool canPlay();

    OutputCheck _hasOutput;
    bool _toldSilent = false;
};

} // namespace belmiq
