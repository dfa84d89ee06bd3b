#pragma once

#include "shared/widgets/home_icons.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace belmiq {

// The corner marks of the rail's tiles and home button, placed by the corner of the shape
// they overhang.
namespace RailBadges {

inline constexpr qreal kOverhang = 4;

// Where a badge of `size` sits on a corner of `shape` (bottom end, bottom start or top end),
// reaching kOverhang beyond it.
enum class Corner { bottomEnd, bottomStart, topEnd };
QRectF place(const QRectF& shape, QSizeF size, Corner corner, bool rightToLeft);

// A red count: at least 18 across, wider for longer numbers, white bold text.
QSizeF countSize(const QString& text);
void paintCount(QPainter& painter, const QRectF& box, const QString& text);

// A filled circle with a 2-pixel ring of the panel colour and a white icon.
QSizeF iconSize(qreal iconSide);
void paintIcon(QPainter& painter, const QRectF& box, const QColor& fill, HomeIcon icon, qreal iconSide);

// The plain unread dot, 16 across with its ring.
inline constexpr qreal kDotSide = 16;
void paintDot(QPainter& painter, const QRectF& box);

} // namespace RailBadges

} // namespace belmiq
