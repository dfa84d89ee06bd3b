#pragma once

#include <vector>

namespace belmiq {

// A stretch of one shaped run placed on a line: the glyphs [glyphFrom, glyphTo) of the run's
// logical order, which cover the paragraph's UTF-16 units [from, to).
struct LinePiece {
    std::size_t text = 0; // the run's index in the shaped paragraph
    int glyphFrom = 0;
    int glyphTo = 0;
    int from = 0;
    int to = 0;
    double x = 0; // of the piece's left edge, from the line's left edge
    double width = 0;
    // Each glyph's advance on this line, in logical order: the shaped one with the format's letter
    // spacing, and a space that hangs past the line's end taking no room.
    std::vector<double> advances;
};

// One line of a paragraph broken at a width.
struct LaidOutLine {
    int start = 0; // in UTF-16 units; the line covers [start, start + length)
    int length = 0;
    double ascent = 0;  // the largest of its fonts'
    double descent = 0; // likewise
    double naturalWidth = 0; // of its text, without spaces hanging at its end
    double x = 0;       // of its left edge in the paragraph, from its alignment
    double baseline = 0; // in the paragraph, y downwards; set by whoever stacks the lines
    std::vector<LinePiece> pieces; // in visual order, left to right
};

} // namespace belmiq
