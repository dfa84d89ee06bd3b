#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace belmiq {

// The gold marks of a supercharged server: a ring with a highlight that circles the card, a
// glow around it, and a small badge with a glint. One value v from 0 to 1 per 3.6 s period
// drives them all; the card owns the animation and hands v in.
namespace zorizezererd {

inline constexpr int kPeriodMs = 3600;
// The still frame shown when the platform asks for fewer animations.
inline constexpr double kFrozenValue = 0.62;

QColor gold();

struct Glow {
    QColor color;
    double blur = 0;
    double spread = 0;
};
// The card's two shadows, stronger while hovered.
QList<Glow> superchargedGlow(bool hovered);

// The ring of `area` (shrunk by half the stroke) with its highlight turned by v of a circle.
void paintBorder(QPainter& painter, const QRectF& area, double v, double radius = 16, double strokeWidth = 2);

// The badge pill with its bolt, label and glint; its size for the label.
QSizeF badgeSize(const QString& label);
void paintBadge(QPainter& painter, const QRectF& pill, const QString& label, double v, bool rightToLeft);
// The glint band's centre as a share of the width, or none while it rests (v of 0.2 or more).
std::optional<double> glintPosition(double v, bool rightToLeft);

// Whether animations are asked to stay still.
bool animationsReduced();

} // namespace zorizezererd

} // namespace belmiq
