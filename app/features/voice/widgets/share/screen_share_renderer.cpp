#include "features/voice/widgets/share/screen_share_renderer.h"

#include "core/utils/debug_print.h"
#include "core/utils/spawn.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtc_video_view.h"

#include <QPointer>

namespace belmiq {

namespace {

QCoro::Task<> showShareStream(QPointer<rtcweave::RTCVideoRenderer> renderer,
                              std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    if (!renderer)
        co_return;
    co_await renderer->initialize();
    if (renderer && !renderer->disposed() && renderer->textureId())
        renderer->setSrcObject(std::move(stream));
}

} // namespace

ScreenShareRenderer::ScreenShareRenderer(std::shared_ptr<rtcweave::MediaStreamNative> stream,
                                         VideoShownReport reportShown, QWidget* parent)
    : QWidget(parent)
    , _reportShown(std::move(reportShown))
    , _stream(std::move(stream))
    , _renderer(new rtcweave::RTCVideoRenderer(this))
    , _view(new rtcweave::RTCVideoView(_renderer, this)) {
    setObjectName(QStringLiteral("screen_share_renderer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _view->setObjectFit(rtcweave::VideoObjectFit::contain);
    _view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture's shape is known with its first frame; until then the whole box is asked for.
    connect(_renderer, &rtcweave::RTCVideoRenderer::valueChanged, this,
            &ScreenShareRenderer::reportShownSize);
    spawn(showShareStream(_renderer, _stream), _renderer, QStringLiteral("showing a screen share"));
}

ScreenShareRenderer::~ScreenShareRenderer() {
    if (_reportShown)
        _reportShown(this, QSize());
    // The texture goes with the renderer; the engine is told without waiting.
    rtcweave::RTCVideoRenderer* renderer = _renderer;
    renderer->setParent(nullptr);
    spawn(
        [](rtcweave::RTCVideoRenderer* r) -> QCoro::Task<> {
            std::unique_ptr<rtcweave::RTCVideoRenderer> owned(r);
            co_await r->dispose();
        }(renderer),
        nullptr, QStringLiteral("releasing a screen share's picture"));
}

void ScreenShareRenderer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _view->setGeometry(rect());
    reportShownSize();
}

void ScreenShareRenderer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reportShownSize();
}

void ScreenShareRenderer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    reportShownSize();
}

void ScreenShareRenderer::reportShownSize() {
    if (!_reportShown)
        return;
    if (!isVisible()) {
        _reportShown(this, QSize());
        return;
    }
    // Letterboxed, the picture takes only part of a box of another shape: a wide tile showing a
    // share in a short strip needs no more pixels than the strip holds.
    const rtcweave::VideoValue& frame = _renderer->value();
    const QSizeF picture =
        frame.width > 0 && frame.height > 0
            ? rtcweave::RTCVideoView::pictureRect(QSizeF(size()), frame, rtcweave::VideoObjectFit::contain)
                  .size()
            : QSizeF(size());
    _reportShown(this, (picture * devicePixelRatioF()).toSize());
}

} // namespace belmiq
