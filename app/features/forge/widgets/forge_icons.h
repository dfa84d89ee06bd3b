#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The forge's own small pictures, drawn in a 24-unit square scaled to the box.
enum class ForgeIcon { fire, sparkle, hanger, shield, bolt, checkCircle };

void paintForgeIcon(QPainter& painter, ForgeIcon icon, const QRectF& box, const QColor& color);
QIcon forgeIcon(ForgeIcon icon, const QColor& color, int size);

} // namespace belmiq
