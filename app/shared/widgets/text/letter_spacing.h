#pragma once

#include "shared/widgets/text/shaped_run.h"

#include <QFont>
#include <span>

namespace belmiq {

// The letter spacing a run's font asks for, added as the text layout adds it: to the last glyph of
// each cluster, in 1/64 px as the layout counts, so that a spaced run measures what it measures
// there.
struct LetterSpacing {
    bool absolute = true;
    double value = 0; // in pixels when absolute, in percent of each advance otherwise

    static LetterSpacing of(const QFont& font);
    // A font's spacing is none until set (0, of either type).
    bool spaces() const { return value != 0 && (absolute || value != 100); }
    // Spaces out `advances`, those of `run`.
    void spaceOut(const ShapedRun& run, std::span<double> advances) const;
};

} // namespace belmiq
