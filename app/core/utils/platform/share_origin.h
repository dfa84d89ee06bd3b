#pragma once

#include <QRectF>

class QWidget;

namespace belmiq {

// Where the system share sheet is anchored, in global logical coordinates: the view's own
// rectangle once it is laid out and shown with a positive size, else a 1 x 1 square in
// the middle of its window (of a 2 x 2 window when there is none).
QRectF sharePositionOrigin(const QWidget* view);

} // namespace belmiq
