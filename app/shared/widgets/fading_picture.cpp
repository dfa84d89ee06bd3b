/*
 * Paints one pixmap from its own top left corner, not stretched to the widget, at the opacity last
 * set; each setter stores its value and requests a repaint.
 */
#include "shared/widgets/fading_picture.h"

#include <QPainter>

namespace belmiq {

FadingPicture::FadingPicture(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FadingPicture::setPicture(QPixmap picture) {
    _picture = std::move(picture);
    update();
}

void FadingPicture::setOpacity(double opacity) {
    _opacity = opacity;
    update();
}

void FadingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawPixmap(0, 0, _picture);
}

} // namespace belmiq
