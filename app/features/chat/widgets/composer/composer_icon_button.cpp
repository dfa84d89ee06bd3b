/*
 * Paints the whole button by hand in layers: hover or press disc, focus ring, then the glyph moved
 * and scaled from its 24-unit box to the middle of the widget. Hover and scale changes only store
 * state and ask for a repaint.
 */
#include "features/chat/widgets/composer/composer_icon_button.h"

#include "core/constants/app_colors.h"

#include <QPainter>

namespace belmiq {

ComposerIconButton::ComposerIconButton(const QString& objectName, const QString& tooltip, Look look, QWidget* parent)
    : QAbstractButton(parent), _look(std::move(look)) {
    setObjectName(objectName);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(_look.side, _look.side);
}

void ComposerIconButton::setGlyphScale(double scale) {
    if (qFuzzyCompare(scale, _scale))
        return;
    _scale = scale;
    update();
}

void ComposerIconButton::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ComposerIconButton::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ComposerIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (isEnabled() && (isDown() || _hovered)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? AppColors::onSurface12() : AppColors::onSurface10());
        painter.drawEllipse(disc);
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::primary(), 1.5));
        // Clears the disc's brush, which would otherwise fill the ring.
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width, so the ring's outer edge meets the disc's edge.
        painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    // Asked for on every paint, so a theme change shows at the next repaint.
    QColor colour = _look.colour ? _look.colour() : AppColors::textSecondary();
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.6);
    const double unit = _look.glyphSize / 24.0 * _scale;
    // The last transform applies first: the glyph's centre moves to the origin, is scaled there,
    // then goes to the middle of the button. A negative x scale therefore mirrors it in place.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(_look.mirrorsInRtl && isRightToLeft() ? -unit : unit, unit);
    painter.translate(-12, -12);
    if (_look.filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    } else {
        // Undoes the size scaling: at glyphSize 20 the pen is 2.4 units, drawn as 2.4 * 20 / 24 =
        // 2 pixels. _scale is left out, so the stroke thickens with the glyph.
        painter.setPen(QPen(colour, 2.0 / (_look.glyphSize / 24.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(_look.glyph);
}

} // namespace belmiq
