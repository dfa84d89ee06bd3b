/*
 * Paints the latest frame of a renderer's texture into a widget. A new renderer value, a new frame
 * or a changed setting only schedules a repaint; paintEvent then pulls the frame and places it by
 * the renderer's reported value, not by the frame's own size.
 */
#include "rtcweave/rtc_video_view.h"

#include "engine/texture_registry.h"

#include <QPainter>

#include <algorithm>

namespace rtcweave {

RTCVideoView::RTCVideoView(RTCVideoRenderer* renderer, QWidget* parent)
    : QWidget(parent)
    , _renderer(renderer) {
    if (!renderer)
        return;
    connect(renderer, &RTCVideoRenderer::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&belmiq::engine::TextureRegistry::instance(), &belmiq::engine::TextureRegistry::frameAvailable, this,
            [this](qint64 id) {
                // The registry announces frames by id, so others are filtered out here; an unset
                // texture id equals no id.
                if (_renderer && _renderer->textureId() == id)
                    update();
            });
}

void RTCVideoView::setObjectFit(VideoObjectFit fit) {
    _fit = fit;
    update();
}

void RTCVideoView::setMirror(bool mirror) {
    _mirror = mirror;
    update();
}

// For a 400x300 box and aspect ratio 2 the child is 600x300 and scaleToWidth 2/3: contain gives
// 400x200 at (0, 50), cover keeps 600x300 at (-100, 0).
QRectF RTCVideoView::pictureRect(const QSizeF& size, const VideoValue& value, VideoObjectFit fit) {
    // A child as high as the box and as wide as the aspect ratio says, scaled to fit.
    const QSizeF child(value.aspectRatio() * size.height(), size.height());
    // A box without height, for example, would otherwise lead to a division by zero below.
    if (child.isEmpty())
        return {};
    const double scaleToWidth = size.width() / child.width();
    const double scale = fit == VideoObjectFit::contain ? std::min(scaleToWidth, 1.0) : std::max(scaleToWidth, 1.0);
    const QSizeF fitted = child * scale;
    return QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
}

void RTCVideoView::paintEvent(QPaintEvent*) {
    if (!_renderer || !_renderer->textureId() || !_renderer->srcObject())
        return;
    const QImage frame = belmiq::engine::TextureRegistry::instance().pull(*_renderer->textureId());
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = pictureRect(size(), _renderer->value(), _fit);
    // With the centre at x = 200, a point at 50 lands at 350.
    if (_mirror) {
        // A half turn about the vertical axis through the picture's centre.
        painter.translate(target.center().x(), 0);
        painter.scale(-1, 1);
        painter.translate(-target.center().x(), 0);
    }
    painter.drawImage(target, frame);
}

} // namespace rtcweave
