/*
 * Plays one video in a widget laid over the whole window. The constructor connects a playback
 * backend's signals and only then gives it a source; `ready` starts playback and a repaint timer,
 * while `failed` switches for good to an error view. Painting and mouse handling both take their
 * rectangles from parts(), so what is drawn and what reacts to a click stay in step.
 * `_initialised` and `_error` choose between spinner, error view and player, and they gate play
 * and pause.
 */
#include "shared/widgets/fullscreen_video_viewer.h"

#include "core/constants/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/utils/clock.h"
#include "core/utils/debug_print.h"
#include "core/utils/platform/file_transfer.h"
#include "core/utils/spawn.h"
#include "shared/widgets/audio_playback.h"
#include "shared/widgets/media_glyphs.h"

#include <QAudioOutput>
#include <QFile>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace belmiq {

namespace {

// The holder is built on first use and starts out empty, which make() takes as a request for the
// real player.
VideoBackend::Factory& videoFactory() {
    static VideoBackend::Factory factory;
    return factory;
}

// Adapts Qt's media player to the backend interface. `_announced` lets `ready` fire once at most,
// on a first frame or a loaded status, whichever comes first.
class MediaPlayerVideoBackend : public VideoBackend {
public:
    MediaPlayerVideoBackend() {
        _player.setAudioOutput(&_output);
        _player.setVideoSink(&_sink);
        connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            _frame = frame;
            // A frame can arrive before a loaded status does, so it also counts as ready. `ready`
            // goes out ahead of `frameChanged`.
            if (!_announced) {
                _announced = true;
                emit ready();
            }
            emit frameChanged();
        });
        connect(&_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Media can be loaded before a frame has been decoded, so listeners must cope with a
            // null frame() after `ready`.
            if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) &&
                !_announced) {
                _announced = true;
                emit ready();
            }
            // Bad media can be reported here and through errorOccurred below, so `failed` may fire
            // more than once for one source.
            if (status == QMediaPlayer::InvalidMedia)
                emit failed(_player.errorString());
            emit stateChanged();
        });
        connect(&_player, &QMediaPlayer::playbackStateChanged, this, &VideoBackend::stateChanged);
        connect(&_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
    }
    void setSource(const QUrl& source) override { _player.setSource(source); }
    void play() override { _player.play(); }
    void pause() override { _player.pause(); }
    void seek(qint64 ms) override { _player.setPosition(ms); }
    void setVolume(double volume) override { _output.setVolume(float(volume)); }
    bool isPlaying() const override { return _player.playbackState() == QMediaPlayer::PlayingState; }
    qint64 positionMs() const override { return _player.position(); }
    qint64 durationMs() const override { return _player.duration(); }
    // Only the shown frame is converted, at paint time.
    QImage frame() const override { return _frame.isValid() ? _frame.toImage() : QImage(); }

private:
    QMediaPlayer _player;
    QAudioOutput _output;
    QVideoSink _sink;
    QVideoFrame _frame;
    bool _announced = false;
};

// A signed address carries its token in the query, which the log never shows.
QString loggableAddress(const QString& source) {
    return QUrl(source).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

// Pixels kept free on each side of the video, and the further depth kept below it for the control
// bar.
constexpr double kVideoEdge = 40;
constexpr double kVideoBar = 44;

} // namespace

// This affects backends made afterwards; an open viewer keeps the one it took in its constructor.
void VideoBackend::setFactory(Factory factory) {
    videoFactory() = std::move(factory);
}

std::unique_ptr<VideoBackend> VideoBackend::make() {
    if (const Factory& factory = videoFactory())
        return factory();
    return std::make_unique<MediaPlayerVideoBackend>();
}

// The parent is the context's window rather than the context, so the viewer can cover everything
// in it. With a null context it has no parent, becomes a window of its own and tracks no other
// geometry.
FullscreenVideoViewer::FullscreenVideoViewer(QWidget* context, QString source, bool isPrivate,
                                             bool isLocalFile, std::optional<QString> name)
    : QWidget(context ? context->window() : nullptr)
    , _source(std::move(source))
    , _private(isPrivate)
    , _local(isLocalFile)
    , _name(std::move(name))
    , _backend(VideoBackend::make()) {
    setObjectName(QStringLiteral("fullscreen_video_viewer"));
    // Deletion after close() is deferred, so a handler may still touch members once it has called
    // close(), as mouseReleaseEvent does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    if (!_private)
        debugPrint(QStringLiteral("[VideoViewer] Loading video: ") + loggableAddress(_source));
    // A `ready` that follows a failure is ignored, or sound would start behind the error view. The
    // stored volume is applied before play(), so a level set while loading holds from the start.
    connect(_backend.get(), &VideoBackend::ready, this, [this] {
        if (_initialised || _error)
            return;
        _initialised = true;
        _backend->setVolume(_volume);
        _backend->play();
        startProgress();
        update();
    });
    connect(_backend.get(), &VideoBackend::frameChanged, this, qOverload<>(&QWidget::update));
    connect(_backend.get(), &VideoBackend::stateChanged, this, qOverload<>(&QWidget::update));
    // The first failure wins and later ones leave its text alone. One in mid-play lands here too
    // and replaces the picture. An empty message is stored as no text, which makes errorText()
    // fall back to its default.
    connect(_backend.get(), &VideoBackend::failed, this, [this](const QString& error) {
        if (_error)
            return;
        if (!_initialised)
            debugPrint(QStringLiteral("[VideoViewer] Init error: ") + error);
        _error = true;
        _errorText = error.isEmpty() ? std::nullopt : std::optional(error);
        stopProgress();
        update();
    });
    if (QWidget* window = parentWidget()) {
        // The filter lets the viewer follow later resizes of the window; the line after it covers
        // the present size.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    // This comes after the connections, so a signal sent as soon as loading begins finds its
    // receiver. A local path needs fromLocalFile, because a plain path parsed as a URL would lack
    // the file scheme.
    _backend->setSource(_local ? QUrl::fromLocalFile(_source) : QUrl(_source));
    // A child added to a visible window stays hidden until shown. Raising puts it over its
    // siblings, and the focus brings it Escape and Space.
    show();
    raise();
    setFocus();
}

FullscreenVideoViewer::~FullscreenVideoViewer() {
    stopProgress();
}

QString FullscreenVideoViewer::errorText() const {
    return _errorText.value_or(QStringLiteral("Cannot play video"));
}

QString FullscreenVideoViewer::errorDetail() const {
    return _private ? _name.value_or(QString()) : _source;
}

bool FullscreenVideoViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Both `ready` and togglePlay() call this, so the old timer is cancelled first to keep no more
// than one alive.
void FullscreenVideoViewer::startProgress() {
    stopProgress();
    _progressTimer = Clock::instance().periodic(kProgressMs, this, [this] {
        if (!isVisible() || !isPlaying())
            return;
        const qint64 duration = _backend->durationMs();
        // A duration of 0 means it is not known yet; without the first test, position 0 would
        // already count as the end.
        if (duration > 0 && _backend->positionMs() >= duration)
            stopProgress();
        update();
    });
}

// Id 0 stands for no timer, so repeated calls do nothing, and isProgressRunning() relies on the
// reset.
void FullscreenVideoViewer::stopProgress() {
    if (_progressTimer != 0)
        Clock::instance().cancel(_progressTimer);
    _progressTimer = 0;
}

// The timer runs for playback only, so pausing stops it; the closing update() then swaps the
// glyph.
void FullscreenVideoViewer::togglePlay() {
    if (!_initialised || _error)
        return;
    if (_backend->isPlaying()) {
        _backend->pause();
        stopProgress();
    } else {
        _backend->play();
        startProgress();
    }
    update();
}

// The fraction is clamped to 0..1 and scaled to milliseconds: 0.25 of a 60000 ms video seeks to
// 15000. An unknown duration counts as 0 and seeks to the start.
void FullscreenVideoViewer::seekTo(double fraction) {
    if (!_initialised)
        return;
    const qint64 duration = _backend->durationMs();
    _backend->seek(qRound64(std::clamp(fraction, 0.0, 1.0) * double(std::max<qint64>(0, duration))));
    update();
}

void FullscreenVideoViewer::setVolume(double volume) {
    _volume = std::clamp(volume, 0.0, 1.0);
    _backend->setVolume(_volume);
    update();
}

// Only the local branch uses the "video.mp4" fallback, reading the whole file into memory to save
// it. The remote branch passes the optional name on as it is.
void FullscreenVideoViewer::download() {
    const QString name = _name.value_or(QStringLiteral("video.mp4"));
    if (_local) {
        QFile file(_source);
        if (file.open(QIODevice::ReadOnly))
            spawn<bool>(saveBytes(file.readAll(), name), this, QStringLiteral("saving a video"), [](bool) {});
        return;
    }
    spawn<bool>(downloadUrl(_source, _name), this, QStringLiteral("downloading a video"), [](bool) {});
}

FullscreenVideoViewer::Parts FullscreenVideoViewer::parts() const {
    Parts p;
    const QRectF area = QRectF(rect()).adjusted(kVideoEdge, kVideoEdge, -kVideoEdge, -kVideoEdge - kVideoBar);
    const QImage frame = _backend ? _backend->frame() : QImage();
    const QSizeF natural = frame.isNull() ? QSizeF(16, 9) : QSizeF(frame.size());
    const QSizeF fitted = natural.scaled(area.size(), Qt::KeepAspectRatio);
    p.video = QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    p.centre = QRectF(p.video.center() - QPointF(32, 32), QSizeF(64, 64));
    p.bar = QRectF(p.video.left(), p.video.bottom() + 4, p.video.width(), kVideoBar - 8);
    p.download = QRectF(p.bar.right() - 28, p.bar.center().y() - 10, 20, 20);
    p.volume = QRectF(p.download.left() - 32, p.bar.center().y() - 10, 20, 20);
    // The slider stands centred above the volume glyph and ends 8 pixels over the bar, so it
    // overlaps the video.
    p.volumeSlider = QRectF(p.volume.center().x() - 12, p.bar.top() - 112, 24, 104);
    // Takes what the bar has left: 64 pixels before it hold the position text and 72 after it the
    // duration text. The minimum of 20 keeps the width positive, which the division in
    // mouseReleaseEvent needs.
    p.seek = QRectF(p.bar.left() + 64, p.bar.center().y() - 8,
                    std::max(20.0, p.volume.left() - 72 - p.bar.left() - 64), 16);
    p.close = QRectF(width() - 16 - 40, 16, 40, 40);
    return p;
}

// The dimming and the close button come first, before the early returns, so they also show in the
// error and loading views.
void FullscreenVideoViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), QColor(0, 0, 0, 222));
    const Parts p = parts();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawEllipse(p.close);
    paintMediaGlyph(painter, MediaGlyph::close, p.close.adjusted(11, 11, -11, -11), Qt::white);

    if (_error) {
        const QRectF icon(width() / 2.0 - 24, height() / 2.0 - 60, 48, 48);
        paintMediaGlyph(painter, MediaGlyph::error, icon, AppColors::danger());
        painter.setPen(Qt::white);
        painter.setFont(appFont(15));
        painter.drawText(QRectF(40, icon.bottom() + 12, width() - 80, 24), Qt::AlignCenter, errorText());
        painter.setPen(QColor(255, 255, 255, 150));
        painter.setFont(appFont(11));
        painter.drawText(
            QRectF(40, icon.bottom() + 40, width() - 80, 20), Qt::AlignCenter,
            QFontMetricsF(painter.font()).elidedText(errorDetail(), Qt::ElideMiddle, width() - 80));
        return;
    }
    if (!_initialised) {
        painter.setPen(QPen(AppColors::primary(), 4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and runs
        // three quarters of the way round, counter-clockwise.
        painter.drawArc(QRectF(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40), 90 * 16, 270 * 16);
        return;
    }
    const QImage frame = _backend->frame();
    if (frame.isNull())
        painter.fillRect(p.video, Qt::black);
    else
        painter.drawImage(p.video, frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 140));
    painter.drawEllipse(p.centre);
    paintMediaGlyph(painter, isPlaying() ? MediaGlyph::pause : MediaGlyph::play,
                    p.centre.adjusted(18, 18, -18, -18), Qt::white);

    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(p.bar, 8, 8);
    const qint64 duration = _backend->durationMs();
    const qint64 position = _backend->positionMs();
    painter.setPen(Qt::white);
    painter.setFont(appFont(11));
    painter.drawText(QRectF(p.bar.left() + 8, p.bar.top(), 52, p.bar.height()), Qt::AlignCenter,
                     formatMediaDuration(position));
    painter.drawText(QRectF(p.seek.right() + 4, p.bar.top(), 60, p.bar.height()), Qt::AlignCenter,
                     formatMediaDuration(duration));
    // Without a known duration the bar stays empty, which also avoids dividing by zero. Position
    // 15000 of 60000 gives 0.25, so a quarter of the track is filled and the knob is centred on
    // that point.
    const double fraction = duration < 1 ? 0 : std::clamp(double(position) / double(duration), 0.0, 1.0);
    const QRectF track(p.seek.left(), p.seek.center().y() - 2, p.seek.width(), 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawRoundedRect(track, 2, 2);
    painter.setBrush(AppColors::primary());
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * fraction, 4)), 2, 2);
    painter.drawEllipse(QRectF(track.left() + track.width() * fraction - 6, track.center().y() - 6, 12, 12));
    paintMediaGlyph(painter, _volume == 0 ? MediaGlyph::volumeOff : MediaGlyph::volume, p.volume, Qt::white);
    paintMediaGlyph(painter, MediaGlyph::download, p.download, Qt::white);
    if (_volumeShown) {
        painter.setBrush(QColor(0, 0, 0, 190));
        painter.drawRoundedRect(p.volumeSlider, 8, 8);
        const QRectF rail(p.volumeSlider.center().x() - 2, p.volumeSlider.top() + 10, 4,
                          p.volumeSlider.height() - 20);
        painter.setBrush(QColor(255, 255, 255, 70));
        painter.drawRoundedRect(rail, 2, 2);
        // The rail is 84 pixels high, the slider's 104 less 10 at each end, and fills from the
        // bottom: volume 0.5 fills 42.
        const double filled = rail.height() * _volume;
        painter.setBrush(AppColors::primary());
        painter.drawRoundedRect(QRectF(rail.left(), rail.bottom() - filled, 4, filled), 2, 2);
    }
}

void FullscreenVideoViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Space) {
        togglePlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Remembers whether the press began on the seek bar; a release there seeks only if it did.
void FullscreenVideoViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        _seeking = parts().seek.contains(event->position());
}

void FullscreenVideoViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    // The order of the tests matters: the open volume slider lies over the video and must be tried
    // before it.
    const Parts p = parts();
    if (p.close.contains(at)) {
        close();
    } else if (_seeking && p.seek.contains(at)) {
        seekTo((at.x() - p.seek.left()) / p.seek.width());
    } else if (_volumeShown && p.volumeSlider.contains(at)) {
        // Reverses the painted rail: its bottom gives 0 and its top 1. Clicks in the 10 pixel ends
        // fall outside that range and are clamped by setVolume().
        setVolume((p.volumeSlider.bottom() - 10 - at.y()) / (p.volumeSlider.height() - 20));
    } else if (p.volume.contains(at)) {
        _volumeShown = !_volumeShown;
        update();
    } else if (p.download.contains(at)) {
        download();
    } else if (_initialised && !_error && p.video.contains(at)) {
        // Reached only for a ready video without an error; in the other states a click on this
        // area goes on to the last branch and closes the viewer.
        togglePlay();
    } else if (!p.bar.contains(at)) {
        // Beside the video: the viewer goes.
        close();
    }
    _seeking = false;
}

// The viewer deletes itself once closed, so callers must not keep the returned pointer beyond
// that.
FullscreenVideoViewer* openFullscreenVideo(QWidget* context, const QString& source, bool isPrivate,
                                           bool isLocalFile, std::optional<QString> name) {
    return new FullscreenVideoViewer(context, source, isPrivate, isLocalFile, std::move(name));
}

} // namespace belmiq
