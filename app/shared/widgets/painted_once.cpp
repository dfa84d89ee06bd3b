/*
 * Runs the drawing function only when the kept picture does not fit the widget's size and pixel
 * ratio, and otherwise just copies the picture.
 */
#include "shared/widgets/painted_once.h"

#include <QPainter>
#include <QWidget>

namespace belmiq {

void PaintedOnce::paint(const QWidget& widget, QPainter& painter,
                        const std::function<void(QPainter&)>& draw) {
    const qreal dpr = widget.devicePixelRatioF();
    // Counted in device pixels: 100 by 20 at a ratio of 2 is 200 by 40. A forgotten picture has
    // size 0 by 0 and so fails the comparison.
    const QSize pixels = widget.size() * dpr;
    if (_picture.size() != pixels || _picture.devicePixelRatio() != dpr) {
        _picture = QPixmap(pixels);
        _picture.setDevicePixelRatio(dpr);
        _picture.fill(Qt::transparent);
        QPainter into(&_picture);
        // A painter on a pixmap knows nothing of the widget, so font and pen are carried over.
        into.setFont(widget.font());
        into.setPen(widget.palette().color(widget.foregroundRole()));
        draw(into);
    }
    painter.drawPixmap(0, 0, _picture);
}

} // namespace belmiq
