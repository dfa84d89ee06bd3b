#pragma once

#include "rtcweave/native/engine_context.h"

#include <QtGlobal>
#include <deque>

namespace belmiq::testing {

// What a client plays of the room, as its engine decodes it: loud once 10 ms of it pass 0.05 RMS,
// quiet again below 0.001 (the gap keeps a fading tone from flickering) or when nothing arrived
// for 200 ms, and the pitch of the last 100 ms from its zero crossings.
class PlayedSound {
public:
    static constexpr std::size_t kWindow = 4800; // 100 ms at 48 kHz
    static constexpr qint64 kSilentAfterMs = 200;

    // What the engine's remote audio probe hands on.
    rtcweave::native::RemoteAudioProbe probe();

    void add(const float* samples, int count);
    // A track that went away plays nothing, whatever its last samples were.
    bool loud() const;
    // Wall-clock ms when sound began to play, the first time and the latest; 0 before.
    qint64 firstHeardMs() const { return _firstHeardMs; }
    qint64 loudSinceMs() const { return _loudSinceMs; }
    // To 10 Hz; 0 while quiet.
    int pitchHz() const;

private:
    double rmsOfLast(std::size_t count) const;

    std::deque<float> _samples;
    bool _loud = false;
    qint64 _firstHeardMs = 0;
    qint64 _loudSinceMs = 0;
    qint64 _lastSampleMs = 0;
};

} // namespace belmiq::testing
