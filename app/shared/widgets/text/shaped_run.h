#pragma once

#include <QPointF>
#include <QtGlobal>
#include <vector>

namespace belmiq {

// The glyphs of one shaped run in logical order (a right-to-left run's are reversed from the
// order they are drawn in), as line breaking and cursor positions walk them.
struct ShapedRun {
    std::vector<quint32> glyphs;
    std::vector<double> advances;  // in pixels
    std::vector<QPointF> offsets;  // from the pen position, y downwards
    std::vector<quint32> clusters; // the UTF-16 index in the run at which each glyph's cluster starts
    double width = 0;

    // What the run holds in memory, roughly, for the cache's bound.
    std::size_t bytes() const {
        return sizeof(ShapedRun) + glyphs.size() * (sizeof(quint32) * 2 + sizeof(double) + sizeof(QPointF));
    }
};

} // namespace belmiq
