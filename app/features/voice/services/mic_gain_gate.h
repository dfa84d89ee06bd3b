#pragma once

#include <QObject>
#include <functional>
#include <qcoro/qcorotask.h>

namespace belmiq {

// The published microphone as the gate sees it.
struct MicGateTrack {
    // A microphone publication with a local track exists.
    std::function<bool()> present;
    // The publication is live in the room (published and not muted there).
    std::function<bool()> live;
    // Makes the publication live (publishing or unmuting it); may fail.
    std::function<QCoro::Task<>()> makeLive;
    // The engine's gain on the track's samples; 0 is silence.
    std::function<void(double gain)> setGain;
    // The track's enabled flag.
    std::function<void(bool enabled)> setEnabled;
};

// What the gate asks of the session at every step it resumes.
struct MicGateSession {
    std::function<bool()> shown;
    // The push-to-talk key is held.
    std::function<bool()> keyHeld;
    std::function<bool()> pushToTalk;
    std::function<double()> inputVolume;
};

// The gain gate of the published microphone: push-to-talk opens it (track enabled, 90 ms of
// silence, then an 8-step fade to the input volume) and closes it (an 8-step fade to 0, then
// the track disabled) without ever unpublishing it. Each timed change takes a new generation;
// a hold or fade that sees a newer one stops, so the change started last wins.
class MicGainGate : public QObject {
public:
    static constexpr qint64 kHoldMs = 90;
    static constexpr qint64 kOpenFadeMs = 120;
    static constexpr qint64 kCloseFadeMs = 60;
    static constexpr int kFadeSteps = 8;

    MicGainGate(MicGateTrack track, MicGateSession session, QObject* parent = nullptr);

    double gain() const { return _gain; }
    quint64 generation() const { return _generation; }

    // Nothing without a microphone track; the gain is then kept as it was.
    void setGain(double gain);
    void setTrackEnabled(bool enabled);
    // Ends any hold or fade at once at the given gain, track enabled.
    void openAt(double gain);
    // The mode's resting state after a publication: closed in push-to-talk, the input volume otherwise.
    void applyForMode();

    // The press's opening; completes when the fade-in ran out or was overtaken.
    QCoro::Task<> open();
    // The release; completes after the fade-out and, with the key still up, the track disabled.
    QCoro::Task<> close();
    // From `from` to `to` in 8 steps of ceil(durationMs / 8) ms; stops early when overtaken.
    QCoro::Task<> fade(qint64 durationMs, double from, double to);

private:
    MicGateTrack _track;
    MicGateSession _session;
    double _gain = 1.0;
    quint64 _generation = 0;
};

} // namespace belmiq
