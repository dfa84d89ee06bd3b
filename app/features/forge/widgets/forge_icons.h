#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace belmiq {

// The forge's small pictures, in the given colour; the bolt, the hanger and the check are the
// forge's own, drawn in a 24-unit square scaled to the box.
enum class ForgeIcon { fire, sparkle, hanger, shield, bolt, checkCircle };

void paintForgeIcon(QPainter& painter, ForgeIcon icon, const QRectF& box, const QColor& color);
QIcon forgeIcon(ForgeIcon icon, const QColor& color, int size);

} // namespace belmiq
