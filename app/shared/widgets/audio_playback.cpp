/*
 * Plays audio by source, with one entry per source that holds its state and, while needed, a
 * backend. toggle creates the backend; from then on the backend's signals write the state and
 * changed tells listeners which source to read again. When playback ends or fails the backend is
 * released but the state stays, so a finished source can be replayed with a new backend. forget
 * removes the entry altogether.
 */
#include "shared/widgets/audio_playback.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <algorithm>

namespace belmiq {

namespace {

class MediaPlayerAudioBackend : public AudioBackend {
public:
    MediaPlayerAudioBackend() {
        // QMediaPlayer gives no sound until it has an audio output.
        _player.setAudioOutput(&_output);
        connect(&_player, &QMediaPlayer::positionChanged, this, &AudioBackend::positionChanged);
        connect(&_player, &QMediaPlayer::durationChanged, this, &AudioBackend::durationChanged);
        connect(&_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState state) {
                    // Paused and stopped both count as not playing; the end of the media is told
                    // apart through finished.
                    emit playingChanged(state == QMediaPlayer::PlayingState);
                });
        connect(&_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                emit finished();
        });
        connect(&_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
    }
    void setSource(const QUrl& source) override { _player.setSource(source); }
    void play() override { _player.play(); }
    void pause() override { _player.pause(); }
    void stop() override { _player.stop(); }
    void seek(qint64 ms) override { _player.setPosition(ms); }
    void setVolume(double volume) override { _output.setVolume(float(volume)); }

private:
    QMediaPlayer _player;
    QAudioOutput _output;
};

// Empty until setBackendFactory is called, and toggle then uses the media player. A new factory
// affects backends made later, not those already in an entry.
AudioPlayback::BackendFactory& backendFactory() {
    static AudioPlayback::BackendFactory factory;
    return factory;
}

} // namespace

double AudioPlayerState::progress() const {
    // Covers a duration that is not known yet and avoids dividing by zero. The clamp below holds a
    // position that runs past the duration at 1.
    if (durationMs < 1)
        return 0;
    return std::clamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

AudioPlayback& AudioPlayback::instance() {
    static AudioPlayback playback;
    return playback;
}

void AudioPlayback::setBackendFactory(BackendFactory factory) {
    backendFactory() = std::move(factory);
}

// The handlers keep the source text and look the entry up at each signal, so they hold no
// reference into _entries. With `this` as the receiver, release can cut all of them at once.
void AudioPlayback::subscribe(const QString& source, AudioBackend& backend) {
    connect(&backend, &AudioBackend::positionChanged, this, [this, source](qint64 ms) {
        _entries[source].state.positionMs = ms;
        emit changed(source);
    });
    connect(&backend, &AudioBackend::durationChanged, this, [this, source](qint64 ms) {
        _entries[source].state.durationMs = ms;
        emit changed(source);
    });
    connect(&backend, &AudioBackend::playingChanged, this, [this, source](bool playing) {
        _entries[source].state.playing = playing;
        emit changed(source);
    });
    connect(&backend, &AudioBackend::finished, this, [this, source] {
        Entry& entry = _entries[source];
        entry.state.playing = false;
        entry.state.completed = true;
        // Released before changed is emitted, so listeners already see hasPlayer as false.
        release(source);
        emit changed(source);
    });
    connect(&backend, &AudioBackend::failed, this, [this, source](const QString&) {
        // The error stays in the entry, and toggle ignores the source until forget removes it.
        _entries[source].state.error = true;
        _entries[source].state.playing = false;
        release(source);
        emit changed(source);
    });
}

void AudioPlayback::release(const QString& source) {
    Entry& entry = _entries[source];
    // The backend lives on until its deferred deletion. Were it still connected, a late signal
    // would overwrite the state or, through _entries[source], bring a forgotten entry back.
    if (entry.backend)
        entry.backend->disconnect(this);
    // Its deleter defers the deletion: this may run inside the backend's own signal.
    entry.backend.reset();
    entry.state.hasPlayer = false;
    entry.state.prepared = false;
}

// Needs a backend in the entry. The volume goes first because it may have been set while there was
// none.
void AudioPlayback::startFromTheBeginning(const QString& source) {
    Entry& entry = _entries[source];
    entry.backend->setVolume(entry.state.volume);
    entry.backend->play();
}

void AudioPlayback::toggle(const QString& source, bool isLocalFile) {
    Entry& entry = _entries[source];
    if (entry.state.error)
        return;
    if (!entry.backend) {
        const BackendFactory& factory = backendFactory();
        std::unique_ptr<AudioBackend> made =
            factory ? factory() : std::make_unique<MediaPlayerAudioBackend>();
        if (!made) {
            entry.state.error = true;
            emit changed(source);
            return;
        }
        entry.isLocalFile = isLocalFile;
        entry.backend = std::shared_ptr<AudioBackend>(made.release(),
                                                      [](AudioBackend* backend) { backend->deleteLater(); });
        // Connected before the source is set, so signals raised from loading onwards are received.
        subscribe(source, *entry.backend);
        entry.backend->setSource(isLocalFile ? QUrl::fromLocalFile(source) : QUrl(source));
        entry.state.hasPlayer = true;
        entry.state.prepared = true;
        // After a finished run the old position still stands at the end, so it is reset for the
        // new backend.
        if (entry.state.completed) {
            entry.state.completed = false;
            entry.state.positionMs = 0;
        }
        startFromTheBeginning(source);
        emit changed(source);
        return;
    }
    if (entry.state.playing) {
        // The state is not touched here: playingChanged reports the pause.
        entry.backend->pause();
        return;
    }
    // The last 100 ms count as the end: with 60000 ms, a position from 59900 restarts. Without the
    // first test an unknown duration of 0 would count as the end at once.
    const bool atEnd = entry.state.durationMs >= 1 && entry.state.positionMs >= entry.state.durationMs - 100;
    if (entry.state.completed || atEnd) {
        entry.state.completed = false;
        entry.state.positionMs = 0;
        entry.backend->stop();
        entry.backend->seek(0);
        startFromTheBeginning(source);
        emit changed(source);
        return;
    }
    entry.backend->setVolume(entry.state.volume);
    entry.backend->play();
}

void AudioPlayback::seek(const QString& source, double fraction) {
    Entry& entry = _entries[source];
    if (!entry.backend)
        return;
    // The new position comes back through positionChanged. A fraction of 0.25 of 120000 ms seeks
    // to 30000, and while the duration is still 0 any fraction leads to 0.
    entry.backend->seek(qRound64(std::clamp(fraction, 0.0, 1.0) * double(entry.state.durationMs)));
}

// Kept in the state even without a backend, so a volume chosen before the first play takes effect
// when it starts.
void AudioPlayback::setVolume(const QString& source, double volume) {
    Entry& entry = _entries[source];
    entry.state.volume = std::clamp(volume, 0.0, 1.0);
    if (entry.backend)
        entry.backend->setVolume(entry.state.volume);
    emit changed(source);
}

void AudioPlayback::forget(const QString& source) {
    // Tested first because release would create the entry it looks up.
    if (!_entries.contains(source))
        return;
    release(source);
    _entries.remove(source);
    emit changed(source);
}

// Drops part seconds and shows hours when there are some: 65999 ms gives 01:05, 3725000 ms gives
// 1:02:05, and a negative value gives 00:00.
QString formatMediaDuration(qint64 ms) {
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const QString mmss =
        QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours == 0 ? mmss : QString::number(hours) + u':' + mmss;
}

} // namespace belmiq
