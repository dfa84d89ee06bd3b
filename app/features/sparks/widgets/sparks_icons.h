#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace belmiq {

// The line icons of the Sparks screens that the people icons do not have.
enum class SparksIcon { gift, addCircle, receipt, volunteer, trophy };

void paintSparksIcon(QPainter& painter, SparksIcon icon, const QRectF& box, const QColor& color);

} // namespace belmiq
