/*
 * Turns a text key into a hue and the hue into the avatar and banner colours. The colours depend
 * on nothing but the hue, and they all go through hsl, the banner's far end with the hue from
 * secondHue.
 */
#include "shared/widgets/server_tint.h"

#include <cmath>

namespace belmiq {

double ServerTint::hueFor(const QString& key) {
    quint32 h = 5381;
    // Hashes UTF-16 units and keeps the low 31 bits at each step. Any change to this arithmetic
    // gives existing keys other colours.
    for (const QChar unit : key)
        h = (h * 33 + unit.unicode()) & 0x7FFFFFFF;
    // The remainder, 0 to 304, starts at 80 and wraps past 360, which leaves out 25 to 79: 200
    // gives 280, and 290 gives 370, so 10.
    return double((80 + h % 305) % 360);
}

double ServerTint::secondHue() const {
    const double s = std::fmod(hue + 38, 360);
    // When 38 degrees forward lands in the excluded band, it steps back instead: hue 350 gives 28,
    // so 312; hue 10 gives 48, then -28, so 332.
    if (s >= 25 && s < 80) {
        const double back = std::fmod(hue - 38, 360);
        return back < 0 ? back + 360 : back;
    }
    return s;
}

QColor ServerTint::avatarBackground() const {
    return hsl(hue, 0.58, 0.40);
}

QColor ServerTint::avatarForeground() const {
    return hsl(hue, 0.90, 0.90);
}

QLinearGradient ServerTint::bannerGradient(const QRectF& area, bool rightToLeft) const {
    QLinearGradient gradient(rightToLeft ? area.topRight() : area.topLeft(),
                             rightToLeft ? area.bottomLeft() : area.bottomRight());
    gradient.setColorAt(0, hsl(hue, 0.68, 0.50));
    gradient.setColorAt(1, hsl(secondHue(), 0.68, 0.44));
    return gradient;
}

// The standard HSL to RGB conversion, channels rounded to 8 bits.
QColor ServerTint::hsl(double hue, double saturation, double lightness) {
    double h = std::fmod(hue, 360);
    if (h < 0)
        h += 360;
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double x = c * (1 - std::abs(std::fmod(h / 60, 2) - 1));
    // Added to each channel, this puts the midpoint of the largest and smallest channel at the
    // lightness.
    const double m = lightness - c / 2;
    double r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c, g = x;
    } else if (h < 120) {
        r = x, g = c;
    } else if (h < 180) {
        g = c, b = x;
    } else if (h < 240) {
        g = x, b = c;
    } else if (h < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const auto channel = [m](double v) { return int(std::lround((v + m) * 255)); };
    return QColor(channel(r), channel(g), channel(b));
}

} // namespace belmiq
