/*
 * Keeps one transform on top of the picture's fitted rectangle and changes it only in place(),
 * which pulls the picture back to the view's bounds and repaints. The wheel and pinches get there
 * through zoomBy(), which limits the scale first; drags, resizes and double clicks go there
 * directly. The image is asked of the shared ImageStore whenever it is needed, not kept here.
 */
#include "shared/widgets/zoomable_picture.h"

#include "core/constants/app_colors.h"
#include "shared/widgets/media_glyphs.h"
#include "shared/widgets/zoom_transform.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// How far a side of the picture from `start`, `length` long, moves to keep to a view `span` long.
double heldBack(double start, double length, double span) {
    // The result is a correction to add to `start`. In a view 100 long, a side of 200 starting at
    // 20 moves by -20; starting at -150 it ends at 50, so it moves by 50.
    if (length <= span)
        return (span - length) / 2 - start;
    if (start > 0)
        return -start;
    if (start + length < span)
        return span - start - length;
    return 0;
}

} // namespace

ZoomablePicture::ZoomablePicture(ImageRequest request, QWidget* parent)
    : QWidget(parent)
    , _request(std::move(request)) {
    setObjectName(QStringLiteral("zoomable_picture"));
    setCursor(Qt::OpenHandCursor);
    grabGesture(Qt::PinchGesture);
    const QString key = _request.entryKey();
    // Other entries' signals are dropped by key; `this` as the context ends both connections with
    // the widget.
    const auto arrived = [this, key](const QString& entry) {
        if (entry == key)
            update();
    };
    connect(&ImageStore::instance(), &ImageStore::imageReady, this, arrived);
    connect(&ImageStore::instance(), &ImageStore::imageFailed, this, arrived);
}

std::optional<QImage> ZoomablePicture::picture() const {
    return ImageStore::instance().image(_request);
}

QRectF ZoomablePicture::fittedRect() const {
    const std::optional<QImage> image = picture();
    if (!image || image->isNull())
        return {};
    const QSizeF fitted = QSizeF(image->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void ZoomablePicture::place(const QTransform& transform) {
    const QRectF fitted = fittedRect();
    // Until the picture is there it has no edges to hold.
    if (fitted.isEmpty()) {
        // Zooms and pans made before the picture arrives are dropped, so it first appears fitted
        // whole.
        _transform = QTransform();
        return;
    }
    const QRectF shown = transform.mapRect(fitted);
    _transform = pannedBy(transform, QPointF(heldBack(shown.left(), shown.width(), width()),
                                             heldBack(shown.top(), shown.height(), height())));
    update();
}

void ZoomablePicture::zoomBy(double factor, QPointF at) {
    // The limit is on the total scale, not the step: at 3x a factor of 2 stops at 4x. At a limit
    // zoomedAbout() gets a factor of 1 and the picture stays put.
    const double scale = std::clamp(largestScaleOf(_transform) * factor, 1.0, kMaxScale);
    place(zoomedAbout(_transform, at, scale));
}

bool ZoomablePicture::event(QEvent* event) {
    // A touchpad's pinch.
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture)
            return QWidget::event(event);
        // The value is a change of scale: 0.1 enlarges 1.1 times.
        zoomBy(1 + gesture->value(), gesture->position());
        return true;
    }
    // A touch screen's pinch.
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // scaleFactor() counts from the pinch's previous step, so the steps multiply up. The
            // centre comes in screen coordinates.
            zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomablePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const std::optional<QImage> image = picture()) {
        painter.setTransform(_transform, true);
        painter.drawImage(fittedRect(), *image);
        return;
    }
    if (ImageStore::instance().state(_request) == ImageState::failed) {
        const QRectF centre(QPointF(width() / 2.0 - 24, height() / 2.0 - 24), QSizeF(48, 48));
        paintMediaGlyph(painter, MediaGlyph::brokenImage, centre, AppColors::textSecondary());
    }
}

void ZoomablePicture::resizeEvent(QResizeEvent*) {
    // The fitted rectangle follows the view's size, so the same transform has to be held to the
    // new bounds.
    place(_transform);
}

void ZoomablePicture::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units. As a power, two half notches zoom as far as one whole one.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.15, steps), event->position());
    event->accept();
}

void ZoomablePicture::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ZoomablePicture::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragFrom)
        return;
    const QPointF delta = event->position() - *_dragFrom;
    // Measuring from the last move rather than the press lets the picture follow at once when the
    // pointer turns back after pushing against an edge.
    _dragFrom = event->position();
    place(pannedBy(_transform, delta));
}

void ZoomablePicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    _dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomablePicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        place(QTransform());
}

} // namespace belmiq
