/*
 * Builds each icon as a fresh vector path with y growing downwards, centred on or near (12, 12),
 * the point the icon button scales and mirrors about. Stroked icons may consist of several open
 * subpaths, while filled ones need closed outlines.
 */
#include "features/chat/widgets/composer/composer_glyphs.h"

#include <QFont>

namespace belmiq::composer_glyphs {

QPainterPath plus() {
    QPainterPath path;
    path.moveTo(12, 5);
    path.lineTo(12, 19);
    path.moveTo(5, 12);
    path.lineTo(19, 12);
    return path;
}

QPainterPath close() {
    QPainterPath path;
    path.moveTo(6, 6);
    path.lineTo(18, 18);
    path.moveTo(18, 6);
    path.lineTo(6, 18);
    return path;
}

QPainterPath smiley() {
    QPainterPath path;
    path.addEllipse(QPointF(12, 12), 9, 9);
    path.moveTo(8.5, 14);
    path.quadTo(12, 17.5, 15.5, 14);
    // The eyes are tiny circles that the stroke's width turns into solid dots.
    path.addEllipse(QPointF(9.25, 9.75), 0.4, 0.4);
    path.addEllipse(QPointF(14.75, 9.75), 0.4, 0.4);
    return path;
}

QPainterPath chevronRight() {
    QPainterPath path;
    path.moveTo(9, 6);
    path.lineTo(15, 12);
    path.lineTo(9, 18);
    return path;
}

QPainterPath pencil() {
    QPainterPath path;
    path.moveTo(4, 20);
    path.lineTo(5, 15);
    path.lineTo(15.5, 4.5);
    path.lineTo(19.5, 8.5);
    path.lineTo(9, 19);
    path.closeSubpath();
    // This line runs parallel to the pencil's upper end and marks off its tip.
    path.moveTo(13, 7);
    path.lineTo(17, 11);
    return path;
}

QPainterPath reply() {
    QPainterPath path;
    path.moveTo(10, 6);
    path.lineTo(4, 12);
    path.lineTo(10, 18);
    path.moveTo(4, 12);
    path.lineTo(14, 12);
    path.cubicTo(18, 12, 20, 14, 20, 19);
    return path;
}

QPainterPath check() {
    QPainterPath path;
    path.moveTo(8, 12.5);
    path.lineTo(11, 15.5);
    path.lineTo(16.5, 9);
    return path;
}

QPainterPath errorMark() {
    QPainterPath path;
    path.moveTo(12, 7);
    path.lineTo(12, 13);
    // Half a unit long, so with round caps it shows as the dot of the mark.
    path.moveTo(12, 16.5);
    path.lineTo(12, 17);
    return path;
}

QPainterPath send() {
    QPainterPath path;
    path.moveTo(3, 20.5);
    path.lineTo(21.5, 12);
    path.lineTo(3, 3.5);
    // The points (3, 10), (14, 12) and (3, 14) cut a notch into the plane's tail; all of it is one
    // closed outline, so it fills as one shape.
    path.lineTo(3, 10);
    path.lineTo(14, 12);
    path.lineTo(3, 14);
    path.closeSubpath();
    return path;
}

QPainterPath gif() {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(11);
    font.setWeight(QFont::Black);
    QPainterPath letters;
    letters.addText(0, 0, font, QStringLiteral("GIF"));
    // addText puts the baseline at the origin, so the letters are centred by their real bounds,
    // whatever font is used in the end.
    const QRectF bounds = letters.boundingRect();
    return letters.translated(12 - bounds.center().x(), 12 - bounds.center().y());
}

} // namespace belmiq::composer_glyphs
