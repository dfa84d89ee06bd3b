/*
 * Does colour arithmetic on 8-bit channels, from blending to WCAG contrast. Tints and the contrast
 * search go through HslColor, which keeps fractions between steps.
 */
#include "core/theme/color_math.h"

#include "core/theme/hsl_color.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

QColor withAlpha(const QColor& c, double a) {
    QColor result = c;
    // 0.38 * 255 = 96.9 rounds to 97; values outside 0..1 end at 0 or 255.
    result.setAlpha(std::clamp(int(std::lround(a * 255.0)), 0, 255));
    return result;
}

QColor opaque(const QColor& c) {
    QColor result = c;
    result.setAlpha(255);
    return result;
}

QColor blendOver(const QColor& foreground, const QColor& ground) {
    const int alpha = foreground.alpha();
    if (alpha == 0)
        return ground;
    const int inverse = 255 - alpha;
    // The weights add up to 255 and the division truncates: white at alpha 20 over a channel of
    // 100 gives 28600 / 255 = 112.
    const auto mix = [&](int front, int back) { return (alpha * front + inverse * back) / 255; };
    return QColor::fromRgb(mix(foreground.red(), ground.red()), mix(foreground.green(), ground.green()),
                           mix(foreground.blue(), ground.blue()));
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](int a, int b) { return std::clamp(int(a + (b - a) * t), 0, 255); };
    return QColor::fromRgb(mix(from.red(), to.red()), mix(from.green(), to.green()),
                           mix(from.blue(), to.blue()), mix(from.alpha(), to.alpha()));
}

QColor tint(const QColor& c, double saturation, double lightness) {
    HslColor hsl = HslColor::fromColor(c);
    hsl.saturation = saturation;
    hsl.lightness = lightness;
    return hsl.toColor();
}

double relativeLuminance(const QColor& c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so argument order does not matter. White and black give 1.05
    // / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor darkenToContrast(const QColor& c, const QColor& ground, double target) {
    HslColor hsl = HslColor::fromColor(c);
    QColor current = c;
    // The lightness bound ends the search when darkening cannot reach the target, as on a black
    // ground, and the result then falls short of it.
    while (contrastRatio(current, ground) < target && hsl.lightness > 0.02) {
        hsl.lightness = std::clamp(hsl.lightness - 0.01, 0.0, 1.0);
        current = hsl.toColor();
    }
    return current;
}

} // namespace belmiq
