/*
 * Converts between 8-bit RGB and double-precision HSL. One direction takes the hue from the
 * largest channel, the other rebuilds the channels from the hue's 60-degree sector.
 */
#include "core/theme/hsl_color.h"

#include <algorithm>
#include <cmath>

namespace belmiq {

namespace {

// Remainder with the sign of the divisor, as the hue formula expects.
double positiveRemainder(double value, double divisor) {
    // fmod keeps the sign of the value: -1 with divisor 6 stays -1 and becomes 5 below.
    const double r = std::fmod(value, divisor);
    return r < 0 ? r + divisor : r;
}

int toChannel(double unit) {
    return std::clamp(int(std::lround(unit * 255.0)), 0, 255);
}

} // namespace

HslColor HslColor::fromColor(const QColor& color) {
    const QRgb rgba = color.rgba();
    const double red = qRed(rgba) / 255.0;
    const double green = qGreen(rgba) / 255.0;
    const double blue = qBlue(rgba) / 255.0;
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    const double delta = max - min;

    double hue = 0.0;
    // Greys have no spread between channels, so hue stays 0 and the divisions by delta are
    // skipped.
    if (delta > 0.0) {
        if (max == red)
            hue = 60.0 * positiveRemainder((green - blue) / delta, 6.0);
        else if (max == green)
            hue = 60.0 * ((blue - red) / delta + 2.0);
        else
            hue = 60.0 * ((red - green) / delta + 4.0);
    }
    const double lightness = (max + min) / 2.0;
    // White is caught first, as its divisor is 0. Black gives 0 / 0, and that NaN passes through
    // clamp and becomes 0 in the return.
    const double saturation =
        lightness == 1.0 ? 0.0 : std::clamp(delta / (1.0 - std::abs(2.0 * lightness - 1.0)), 0.0, 1.0);
    return {qAlpha(rgba) / 255.0, hue, std::isnan(saturation) ? 0.0 : saturation, lightness};
}

QColor HslColor::toColor() const {
    const double chroma = (1.0 - std::abs(2.0 * lightness - 1.0)) * saturation;
    const double secondary = chroma * (1.0 - std::abs(positiveRemainder(hue / 60.0, 2.0) - 1.0));
    // Shifts the channels to the wanted lightness. Hue 0, saturation 1 and lightness 0.75 give
    // chroma 0.5 and match 0.5, so the result is 255, 128, 128.
    const double match = lightness - chroma / 2.0;
    double r = 0, g = 0, b = 0;
    if (hue < 60.0) {
        r = chroma; g = secondary;
    } else if (hue < 120.0) {
        r = secondary; g = chroma;
    } else if (hue < 180.0) {
        g = chroma; b = secondary;
    } else if (hue < 240.0) {
        g = secondary; b = chroma;
    } else if (hue < 300.0) {
        r = secondary; b = chroma;
    } else {
        r = chroma; b = secondary;
    }
    return QColor::fromRgb(toChannel(r + match), toChannel(g + match), toChannel(b + match),
                           toChannel(alpha));
}

} // namespace belmiq
