#pragma once

#include "shared/widgets/cached_image.h"

#include <QPointF>
#include <QTransform>
#include <QWidget>

namespace belmiq {

// A picture fitted whole into the view that the wheel or a pinch zooms about the pointer (1x to
// 4x) and a drag pans while it is zoomed, never past its own edges: a side narrower than the view
// stays centred. A double click fits it whole again. A picture that fails shows a broken one.
class ZoomablePicture : public QWidget {
public:
    static constexpr double kMaxScale = 4.0;

    explicit ZoomablePicture(ImageRequest request, QWidget* parent = nullptr);

    const QTransform& transformation() const { return _transform; }
    // Where the picture is drawn at 1x, and where it is drawn now.
    QRectF fittedRect() const;
    QRectF shownRect() const { return _transform.mapRect(fittedRect()); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<QImage> picture() const;
    void zoomBy(double factor, QPointF at);
    // Takes `transform` with its pan held inside the bounds.
    void place(const QTransform& transform);

    ImageRequest _request;
    QTransform _transform;
    std::optional<QPointF> _dragFrom;
};

} // namespace belmiq
