/*
 * Takes in decoded samples through the probe's callback, keeps the newest 4800 and tracks whether
 * they are loud and since when. The queries read that state and change nothing.
 */
#include "tests/core/livekit/e2e_driver/played_sound.h"

#include <QDateTime>
#include <cmath>

namespace belmiq::testing {

rtcweave::native::RemoteAudioProbe PlayedSound::probe() {
    // The callback holds a bare `this`, so this object must outlive its use.
    return [this](const QString&, const float* samples, int count, int) { add(samples, count); };
}

void PlayedSound::add(const float* samples, int count) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A track that sent nothing for a while (a microphone that is off sends no packets) was quiet
    // meanwhile: what comes now starts a sound.
    if (now - _lastSampleMs >= kSilentAfterMs)
        _loud = false;
    // Set after the gap check, which needs the previous arrival time.
    _lastSampleMs = now;
    _samples.insert(_samples.end(), samples, samples + count);
    while (_samples.size() > kWindow)
        _samples.pop_front();
    const double level = rmsOfLast(480);
    if (!_loud && level > 0.05) {
        _loud = true;
        _loudSinceMs = _lastSampleMs;
        if (_firstHeardMs == 0)
            _firstHeardMs = _loudSinceMs;
    } else if (_loud && level < 0.001) {
        _loud = false;
    }
}

bool PlayedSound::loud() const {
    // With no samples arriving, add() cannot clear _loud, so the gap is checked here too.
    return _loud && QDateTime::currentMSecsSinceEpoch() - _lastSampleMs < kSilentAfterMs;
}

int PlayedSound::pitchHz() const {
    if (!loud() || _samples.size() < kWindow)
        return 0;
    int crossings = 0;
    for (std::size_t i = 1; i < _samples.size(); ++i)
        crossings += (_samples[i - 1] < 0) != (_samples[i] < 0);
    // Two crossings make one cycle: 88 over 4800 samples is 44 cycles in 0.1 s, so 440 Hz.
    const double hz = crossings / 2.0 / (double(_samples.size()) / 48000.0);
    return int(std::lround(hz / 10.0)) * 10;
}

double PlayedSound::rmsOfLast(std::size_t count) const {
    if (_samples.size() < count)
        return 0;
    double sum = 0;
    for (std::size_t i = _samples.size() - count; i < _samples.size(); ++i)
        sum += double(_samples[i]) * _samples[i];
    return std::sqrt(sum / double(count));
}

} // namespace belmiq::testing
