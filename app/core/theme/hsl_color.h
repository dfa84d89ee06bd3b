#pragma once

#include <QColor>

namespace belmiq {

// A colour in HSL with double precision: hue in degrees, the rest in 0..1.
// QColor's own HSL is quantised, which would skew the 0.01 lightness steps of
// the contrast solver and the derived palettes.
struct HslColor {
    double alpha = 1.0;
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;

    static HslColor fromColor(const QColor& color);
    QColor toColor() const;

    HslColor withSaturation(double s) const { return {alpha, hue, s, lightness}; }
    HslColor withLightness(double l) const { return {alpha, hue, saturation, l}; }
};

} // namespace belmiq
