#pragma once

#include <QColor>

namespace belmiq {

// c with its alpha replaced by a (0..1), rounded to 8 bits.
QColor withAlpha(const QColor& c, double a);

// c made fully opaque, same RGB.
QColor opaque(const QColor& c);

// Source-over compositing of a translucent colour on an opaque ground.
QColor blendOver(const QColor& foreground, const QColor& ground);

// Channel-wise linear interpolation, t in 0..1.
QColor lerpColor(const QColor& from, const QColor& to, double t);

// c with its hue kept and its HSL saturation and lightness set.
QColor tint(const QColor& c, double saturation, double lightness);

// WCAG 2.0 relative luminance and contrast ratio; alpha is ignored.
double relativeLuminance(const QColor& c);
double contrastRatio(const QColor& a, const QColor& b);

// Lowers c's lightness in 0.01 steps until it reaches target against ground,
// stopping at a lightness of 0.02 or less.
QColor darkenToContrast(const QColor& c, const QColor& ground, double target);

} // namespace belmiq
