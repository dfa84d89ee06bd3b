#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace belmiq {

// The platform's video player as the viewer uses it; tests put a scripted one in. Decoding runs
// on the player's own threads; `frame` is the latest picture.
class VideoBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setSource(const QUrl& source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(double volume) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual QImage frame() const = 0;

    using Factory = std::function<std::unique_ptr<VideoBackend>()>;
    // None restores the platform's player.
    static void setFactory(Factory factory);
    static std::unique_ptr<VideoBackend> make();

signals:
    // Prepared: the first frame or the duration is known.
    void ready();
    void frameChanged();
    void failed(const QString& error);
    void stateChanged();
};

// One video over the whole window: dimmed behind, the video centred at its own aspect ratio
// with a play button over it, a bar with the times, a seek bar, volume and download, and a
// close button. Escape closes, Space plays or pauses once the video is ready. A private source
// (decrypted media) is never named in the log or in the error view.
class FullscreenVideoViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kProgressMs = 250;

    FullscreenVideoViewer(QWidget* context, QString source, bool isPrivate, bool isLocalFile,
                          std::optional<QString> name);
    ~FullscreenVideoViewer() override;

    bool isInitialised() const { return _initialised; }
    bool hasError() const { return _error; }
    QString errorText() const;
    QString errorDetail() const;
    bool isPlaying() const { return _backend && _backend->isPlaying(); }
    double volume() const { return _volume; }
    void togglePlay();
    void seekTo(double fraction);
    void setVolume(double volume);
    bool isProgressRunning() const { return _progressTimer != 0; }
    void download();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parts {
        QRectF video;
        QRectF centre;
        QRectF bar;
        QRectF seek;
        QRectF volume;
        QRectF volumeSlider;
        QRectF download;
        QRectF close;
    };
    Parts parts() const;
    void startProgress();
    void stopProgress();

    QString _source;
    bool _private = false;
    bool _local = false;
    std::optional<QString> _name;
    std::unique_ptr<VideoBackend> _backend;
    bool _initialised = false;
    bool _error = false;
    std::optional<QString> _errorText;
    double _volume = 1.0;
    bool _volumeShown = false;
    int _progressTimer = 0;
    bool _seeking = false;
};

FullscreenVideoViewer* openFullscreenVideo(QWidget* context, const QString& source, bool isPrivate = false,
                                           bool isLocalFile = false,
                                           std::optional<QString> name = std::nullopt);

} // namespace belmiq
