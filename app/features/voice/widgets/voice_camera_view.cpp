/*
 * Shows a live camera picture inside another widget and lets a host draw on top of it. A view made
 * with a stream and an engine sets up its renderer in a coroutine, appears once the renderer
 * reports a picture with a width, and tells its host by signal; made without either, it stays an
 * empty hidden widget. Hosts swap pictures through replace and then shape the new one with
 * placeIn. On destruction the renderer is taken out of the view and disposed of in a second
 * coroutine.
 */
#include "features/voice/widgets/voice_camera_view.h"

#include "core/utils/spawn.h"
#include "rtcweave/media_stream_native.h"
#include "rtcweave/rtc_video_renderer.h"
#include "rtcweave/rtc_video_view.h"
#include "rtcweave/web_rtc.h"

#include <QCoro/QCoroTask>
#include <QPainter>
#include <QPainterPath>

namespace belmiq {

namespace {

QCoro::Task<> showCameraStream(QPointer<rtcweave::RTCVideoRenderer> renderer,
                               std::shared_ptr<rtcweave::MediaStreamNative> stream) {
    co_await renderer->initialize();
    // The view may go while initialize is awaited, so the pointer and the disposed flag are both
    // looked at again before the stream is attached.
    if (renderer && !renderer->disposed())
        renderer->setSrcObject(std::move(stream));
}

QCoro::Task<> releaseCameraRenderer(rtcweave::RTCVideoRenderer* renderer) {
    co_await renderer->dispose();
    renderer->deleteLater();
}

} // namespace

VoiceCameraView::VoiceCameraView(std::shared_ptr<rtcweave::MediaStreamNative> stream, bool mirror,
                                 QWidget* parent)
    : QWidget(parent)
    , _stream(std::move(stream)) {
    setObjectName(QStringLiteral("voice_camera_view"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!_stream || !rtcweave::WebRTC::hasEngine()) {
        hide();
        return;
    }
    _renderer = new rtcweave::RTCVideoRenderer(this);
    _view = new rtcweave::RTCVideoView(_renderer, this);
    _view->setObjectFit(rtcweave::VideoObjectFit::cover);
    _view->setMirror(mirror);
    _view->setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(_renderer, &rtcweave::RTCVideoRenderer::valueChanged, this, [this] {
        const bool shown = showsVideo();
        // isHidden reads the view's own flag, not whether it is on screen, so a hidden parent does
        // not pass for a change here.
        if (shown == !isHidden())
            return;
        setVisible(shown);
        emit videoShownChanged(shown);
    });
    start();
}

VoiceCameraView::~VoiceCameraView() {
    if (!_renderer)
        return;
    // The engine's texture outlives the view until the engine has let it go.
    rtcweave::RTCVideoRenderer* renderer = _renderer;
    renderer->disconnect(this);
    // Without a parent the renderer is not deleted along with this widget's children while its
    // dispose is still pending.
    renderer->setParent(nullptr);
    spawn(releaseCameraRenderer(renderer), renderer, QStringLiteral("releasing a camera picture"));
}

void VoiceCameraView::start() {
    spawn(showCameraStream(_renderer, _stream), _renderer, QStringLiteral("showing a camera"));
}

bool VoiceCameraView::showsVideo() const {
    return _renderer && _renderer->value().renderVideo && _renderer->value().width > 0;
}

bool VoiceCameraView::replace(VoiceCameraView*& slot, std::shared_ptr<rtcweave::MediaStreamNative> stream,
                              bool mirror, QWidget* host) {
    const std::shared_ptr<rtcweave::MediaStreamNative> shown = slot ? slot->stream() : nullptr;
    // Two null streams count as equal too, so an empty slot stays empty and reports no change.
    if (shown == stream ||
        (shown && stream && shown->id == stream->id && shown->ownerTag == stream->ownerTag &&
         shown->videoTracks == stream->videoTracks))
        return false;
    delete slot;
    slot = stream ? new VoiceCameraView(std::move(stream), mirror, host) : nullptr;
    return true;
}

void VoiceCameraView::placeIn(const QPainterPath& clip) {
    const QRect frame = clip.boundingRect().toAlignedRect();
    setGeometry(frame);
    // A mask is in the widget's own coordinates, so the parent's clip is first moved back by the
    // frame's corner.
    setMask(QRegion(clip.translated(-frame.topLeft()).toFillPolygon().toPolygon()));
}

void VoiceCameraView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_view)
        _view->setGeometry(rect());
}

VoiceCameraOverlay::VoiceCameraOverlay(std::function<void(QPainter&)> paint, QWidget* host)
    : QWidget(host)
    , _paint(std::move(paint)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceCameraOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    _paint(p);
}

} // namespace belmiq
