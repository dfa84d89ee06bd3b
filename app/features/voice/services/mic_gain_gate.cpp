/*
 * Moves the microphone's gain and enabled flag through callbacks, so that speech starts and stops
 * without clicks. Opening and closing are coroutines that suspend between small gain steps, and
 * the counter `_generation` decides which of several overlapping ones may go on. After a
 * suspension the object, the session and the key may all have changed, so they are checked again
 * before the track is touched.
 */
#include "features/voice/services/mic_gain_gate.h"

#include "core/ptt_debug_io.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"

#include <QPointer>

namespace belmiq {

MicGainGate::MicGainGate(MicGateTrack track, MicGateSession session, QObject* parent)
    : QObject(parent)
    , _track(std::move(track))
    , _session(std::move(session)) {}

void MicGainGate::setGain(double gain) {
    if (!_track.present || !_track.present())
        return;
    // Remembered even when no engine callback is set, because close() starts its fade from this
    // value.
    _gain = gain;
    if (_track.setGain)
        _track.setGain(gain);
}

void MicGainGate::setTrackEnabled(bool enabled) {
    if (!_track.present || !_track.present())
        return;
    if (_track.setEnabled)
        _track.setEnabled(enabled);
}

void MicGainGate::openAt(double gain) {
    // Raising the counter first makes a suspended hold or fade stop at its next wake-up instead of
    // overwriting this gain.
    ++_generation;
    setTrackEnabled(true);
    setGain(gain);
}

void MicGainGate::applyForMode() {
    ++_generation;
    if (_session.pushToTalk()) {
        setTrackEnabled(false);
        setGain(0);
    } else {
        // A publication muted in the room keeps its track off: that is what stops its media.
        setTrackEnabled(!_track.live || _track.live());
        setGain(_session.inputVolume());
    }
}

QCoro::Task<> MicGainGate::fade(qint64 durationMs, double from, double to) {
    QPointer<MicGainGate> self(this);
    const quint64 generation = ++_generation;
    // Rounded up to whole milliseconds: 120 ms gives steps of 15 ms, 60 ms gives steps of 8 ms and
    // so 64 ms in all.
    const qint64 stepMs = (durationMs + kFadeSteps - 1) / kFadeSteps;
    setGain(from);
    for (int i = 1; i <= kFadeSteps; ++i) {
        co_await Clock::instance().delay(stepMs);
        // `self` must be tested first, since the other conditions read members of an object that
        // may have been destroyed during the delay.
        if (!self || !_session.shown() || _generation != generation)
            co_return;
        setGain(from + (to - from) * i / kFadeSteps);
    }
}

QCoro::Task<> MicGainGate::open() {
    QPointer<MicGainGate> self(this);
    pttLog(QStringLiteral("openGate begin"));
    // Silence comes before the track goes live, so no samples slip out at the old gain.
    setGain(0);
    if (!_track.live || !_track.live()) {
        pttLog(QStringLiteral("openGate SLOW setMicrophoneEnabled (pub muted=") +
               (_track.present && _track.present() ? QStringLiteral("true") : QStringLiteral("null")) +
               QStringLiteral(")"));
        try {
            if (_track.makeLive)
                co_await _track.makeLive();
        } catch (const std::exception& error) {
            if (self)
                debugPrint(QStringLiteral("PTT ensure-unmute failed: ") + QString::fromUtf8(error.what()));
        }
        if (!self)
            co_return;
        pttLog(QStringLiteral("openGate setMicrophoneEnabled done"));
        // Repeated because the first call did nothing if no track was present before makeLive.
        setGain(0);
    }
    // Going live can take a while; a key released meanwhile must not open the gate.
    if (!_session.shown() || !_session.keyHeld())
        co_return;
    setTrackEnabled(true);
    setGain(0);
    const quint64 generation = ++_generation;
    co_await Clock::instance().delay(kHoldMs);
    if (!self || !_session.shown() || !_session.keyHeld() || _generation != generation)
        co_return;
    pttLog(QStringLiteral("openGate hold done, fade start"));
    co_await fade(kOpenFadeMs, 0, _session.inputVolume());
    if (self)
        pttLog(QStringLiteral("openGate fade done gain=") + QString::number(_session.inputVolume()));
}

QCoro::Task<> MicGainGate::close() {
    QPointer<MicGainGate> self(this);
    // Starting at the current gain lets a release in the middle of a fade-in go down from the
    // level reached, without a jump.
    co_await fade(kCloseFadeMs, _gain, 0);
    // A key pressed again during the fade-out keeps the track enabled for the new opening.
    if (self && _session.shown() && !_session.keyHeld() && _session.pushToTalk())
        setTrackEnabled(false);
}

} // namespace belmiq
