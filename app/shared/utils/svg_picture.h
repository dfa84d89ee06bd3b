#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

namespace belmiq {

// An SVG document rendered at a logical size and device pixel ratio. Cosmetic art is drawn
// over and over at a few sizes, so the last pictures are kept (bounded, least recently used
// first out). An empty image for a size below one pixel.
QImage svgPicture(const QString& svg, QSizeF size, qreal devicePixelRatio);

} // namespace belmiq
