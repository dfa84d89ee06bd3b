#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace belmiq {

// The platform's audio player as the inline players use it; a test puts a scripted one in.
class AudioBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setSource(const QUrl& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(double volume) = 0;

signals:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void playingChanged(bool playing);
    void finished();
    void failed(const QString& error);
};

// The state of one inline audio player.
struct AudioPlayerState {
    bool hasPlayer = false;
    bool playing = false;
    bool prepared = false;
    bool completed = false;
    bool error = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    double volume = 1.0;

    // position / duration, 0 while the duration is under 1 ms.
    double progress() const;
};

// The inline audio players of painted message rows, one per source: the row paints the state
// and hands taps here. The player is made at the first play and released when the clip ends
// or the source is forgotten.
class AudioPlayback : public QObject {
    Q_OBJECT
public:
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

    static AudioPlayback& instance();
    // Tests replace the platform's player; none restores it.
    static void setBackendFactory(BackendFactory factory);

    AudioPlayerState state(const QString& source) const { return _entries.value(source).state; }
    // Play, pause, resume, or from the start again after the end.
    void toggle(const QString& source, bool isLocalFile = false);
    void seek(const QString& source, double fraction);
    void setVolume(const QString& source, double volume);
    // Releases the player and clears the state (a row's source changed or went away).
    void forget(const QString& source);

signals:
    void changed(const QString& source);

private:
    struct Entry {
        AudioPlayerState state;
        std::shared_ptr<AudioBackend> backend;
        bool isLocalFile = false;
    };
    void release(const QString& source);
    void startFromTheBeginning(const QString& source);
    void subscribe(const QString& source, AudioBackend& backend);

    QHash<QString, Entry> _entries;
};

// "mm:ss" below an hour, else "h:mm:ss".
QString formatMediaDuration(qint64 ms);

} // namespace belmiq
