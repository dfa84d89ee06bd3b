#pragma once

#include <functional>

class QPainter;
class QRect;

namespace belmiq {

// Paints `paint` over `area` once per band of `rows` device pixel rows, each clipped to its band.
//
// Qt's raster engine hands a fill of 96 spans or more to its pool of worker threads and waits
// for them (a span is a run of one row at one coverage: a tall rectangle gives one a row, an
// antialiased edge one or two more). On a busy machine waking those threads costs more than the
// fill, and it comes while a list scrolls. In bands, every fill stays on the calling thread; the
// clip only splits the work, so the pixels are the same.
void paintInRowBands(QPainter& painter, const QRect& area, int rows,
                     const std::function<void(QPainter&)>& paint);

} // namespace belmiq
