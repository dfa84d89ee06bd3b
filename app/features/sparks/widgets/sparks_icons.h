#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the Sparks screens that the people icons do not have.
enum class SparksIcon {
    gift,
    addCircle,
    receipt,
    volunteer,
    trophy,
    addCard,
    storefront,
    supportAgent,
    celebration
};

void paintSparksIcon(QPainter& painter, SparksIcon icon, const QRectF& box, const QColor& color);

// The icons of the Sparks notices, at the screen's pixel ratio: a grant's golden sparkles (20),
// and a gift's sparkles on a glowing disc of the accent (28, with room for the glow).
QPixmap sparksGrantNoticeIcon();
QPixmap sparksGiftNoticeIcon();

} // namespace belmiq
