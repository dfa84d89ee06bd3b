#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace belmiq {

// The server rail's line icons, drawn with QPainter in the given colour.
enum class RailIcon { plus, compass, block, logOut, headsetOff, mic, micOff, speaker };

void paintRailIcon(QPainter& painter, RailIcon icon, const QRectF& box, const QColor& color);

} // namespace belmiq
