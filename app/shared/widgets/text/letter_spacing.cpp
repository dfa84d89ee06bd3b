/*
 * Widens a run's advances by its font's letter spacing, working in whole 1/64 px.
 */
#include "shared/widgets/text/letter_spacing.h"

#include "shared/widgets/text/fixed_pixels.h"

#include <cmath>
#include <cstdlib>

namespace belmiq {

namespace {

// A fixed-point product as the layout rounds it.
qint64 fixedProduct(qint64 a, qint64 b) {
    // Works on magnitudes so that halves round away from zero for either sign: -3 * 32 is -1.5
    // units and gives -2.
    const qint64 magnitude = (std::llabs(a) * std::llabs(b) + 32) >> 6;
    return (a < 0) != (b < 0) ? -magnitude : magnitude;
}

} // namespace

LetterSpacing LetterSpacing::of(const QFont& font) {
    return {font.letterSpacingType() == QFont::AbsoluteSpacing, font.letterSpacing()};
}

// Ask spaces() first: an unset percentage of 0 would shrink advances to nothing. At 110%, a 10 px
// advance (640) grows by 64 to 11 px.
void LetterSpacing::spaceOut(const ShapedRun& run, std::span<double> advances) const {
    const qint64 spacing = toFixed(value);
    const auto widen = [&](double& advance) {
        const qint64 fixed = toFixed(advance);
        // Percentages are applied as the layout does, truncating after the product.
        const qint64 widened =
            absolute ? fixed + spacing : fixed + fixedProduct(spacing - 100 * 64, fixed) / 100;
        advance = fromFixed(widened);
    };
    for (std::size_t i = 0; i < advances.size(); ++i) {
        // Clusters 0, 0, 2 widen the second and third glyphs.
        const bool lastOfCluster = i + 1 == advances.size() || run.clusters[i + 1] != run.clusters[i];
        if (lastOfCluster)
            widen(advances[i]);
    }
}

} // namespace belmiq
