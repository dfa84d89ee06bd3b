#pragma once

#include <QPainter>
#include <QPointF>
#include <QString>

namespace belmiq {

// The presence dot: "online" green, "away" orange, "busy" red with a white bar, "offline" a grey
// ring (hollow), anything else grey; each ringed in the card colour so it stands off the avatar.
// The status compares exactly.
class StatusIndicator {
public:
    static void paint(QPainter& painter, const QPointF& center, double size, const QString& status);
};

} // namespace belmiq
