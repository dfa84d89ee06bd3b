#pragma once

#include "core/sound/sound_sink.h"

namespace belmiq {

// Plays through QMediaPlayer and QAudioOutput; assets are read from the "assets"
// folder beside the app library.
class MediaSoundSink : public SoundSink {
public:
    std::unique_ptr<SoundPlayer> createPlayer() override;

    static QString assetFolder();
};

} // namespace belmiq
