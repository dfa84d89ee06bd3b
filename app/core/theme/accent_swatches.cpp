/*
 * Builds the fixed accent palette once, at first use, and finds the entry closest to a given
 * colour by scanning that shared list in order.
 */
#include "core/theme/accent_swatches.h"

#include <limits>

namespace belmiq {

const QList<QColor>& accentSwatches() {
    static const QList<QColor> swatches = [] {
        QList<QColor> colors;
        for (QRgb rgb : {0xF43F5E, 0xE91E8C, 0xD946EF, 0x8445EE, 0x6366F1, 0x3B82F6, 0x0EA5E9, 0x0ABCEA,
                         0x14B8A6, 0x10B981, 0x84CC16, 0xEAB308, 0xC9A66B, 0xF97316, 0xEF4444, 0x94A3B8})
            colors.append(QColor::fromRgb(rgb | 0xFF000000u));
        return colors;
    }();
    return swatches;
}

QColor nearestAccentSwatch(const QColor& c) {
    QColor nearest;
    int best = std::numeric_limits<int>::max();
    for (const QColor& swatch : accentSwatches()) {
        const int dr = swatch.red() - c.red();
        const int dg = swatch.green() - c.green();
        const int db = swatch.blue() - c.blue();
        // The squared distance ranks swatches as the true one would, without a root. Its largest
        // value, 3 * 255 * 255 = 195075, fits an int.
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            nearest = swatch;
        }
    }
    return nearest;
}

} // namespace belmiq
